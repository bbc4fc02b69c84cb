#include "report/designer/designform.h"

#include "report/designer/designer.h"
#include "report/designer/designview.h"
#include "report/designer/propertyinspector.h"
#include "report/io/designfile.h"
#include "report/preview/previewwindow.h"
#include "report/render/fonts.h"
#include "report/render/renderer.h"
#include "report/session/reportsession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vel {
namespace {

constexpr int kInspectorWidth = 255;
constexpr int kInspectorFolded = 20;

struct ToolKind {
    ElementKind kind;
    const char *caption;
    const char *objectName;
    const char *prefix;
};

const ToolKind kTools[] = {
    {ElementKind::StaticText, "静态文本", "btnStaticText", "lbl"},
    {ElementKind::DynamicText, "动态文本", "btnDynamicText", "dbt"},
    {ElementKind::Shape, "方框", "btnShape", "shp"},
    {ElementKind::Picture, "图片", "btnPicture", "Img"},
    {ElementKind::Grid, "表格", "btnGrid", "Tbl"},
    {ElementKind::FrameLine, "框线", "btnFrameLine", "Line"},
    {ElementKind::MultiText, "多行文本", "btnMultiText", "Mmo"},
};

const ToolKind &toolOf(ElementKind kind)
{
    for (const ToolKind &t : kTools)
        if (t.kind == kind)
            return t;
    return kTools[0];
}

// Toolbox icons, drawn so that the library needs no image files.
QIcon toolIcon(ElementKind kind)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(0x20, 0x40, 0x80);
    p.setPen(QPen(ink, 1.5));
    QFont f = p.font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    switch (kind) {
    case ElementKind::StaticText:
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("A"));
        break;
    case ElementKind::DynamicText:
        p.drawRect(QRectF(2.5, 5.5, 19, 13));
        f.setPixelSize(9);
        p.setFont(f);
        p.drawText(QRect(2, 5, 20, 14), Qt::AlignCenter, QStringLiteral("ab"));
        break;
    case ElementKind::Shape:
        p.setBrush(QColor(0xC8, 0xD8, 0xF0));
        p.drawRect(QRectF(3.5, 5.5, 17, 13));
        break;
    case ElementKind::Picture:
        p.drawRect(QRectF(2.5, 4.5, 19, 15));
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(4, 18), QPointF(10, 10), QPointF(14, 15), QPointF(17, 12), QPointF(20, 18)}));
        break;
    case ElementKind::Grid:
        p.drawRect(QRectF(2.5, 4.5, 19, 15));
        p.drawLine(QPointF(2.5, 9.5), QPointF(21.5, 9.5));
        p.drawLine(QPointF(2.5, 14.5), QPointF(21.5, 14.5));
        p.drawLine(QPointF(9, 4.5), QPointF(9, 19.5));
        p.drawLine(QPointF(15, 4.5), QPointF(15, 19.5));
        break;
    case ElementKind::FrameLine:
        p.setPen(QPen(ink, 2));
        p.drawLine(QPointF(3, 20), QPointF(21, 4));
        break;
    case ElementKind::MultiText:
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(3, 6.5 + i * 4), QPointF(i == 3 ? 14 : 21, 6.5 + i * 4));
        break;
    }
    return QIcon(pm);
}

} // namespace

// ---------------------------------------------------------------- construction

