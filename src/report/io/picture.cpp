#include "report/io/picture.h"

#include <QBuffer>
#include <QImageReader>

namespace vel {

QImage decodePicture(const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    if (bytes.isEmpty())
        return fail(QStringLiteral("图片为空"));
    if (bytes.size() > kMaxPictureBytes)
        return fail(QStringLiteral("图片数据过大（%1 字节）").arg(bytes.size()));
    QString lastError;
    for (const char *format : {"jpeg", "bmp", "png"}) {
        QBuffer buf;
        buf.setData(bytes);
        buf.open(QIODevice::ReadOnly);
        QImageReader reader(&buf, format);
        reader.setAllocationLimit(kPictureAllocationLimitMb);
        if (!reader.canRead())
            continue;
        const QSize size = reader.size();
        if (size.isValid()
            && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide
                || qint64(size.width()) * size.height() > kMaxPicturePixels))
            return fail(QStringLiteral("图片尺寸过大（%1×%2）").arg(size.width()).arg(size.height()));
        QImage image = reader.read();
        if (!image.isNull())
            return image;
        lastError = reader.errorString();
    }
    return fail(lastError.isEmpty() ? QStringLiteral("不是可识别的图片格式（JPEG、BMP）")
                                    : QStringLiteral("图片无法解码：%1").arg(lastError));
}

} // namespace vel
