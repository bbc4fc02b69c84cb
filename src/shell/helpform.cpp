/*
 * A non-modal help window around a QTextBrowser with back, forward and contents buttons. Because
 * the browser does not follow links itself, FollowLink decides each one: local .html pages open in
 * place, and everything else goes to OpenUrl. FitPictures shrinks every image in the page to the
 * viewport width after each page change and each resize. ShowGuide sets the page the contents
 * button returns to.
 */
#include "helpform.h"

#include "app/utils.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QImage>
#include <QList>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QToolButton>
#include <QVBoxLayout>

THelpForm::THelpForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("使用帮助"));
    // A window of its own beside the main window, not a modal box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setModal(false);
    resize(1000, 680);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    const auto button = [this, bar](const char *name, const QString &caption) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    m_back = button("btnBack", QStringLiteral("后退"));
    m_forward = button("btnForward", QStringLiteral("前进"));
    m_home = button("btnHome", QStringLiteral("目录"));
    bar->addStretch(1);
    outer->addLayout(bar);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Link following is turned off so that anchorClicked reaches FollowLink instead of the browser
    // loading the target directly.
    m_browser->setOpenLinks(false);
    outer->addWidget(m_browser, 1);

    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_home, &QToolButton::clicked, this, [this] { m_browser->setSource(m_index); });
    // The browser's history signals keep the back and forward buttons enabled only while there is
    // somewhere to go.
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &THelpForm::FollowLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] { FitPictures(); });
}

void THelpForm::ShowGuide(const QUrl &index)
{
    m_index = index;
    m_browser->setSource(index);
}

void THelpForm::FollowLink(const QUrl &link)
{
    const QUrl target = m_browser->source().resolved(link);
    if (target.isLocalFile() && target.toLocalFile().endsWith(QLatin1String(".html"), Qt::CaseInsensitive)) {
        m_browser->setSource(target);
        return;
    }
    // Web sites, mail addresses and other files: the workstation's programs.
    OpenUrl(this, target.toString(QUrl::FullyEncoded));
}

void THelpForm::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    FitPictures();
}

void THelpForm::FitPictures()
{
    QTextDocument *doc = m_browser->document();
    // room is the viewport width minus both document margins and another 24. Below 100, for
    // example while a tiny window is laid out, pictures are left alone.
    const int room = m_browser->viewport()->width() - 2 * int(doc->documentMargin()) - 24;
    if (room < 100)
        return;
    struct Picture {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Picture> pictures;
    // Fragments are collected first and changed afterwards, so changing their formats does not
    // disturb the walk through the blocks.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            if (image.isValid())
                pictures.append({fragment.position(), fragment.length(), image});
        }
    QTextCursor cursor(doc);
    // One edit block groups all the format changes into a single document change.
    cursor.beginEditBlock();
    for (Picture &p : pictures) {
        // The picture's own size, as the page gives it or as the file has it,
        // kept with the picture so that a wider window shows it larger again.
        QSizeF natural = p.format.property(QTextFormat::UserProperty).toSizeF();
        // The natural size is looked up in order: the stored property, then the page's width and
        // height, then the image resource itself. A picture whose size is still unknown is
        // skipped.
        if (natural.isEmpty()) {
            natural = QSizeF(p.format.width(), p.format.height());
            if (natural.isEmpty())
                natural = doc->resource(QTextDocument::ImageResource, QUrl(p.format.name())).value<QImage>().size();
            if (natural.isEmpty())
                continue;
            p.format.setProperty(QTextFormat::UserProperty, natural);
        }
        // The scale never exceeds 1, so a picture is never enlarged past its natural size. For
        // example, a 1200x600 picture with a room of 800 becomes 800x400; with a room of 1500
        // later, it returns to 1200x600 from the stored natural size.
        const double scale = std::min(1.0, room / natural.width());
        p.format.setWidth(natural.width() * scale);
        p.format.setHeight(natural.height() * scale);
        cursor.setPosition(p.position);
        cursor.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(p.format);
    }
    cursor.endEditBlock();
}