TDesignForm::TDesignForm(ReportSession &session, QWidget *parent)
    : QDialog(parent), m_session(session), m_doc(session)
{
    setObjectName(QStringLiteral("DesignForm"));
    setWindowTitle(QStringLiteral("打印设计"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    QFont f = font();
    f.setFamilies(fontFamiliesFor(QStringLiteral("宋体")));
    f.setPointSize(9);
    setFont(f);
    buildWindow();
    connect(&m_doc, &DesignDocument::changed, this, &TDesignForm::onDocumentChanged);
    embed();
    resize(1008, 558);
}

TDesignForm::~TDesignForm()
{
    if (m_holder) {
        EndDesign(m_holder);
        tmphook = nullptr;
        m_holder->report()->onRemoving = nullptr;
        m_holder->report()->onCreated = nullptr;
    }
}

Report &TDesignForm::report()
{
    return m_session.report();
}

QString TDesignForm::CurrentXmlFile() const
{
    return m_session.CurrentXmlFile;
}

QStringList TDesignForm::DbFieldlist() const
{
    return m_session.DbFieldlist;
}

void TDesignForm::buildWindow()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Top panel: the two tabs on the left, the three buttons on the right.
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    top->setFixedHeight(118);
    top->setAutoFillBackground(true);
    QPalette white = top->palette();
    white.setColor(QPalette::Window, Qt::white);
    top->setPalette(white);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 4, 8, 4);
    m_tabs = new QTabWidget(top);
    m_tabs->setObjectName(QStringLiteral("pgcTools"));
    m_tabs->setFixedWidth(650);
    m_tabs->addTab(buildPageSetup(), QStringLiteral("页面设置"));
    m_tabs->addTab(buildToolbox(), QStringLiteral("控件箱"));
    topLayout->addWidget(m_tabs);
    topLayout->addStretch(1);
    auto addButton = [&](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, top);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        topLayout->addWidget(b, 0, Qt::AlignVCenter);
        return b;
    };
    m_btnSave = addButton(QStringLiteral("btnSave"), QStringLiteral("保存设置"));
    m_btnPreview = addButton(QStringLiteral("btnPreview"), QStringLiteral("预览"));
    m_btnAbout = addButton(QStringLiteral("btnAbout"), QStringLiteral("关于(&A)"));
    connect(m_btnSave, &QPushButton::clicked, this, [this] { save(); });
    connect(m_btnPreview, &QPushButton::clicked, this, &TDesignForm::preview);
    connect(m_btnAbout, &QPushButton::clicked, this, &TDesignForm::about);
    root->addWidget(top);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // Left: the inspector, on a panel that folds to its tab strip.
    m_leftPanel = new QTabWidget(this);
    m_leftPanel->setObjectName(QStringLiteral("pnlInspector"));
    m_leftPanel->setTabPosition(QTabWidget::West);
    m_leftPanel->setFixedWidth(kInspectorWidth);
    m_inspector = new TPropertyInspector(m_leftPanel);
    m_leftPanel->addTab(m_inspector, QStringLiteral("▲"));
    connect(m_leftPanel->tabBar(), &QTabBar::tabBarClicked, this, [this] {
        m_leftPanel->setFixedWidth(m_leftPanel->width() > kInspectorFolded ? kInspectorFolded : kInspectorWidth);
    });
    connect(m_inspector, &TPropertyInspector::valueEdited, this, &TDesignForm::applyProperty);
    connect(m_inspector, &TPropertyInspector::linesEditRequested, this, &TDesignForm::editLines);
    body->addWidget(m_leftPanel);

    // The main panel holding the report holder.
    auto *main = new QWidget(this);
    main->setObjectName(QStringLiteral("pnlMain"));
    main->setAutoFillBackground(true);
    main->setPalette(white);
    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(main);
    m_scroll->setObjectName(QStringLiteral("scrDesign"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    mainLayout->addWidget(m_scroll);
    // The keys of the design area are not visible anywhere else.
    auto *keys = new QLabel(QStringLiteral("提示：Ctrl+方向键 移动选中的元素（每次1像素），Shift+方向键 改变其大小；"
                                           "Shift+单击 多选，Ctrl+拖动 框选"),
                            main);
    keys->setObjectName(QStringLiteral("lblKeys"));
    keys->setContentsMargins(6, 2, 6, 2);
    keys->setStyleSheet(QStringLiteral("color: #606060;"));
    mainLayout->addWidget(keys);
    body->addWidget(main, 1);
    root->addLayout(body, 1);

    // The element menu, and undo/redo for the whole window.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmElement"));
    m_actDelete = m_menu->addAction(QStringLiteral("删除"), this, &TDesignForm::deleteCurrent);
    m_actCopy = m_menu->addAction(QStringLiteral("复制"), this, &TDesignForm::copyCurrent);
    m_actPaste = m_menu->addAction(QStringLiteral("粘贴"), this, &TDesignForm::paste);
    m_menu->addSeparator();
    m_actUndo = m_menu->addAction(QStringLiteral("撤销"), this, &TDesignForm::undo);
    m_actUndo->setShortcut(QKeySequence::Undo);
    m_actRedo = m_menu->addAction(QStringLiteral("重做"), this, &TDesignForm::redo);
    m_actRedo->setShortcut(QKeySequence::Redo);
    addAction(m_actUndo);
    addAction(m_actRedo);
    connect(m_menu, &QMenu::aboutToShow, this, &TDesignForm::aboutToShowMenu);
}

QWidget *TDesignForm::buildToolbox()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsToolbox"));
    auto *h = new QHBoxLayout(page);
    h->setContentsMargins(4, 2, 4, 2);
    h->setSpacing(4);
    for (const ToolKind &t : kTools) {
        auto *b = new QToolButton(page);
        b->setObjectName(QLatin1String(t.objectName));
        b->setText(QString::fromUtf8(t.caption));
        b->setIcon(toolIcon(t.kind));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(72);
        const ElementKind kind = t.kind;
        connect(b, &QToolButton::clicked, this, [this, kind] { addFromToolbox(kind); });
        h->addWidget(b);
        m_toolButtons << b;
    }
    h->addStretch(1);
    return page;
}

