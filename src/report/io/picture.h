#pragma once
// Pictures of report elements: decoded with a memory limit, so a hostile or broken
// design file cannot make the library allocate without bound.
#include "report/velreport_global.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vel {

constexpr qint64 kMaxPictureBytes = 32LL * 1024 * 1024; // encoded size
constexpr int kMaxPictureSide = 16384;                   // pixels per side
constexpr qint64 kMaxPicturePixels = 32LL * 1024 * 1024; // width * height
constexpr int kPictureAllocationLimitMb = 160;

// Decodes a JPEG, BMP or PNG file image; a null image and the reason otherwise.
VELREPORT_API QImage decodePicture(const QByteArray &bytes, QString *error = nullptr);

} // namespace vel