QToolButton *TDesignForm::toolButton(ElementKind kind) const
{
    for (int i = 0; i < int(std::size(kTools)); ++i)
        if (kTools[i].kind == kind)
            return m_toolButtons.value(i);
    return nullptr;
}

// ---------------------------------------------------------------- embedding

void TDesignForm::embed()
{
    if (m_holder) {
        EndDesign(m_holder);
        tmphook = nullptr;
        m_holder->report()->onRemoving = nullptr;
        m_holder->report()->onCreated = nullptr;
        m_scroll->takeWidget();
        delete m_holder;
        m_holder = nullptr;
    }
    currentControl = nullptr;
    ClipBoardControl = nullptr;
    LastPoint = QPoint();
    m_inspector->clearTarget();

    m_holder = new TDesignHolder;
    TDesignReport *rep = m_holder->report();
    rep->onRemoving = [this](QWidget *w) { onControlRemoving(w); };
    rep->onCreated = [this](QWidget *w) {
        if (tmphook)
            tmphook->watch(w);
    };
    m_holder->sync(report());
    m_scroll->setWidget(m_holder);
    tmphook = BeginDesign(m_holder, this);
    connect(tmphook, &TDesignerHook::OnMouseDown, this, &TDesignForm::DesignMouseDown);
    connect(tmphook, &TDesignerHook::OnDBLClick, this, &TDesignForm::DesignDblClick);

    showPaper();

    m_holder->setFocus();
    DesignMouseDown(rep, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
}

Status TDesignForm::LoadDesignFile(const QString &fname)
{
    const Status s = m_session.LoadDesignFile(fname);
    if (!s.ok())
        return s; // the report keeps its layout
    m_doc.reset();
    embed();
    return s;
}

TDesignReport *TDesignForm::reportView() const
{
    return m_holder ? m_holder->report() : nullptr;
}

TDesignBand *TDesignForm::bandView(BandKind kind) const
{
    return m_holder ? m_holder->report()->band(kind) : nullptr;
}

TDesignElement *TDesignForm::elementView(BandKind band, const QString &name) const
{
    TDesignBand *b = bandView(band);
    return b ? b->element(name) : nullptr;
}

DesignTarget TDesignForm::targetOf(QWidget *control) const
{
    switch (designKindOf(control)) {
    case DesignControlKind::Report:
        return DesignTarget::report();
    case DesignControlKind::Band:
        return DesignTarget::ofBand(static_cast<TDesignBand *>(control)->kind());
    case DesignControlKind::Element: {
        auto *e = static_cast<TDesignElement *>(control);
        return DesignTarget::ofElement(e->bandKind(), e->name());
    }
    default:
        return DesignTarget();
    }
}

void TDesignForm::onDocumentChanged()
{
    if (!m_holder)
        return;
    m_holder->sync(report());
    if (tmphook)
        tmphook->UpdateHandles(!tmphook->Dragging());
    const DesignTarget shown = m_inspector->target();
    if (shown.kind != DesignTarget::None) {
        if (designProperties(report(), shown).isEmpty())
            m_inspector->clearTarget();
        else
            m_inspector->showTarget(report(), shown);
    }
    fillPageBoxes();
    m_session.DbFieldlist = report().dataFields();
}

void TDesignForm::onControlRemoving(QWidget *w)
{
    // Nothing may refer to a control once it is gone.
    if (tmphook)
        tmphook->Notification(w);
    if (ClipBoardControl == w)
        ClipBoardControl = nullptr;
    if (m_inspector->target() == targetOf(w))
        m_inspector->clearTarget();
    if (currentControl == w)
        currentControl = nullptr;
}

void TDesignForm::showInInspector(QWidget *control)
{
    m_inspector->clearTarget();
    const DesignTarget t = targetOf(control);
    if (t.kind != DesignTarget::None)
        m_inspector->showTarget(report(), t);
}

// ---------------------------------------------------------------- design events

void TDesignForm::DesignMouseDown(QWidget *control, Qt::MouseButton button, Qt::KeyboardModifiers,
                                  const QPoint &pos)
{
    const DesignControlKind kind = designKindOf(control);
    if (kind == DesignControlKind::Holder || kind == DesignControlKind::None)
        return;
    currentControl = control;
    LastPoint = pos;
    if (button == Qt::RightButton) {
        if (kind != DesignControlKind::Report)
            m_menu->popup(control->mapToGlobal(pos));
        return;
    }
    if (button == Qt::LeftButton)
        showInInspector(control);
}

void TDesignForm::DesignDblClick(QWidget *control)
{
    auto *e = qobject_cast<TDesignElement *>(control);
    if (!e || e->kind() != ElementKind::Picture)
        return;
    const QString file = chooseFile(false, QStringLiteral("打开图片"),
                                    QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png);;所有文件 (*)"));
    if (file.isEmpty())
        return;
    Element loaded;
    if (!loaded.setPictureFile(file))
        return; // a picture that cannot be loaded changes nothing
    const DesignTarget t = targetOf(e);
    m_doc.apply(QStringLiteral("载入图片"), [&](Report &r) {
        Band *b = r.band(t.band);
        Element *x = b ? b->find(t.element) : nullptr;
        if (!x)
            return;
        x->picture = loaded.picture;
        normalizeElement(*x);
    });
}

// ---------------------------------------------------------------- TDesignEditor

bool TDesignForm::isMovable(QWidget *control) const
{
    return designKindOf(control) == DesignControlKind::Element;
}

bool TDesignForm::isResizable(QWidget *control) const
{
    const DesignControlKind k = designKindOf(control);
    return k == DesignControlKind::Element || k == DesignControlKind::Band;
}

void TDesignForm::beginGeometryEdit()
{
    m_doc.beginLive();
}

void TDesignForm::setControlGeometry(QWidget *control, const QRect &rect)
{
    const DesignTarget t = targetOf(control);
    if (t.kind == DesignTarget::ElementObject) {
        m_doc.liveEdit([&](Report &r) {
            Band *b = r.band(t.band);
            Element *e = b ? b->find(t.element) : nullptr;
            if (!e)
                return;
            e->left = rect.x();
            e->top = rect.y();
            e->width = std::max(1, rect.width());
            e->height = std::max(1, rect.height());
            normalizeElement(*e);
        });
    } else if (t.kind == DesignTarget::BandObject) {
        m_doc.liveEdit([&](Report &r) {
            if (Band *b = r.band(t.band)) {
                b->width = std::max(1, rect.width());
                b->height = std::max(1, rect.height());
            }
        });
    }
}

void TDesignForm::endGeometryEdit(const QString &what)
{
    m_doc.endLive(what);
}

// ---------------------------------------------------------------- toolbox, menu

QString TDesignForm::addFromToolbox(ElementKind kind)
{
    QWidget *c = currentControl;
    const DesignControlKind ck = designKindOf(c);
    if (ck != DesignControlKind::Band && ck != DesignControlKind::Element)
        return QString();
    const BandKind band = ck == DesignControlKind::Band ? static_cast<TDesignBand *>(c)->kind()
                                                        : static_cast<TDesignElement *>(c)->bandKind();
    const Band *mb = report().band(band);
    if (!mb)
        return QString();
    const ToolKind &tool = toolOf(kind);
    Element e = Element::make(kind);
    e.font = mb->font;
    e.name = TDesignerHook::UniqueName(QString::fromLatin1(tool.prefix));
    e.left = 10;
    e.top = 0;
    e.width = 100;
    e.height = 100;
    switch (kind) {
    case ElementKind::StaticText:
        e.text = QStringLiteral("静态文本");
        e.left = LastPoint.x();
        e.top = LastPoint.y();
        e.height = 18;
        e.autoSize = true;
        break;
    case ElementKind::DynamicText:
        e.height = 18;
        e.autoSize = true;
        break;
    case ElementKind::Shape:
        e.height = 50;
        break;
    case ElementKind::Picture:
        e.autoSize = true;
        break;
    case ElementKind::MultiText:
        e.height = 50;
        e.width = 150;
        e.autoSize = false;
        break;
    default:
        break;
    }
    m_doc.apply(QStringLiteral("添加%1").arg(QString::fromUtf8(tool.caption)), [&](Report &r) {
        if (Band *b = r.band(band))
            b->add(e);
    });
    return e.name;
}

void TDesignForm::aboutToShowMenu()
{
    m_actDelete->setEnabled(currentControl != nullptr);
    m_actCopy->setEnabled(currentControl && designKindOf(currentControl) != DesignControlKind::Band);
    m_actPaste->setEnabled(ClipBoardControl != nullptr);
    m_actUndo->setEnabled(m_doc.undoStack()->canUndo());
    m_actRedo->setEnabled(m_doc.undoStack()->canRedo());
}

void TDesignForm::deleteCurrent()
{
    QWidget *c = currentControl;
    const DesignTarget t = targetOf(c);
    if (t.kind != DesignTarget::ElementObject && t.kind != DesignTarget::BandObject)
        return;
    // Selection, handles, clipboard and inspector let go of the control (and of a
    // band's elements) as the surface follows the model.
    m_doc.apply(QStringLiteral("删除"), [&](Report &r) {
        if (t.kind == DesignTarget::BandObject) {
            r.removeBand(t.band);
        } else if (Band *b = r.band(t.band)) {
            b->elements.removeIf(
                [&](const Element &e) { return e.name.compare(t.element, Qt::CaseInsensitive) == 0; });
        }
    });
    currentControl = nullptr;
}

void TDesignForm::copyCurrent()
{
    if (designKindOf(currentControl) == DesignControlKind::Element)
        ClipBoardControl = currentControl;
}

void TDesignForm::paste()
{
    auto *e = qobject_cast<TDesignElement *>(ClipBoardControl.data());
    if (!e)
        return;
    // A new element of the copied kind, with the toolbox settings.
    addFromToolbox(e->kind());
}

void TDesignForm::undo()
{
    m_doc.undoStack()->undo();
}

void TDesignForm::redo()
{
    m_doc.undoStack()->redo();
}

// ---------------------------------------------------------------- inspector

void TDesignForm::applyProperty(const QString &path, const QString &text)
{
    DesignTarget target = m_inspector->target();
    if (target.kind == DesignTarget::None)
        return;
    Report edited = report();
    QString error;
    if (!setDesignProperty(edited, target, path, text, &error)) {
        tell(VELREPORT_WARNING, error);
        m_inspector->showTarget(report(), m_inspector->target()); // the value as it is
        return;
    }
    const QString caption = propertyCaption(path.section(QLatin1Char('.'), -1));
    // The inspector follows a rename before the surface does.
    if (!(target == m_inspector->target()))
        m_inspector->clearTarget();
    m_doc.apply(QStringLiteral("修改%1").arg(caption), [&](Report &r) { r = edited; });
    if (m_inspector->target().kind == DesignTarget::None)
        m_inspector->showTarget(report(), target);
}

void TDesignForm::editLines(const QString &path)
{
    QDialog box(this);
    box.setWindowTitle(propertyCaption(QStringLiteral("Lines")));
    auto *l = new QVBoxLayout(&box);
    auto *edit = new QPlainTextEdit(&box);
    edit->setObjectName(QStringLiteral("mmoLines"));
    edit->setPlainText(m_inspector->valueText(path));
    l->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    l->addWidget(buttons);
    box.resize(420, 300);
    runModal(box);
    if (box.result() == QDialog::Accepted)
        applyProperty(path, edit->toPlainText());
}

// ---------------------------------------------------------------- buttons

bool TDesignForm::save()
{
    if (CurrentXmlFile().trimmed().isEmpty()) {
        const QString chosen = chooseFile(true, QStringLiteral("保存设置"), QStringLiteral("XML文件 (*.XML *.xml)"));
        if (chosen.trimmed().isEmpty())
            return false;
        const QFileInfo fi(chosen);
        m_session.CurrentXmlFile = QDir(fi.path()).filePath(fi.completeBaseName() + QStringLiteral(".xml"));
    }
    if (ask(QStringLiteral("确定要保存吗？"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        != QMessageBox::Ok)
        return false;
    return SaveDesignFile().ok();
}

Status TDesignForm::SaveDesignFile()
{
    m_doc.endLive(QStringLiteral("调整"));
    const Status s = m_session.SaveDesignFile();
    if (s.ok()) {
        m_doc.markSaved();
        tell(VELREPORT_INFO, QStringLiteral("保存成功"));
    } else {
        tell(VELREPORT_ERROR, s.message);
    }
    return s;
}

void TDesignForm::preview()
{
    auto renderer = std::make_shared<ReportRenderer>(report(), m_session.dataSet());
    TPreviewFrm frm(renderer, this);
    frm.setDocumentName(CurrentXmlFile().isEmpty() ? QString() : QFileInfo(CurrentXmlFile()).completeBaseName());
    frm.run(); // "自定义" there simply comes back here
}

void TDesignForm::about()
{
    QDialog box(this);
    box.setObjectName(QStringLiteral("AboutBox"));
    box.setWindowTitle(QStringLiteral("About"));
    auto *l = new QVBoxLayout(&box);
    auto *title = new QLabel(QStringLiteral("Veport 打印报表系统"), &box);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont f = title->font();
    f.setPointSize(14);
    f.setBold(true);
    title->setFont(f);
    l->addWidget(title);
#ifdef ZELKO_VERSION_TEXT
    l->addWidget(new QLabel(QStringLiteral("版本 %1").arg(QStringLiteral(ZELKO_VERSION_TEXT)), &box));
#endif
    l->addWidget(new QLabel(QStringLiteral("报表模板的设计、预览与打印"), &box));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    l->addWidget(buttons);
    box.adjustSize();
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        box.move(g.center() - QPoint(box.width() / 2, box.height() / 2));
    }
    runModal(box);
}

// ---------------------------------------------------------------- closing

bool TDesignForm::confirmClose()
{
    if (m_closing || !isModified())
        return true;
    const int answer = ask(QStringLiteral("报表设计已修改，是否保存？"),
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel,
                           QStringLiteral("请问"));
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    if (CurrentXmlFile().trimmed().isEmpty()) {
        const QString chosen = chooseFile(true, QStringLiteral("保存设置"), QStringLiteral("XML文件 (*.XML *.xml)"));
        if (chosen.trimmed().isEmpty())
            return false;
        const QFileInfo fi(chosen);
        m_session.CurrentXmlFile = QDir(fi.path()).filePath(fi.completeBaseName() + QStringLiteral(".xml"));
    }
    return SaveDesignFile().ok();
}

void TDesignForm::reject()
{
    if (!confirmClose())
        return;
    m_closing = true;
    QDialog::reject();
    m_closing = false;
}

void TDesignForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    fillPageBoxes();
    if (m_holder)
        m_holder->setFocus();
}

void TDesignForm::closeEvent(QCloseEvent *e)
{
    if (!confirmClose()) {
        e->ignore();
        return;
    }
    m_closing = true;
    QDialog::closeEvent(e);
    m_closing = false;
}

} // namespace vel
