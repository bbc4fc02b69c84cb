// The report designer window: the design hook (selecting, rubber band, moving,
// grab handles, keyboard nudges), the toolbox and the element menu, deletion and
// its undo, the page-setup tab, the property inspector and the design file it
// writes, saving under a chosen name, the entry points; and a design made in the
// window rendered by velreport-render against the same design built in code.
#include "reporttestutil.h"

#include "report/designer/designer.h"
#include "report/designer/designform.h"
#include "report/designer/designhook.h"
#include "report/designer/designproperties.h"
#include "report/designer/designview.h"
#include "report/designer/propertyinspector.h"
#include "report/io/designfile.h"
#include "report/preview/previewwindow.h"
#include "report/render/renderer.h"
#include "report/session/reportsession.h"
#include "report/velreport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QWindow>
#include <QtTest>

using namespace vel;

namespace {

// ---- input as the user gives it, delivered to the control under the pointer

void mouse(QWidget *w, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPoint local = w->mapFromGlobal(global);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(local), QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : button,
                  type == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton) : buttons, mods);
    QApplication::sendEvent(w, &e);
}

void press(QWidget *w, const QPoint &pos, Qt::KeyboardModifiers mods = Qt::NoModifier,
           Qt::MouseButton button = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonPress, w->mapToGlobal(pos), button, mods);
}

void release(QWidget *w, const QPoint &pos, Qt::KeyboardModifiers mods = Qt::NoModifier,
             Qt::MouseButton button = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonRelease, w->mapToGlobal(pos), button, mods);
}

void click(QWidget *w, const QPoint &pos = QPoint(3, 3), Qt::KeyboardModifiers mods = Qt::NoModifier,
           Qt::MouseButton button = Qt::LeftButton)
{
    press(w, pos, mods, button);
    release(w, pos, mods, button);
}

// A pressed control keeps the mouse: moves go to it, given on the screen.
void moveTo(QWidget *grabber, const QPoint &global)
{
    mouse(grabber, QEvent::MouseMove, global, Qt::NoButton);
}

QByteArray png(int w, int h)
{
    return rt::pngBytes(QColor(20, 120, 200), w, h);
}

// Title: one label and a picture; detail: labels A, B, C at x 10, 100, 200 and a
// label 2 pixels wide; the other default bands empty.
Report sampleReport()
{
    Report r = Report::defaultReport();
    Band &title = *r.band(BandKind::Title);
    title.height = 60;
    title.add(Element::label(QStringLiteral("lblTitle"), QStringLiteral("标题"), 10, 5, 100, 18));
    Element pic = Element::make(ElementKind::Picture);
    pic.name = QStringLiteral("imgLogo");
    pic.picture = png(30, 20);
    pic.autoSize = false;
    pic.left = 200;
    pic.top = 2;
    pic.width = 60;
    pic.height = 30;
    title.add(pic);
    Band &detail = *r.band(BandKind::Detail);
    detail.height = 40;
    detail.add(Element::label(QStringLiteral("lblA"), QStringLiteral("A"), 10, 5, 50, 18));
    detail.add(Element::label(QStringLiteral("lblB"), QStringLiteral("B"), 100, 5, 50, 18));
    detail.add(Element::label(QStringLiteral("lblC"), QStringLiteral("C"), 200, 5, 50, 18));
    detail.add(Element::label(QStringLiteral("lblTwo"), QStringLiteral("2"), 300, 5, 2, 18));
    return r;
}

struct Recorder {
    QList<QPair<int, QString>> messages;
    QStringList questions; // caption + ":" + text
    QList<int> answers; // answers in order; default: the first button offered
    QString fileToChoose;
    QStringList dialogsShown;
};

} // namespace

class TestDesigner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAndStartState();
    void toolboxDoesNothingWithTheReportSelected();
    void toolboxPutsElementsOnTheCurrentBand_data();
    void toolboxPutsElementsOnTheCurrentBand();
    void elementMenuCopyPasteAndRightPresses();
    void deleteLetsGoOfTheControlAndUndoBringsItBack();
    void keyboardNudgesAndResizes();
    void multipleSelectionAndDragging();
    void ctrlDragSelectsTouchedElements();
    void grabHandleResizing();
    void inputThroughTheWindow();
    void paperSizes_data();
    void paperSizes();
    void pageBoxesRefuseBadValues();
    void inspectorCaptionsAndPickLists();
    void inspectorEditsAndRenames();
    void inspectorSpeaksChineseAndEmptyLabelsShowTheirName();
    void everyInspectorPropertyIsSavedAndReadBack();
    void savingAskesForAFileAndWritesXml();
    void loadingStartsAfreshAndPictureDoubleClick();
    void closingWithChangesAsks();
    void entryPoints();
    void designedReportPrintsLikeTheSameBuiltInCode();
    void screenshot();

private:
    std::unique_ptr<TDesignForm> open(const Report &r);
    TDesignElement *el(TDesignForm &f, BandKind band, const char *name)
    {
        return f.elementView(band, QLatin1String(name));
    }
    const Element *model(TDesignForm &f, BandKind band, const QString &name)
    {
        const Band *b = f.report().band(band);
        return b ? b->find(name) : nullptr;
    }
    QList<TGrabHandle *> visibleHandles(TDesignForm &f)
    {
        QList<TGrabHandle *> list;
        for (TGrabHandle *h : f.tmphook->handles())
            if (h->isVisible())
                list << h;
        return list;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ReportSession> m_session;
    Recorder m_rec;
};

void TestDesigner::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestDesigner::init()
{
    m_rec = Recorder();
    DesignerHooks hooks;
    hooks.ask = [this](const QString &caption, const QString &text, int buttons) {
        m_rec.questions << caption + QLatin1Char(':') + text;
        if (!m_rec.answers.isEmpty())
            return m_rec.answers.takeFirst();
        // the first button offered
        for (int b = 1; b; b <<= 1)
            if (buttons & b)
                return b;
        return 0;
    };
    hooks.message = [this](int level, const QString &text) { m_rec.messages << qMakePair(level, text); };
    hooks.chooseFile = [this](bool, const QString &, const QString &) { return m_rec.fileToChoose; };
    hooks.runModal = [this](QDialog &d) {
        m_rec.dialogsShown << d.windowTitle();
        d.reject();
    };
    setDesignerHooks(hooks);
    HostHooks host;
    host.message = [this](int level, int, const QString &text) { m_rec.messages << qMakePair(level, text); };
    setHostHooks(host);
}

void TestDesigner::cleanup()
{
    setDesignerHooks(DesignerHooks());
    setHostHooks(HostHooks());
}

std::unique_ptr<TDesignForm> TestDesigner::open(const Report &r)
{
    m_session = std::make_unique<ReportSession>();
    m_session->report() = r;
    auto f = std::make_unique<TDesignForm>(*m_session);
    f->show();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(f.get())); }();
    return f;
}

void TestDesigner::windowAndStartState()
{
    auto f = open(Report::defaultReport());
    QCOMPARE(f->windowTitle(), QStringLiteral("打印设计"));
    QCOMPARE(f->size(), QSize(1008, 558));
    auto *tabs = f->findChild<QTabWidget *>(QStringLiteral("pgcTools"));
    QVERIFY(tabs);
    QCOMPARE(tabs->tabText(0), QStringLiteral("页面设置"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("控件箱"));
    QCOMPARE(f->saveButton()->text(), QStringLiteral("保存设置"));
    QCOMPARE(f->previewButton()->text(), QStringLiteral("预览"));
    QCOMPARE(f->aboutButton()->text(), QStringLiteral("关于(&A)"));
    QStringList tools;
    for (ElementKind k : {ElementKind::StaticText, ElementKind::DynamicText, ElementKind::Shape, ElementKind::Picture,
                          ElementKind::Grid, ElementKind::FrameLine, ElementKind::MultiText})
        tools << f->toolButton(k)->text();
    QCOMPARE(tools, QStringList({"静态文本", "动态文本", "方框", "图片", "表格", "框线", "多行文本"}));

    // Paper A4 with read-only size boxes; margins from the report.
    QCOMPARE(f->paperBox()->currentText(), QStringLiteral("A4"));
    QCOMPARE(f->lengthBox()->text(), QStringLiteral("297"));
    QCOMPARE(f->widthBox()->text(), QStringLiteral("210"));
    QVERIFY(f->lengthBox()->isReadOnly() && f->widthBox()->isReadOnly());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(f->marginBox(i)->text(), QStringLiteral("10"));
    QVERIFY(f->firstPageHeaderBox()->isChecked() && f->lastPageFooterBox()->isChecked());

    // The report is current and alone in the inspector; nothing selected.
    QVERIFY(f->currentControl == f->reportView());
    QCOMPARE(f->inspector()->target(), DesignTarget::report());
    QCOMPARE(f->inspector()->captionOf(QStringLiteral("Bands")), QStringLiteral("包含区"));
    QCOMPARE(f->tmphook->ControlCount(), 0);
    QVERIFY(f->ClipBoardControl.isNull());
    QCOMPARE(f->LastPoint, QPoint(0, 0));

    // The inspector panel folds to its tab and opens again; its look.
    auto *left = f->findChild<QTabWidget *>(QStringLiteral("pnlInspector"));
    QCOMPARE(left->tabText(0), QStringLiteral("▲"));
    QCOMPARE(left->width(), 255);
    emit left->tabBar()->tabBarClicked(0);
    QCOMPARE(left->width(), 20);
    emit left->tabBar()->tabBarClicked(0);
    QCOMPARE(left->width(), 255);
    QCOMPARE(f->inspector()->columnWidth(0), 100);
    QCOMPARE(f->inspector()->palette().color(QPalette::Base), QColor(0xC0, 0xE0, 0xE0));

    // The bands are laid out in print order on the page, as wide as the model says.
    const QList<TDesignBand *> bands = f->reportView()->bands();
    QCOMPARE(bands.size(), 5);
    QCOMPARE(bands.first()->kind(), BandKind::Title);
    QCOMPARE(bands.last()->kind(), BandKind::PageFooter);
    QCOMPARE(bands.first()->width(), 718);
    QVERIFY(f->minimumSizeHint().width() <= 1366 && f->minimumSizeHint().height() <= 768);
}

void TestDesigner::toolboxDoesNothingWithTheReportSelected()
{
    auto f = open(sampleReport());
    const Report before = f->report();
    for (QToolButton *b : f->findChildren<QToolButton *>())
        if (b->objectName().startsWith(QLatin1String("btn")))
            b->click();
    QVERIFY(f->report() == before);
    // Pressing the report itself later: the same.
    click(f->reportView(), QPoint(2, 2));
    f->toolButton(ElementKind::Shape)->click();
    QVERIFY(f->report() == before);
    QCOMPARE(f->undoStack()->count(), 0);
}

void TestDesigner::toolboxPutsElementsOnTheCurrentBand_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("静态文本") << int(ElementKind::StaticText) << "lbl" << -1 << 100 << 18;
    QTest::newRow("动态文本") << int(ElementKind::DynamicText) << "dbt" << 10 << 100 << 18;
    QTest::newRow("方框") << int(ElementKind::Shape) << "shp" << 10 << 100 << 50;
    QTest::newRow("图片") << int(ElementKind::Picture) << "Img" << 10 << 100 << 100;
    QTest::newRow("表格") << int(ElementKind::Grid) << "Tbl" << 10 << 100 << 100;
    QTest::newRow("框线") << int(ElementKind::FrameLine) << "Line" << 10 << 100 << 100;
    QTest::newRow("多行文本") << int(ElementKind::MultiText) << "Mmo" << 10 << 150 << 50;
}

void TestDesigner::toolboxPutsElementsOnTheCurrentBand()
{
    QFETCH(int, kind);
    QFETCH(QString, prefix);
    QFETCH(int, left);
    QFETCH(int, width);
    QFETCH(int, height);
    const auto k = ElementKind(kind);
    auto f = open(sampleReport());

    // An element of the detail band is current: the new elements go to that band.
    click(el(*f, BandKind::Detail, "lblB"), QPoint(7, 4));
    QCOMPARE(f->LastPoint, QPoint(7, 4));
    const int before = f->report().band(BandKind::Detail)->elements.size();
    f->toolButton(k)->click();
    f->toolButton(k)->click(); // a second one in the same second
    const QList<Element> &els = f->report().band(BandKind::Detail)->elements;
    QCOMPARE(els.size(), before + 2);
    const Element &a = els.at(before);
    const Element &b = els.at(before + 1);
    QCOMPARE(a.kind, k);
    QVERIFY2(a.name.startsWith(prefix) && isValidElementName(a.name), qPrintable(a.name));
    QVERIFY(a.name != b.name);
    QCOMPARE(a.name.size(), prefix.size() + 32);
    QCOMPARE(a.left, left < 0 ? 7 : left);
    QCOMPARE(a.top, left < 0 ? 4 : 0);
    QCOMPARE(a.width, width);
    QCOMPARE(a.height, height);
    if (k == ElementKind::StaticText)
        QCOMPARE(a.text, QStringLiteral("静态文本"));
    if (k == ElementKind::DynamicText)
        QVERIFY(a.field.isEmpty());
    // Not selected, inspector unchanged; the surface shows the new element.
    QCOMPARE(f->tmphook->ControlCount(), 1);
    QCOMPARE(f->inspector()->target().element, QStringLiteral("lblB"));
    QVERIFY(f->elementView(BandKind::Detail, a.name));

    // A band is current: its own band.
    click(f->bandView(BandKind::Summary), QPoint(300, 10));
    f->toolButton(k)->click();
    QCOMPARE(f->report().band(BandKind::Summary)->elements.size(), 1);
    QCOMPARE(f->report().band(BandKind::Summary)->elements.first().kind, k);
}

void TestDesigner::elementMenuCopyPasteAndRightPresses()
{
    auto f = open(sampleReport());
    QMenu *menu = f->elementMenu();

    // A right press on the report shows no menu.
    click(f->reportView(), QPoint(5, 5), Qt::NoModifier, Qt::RightButton);
    QVERIFY(!menu->isVisible());
    QVERIFY(f->currentControl == f->reportView());

    // On a band: the menu, "复制" disabled, "粘贴" disabled while nothing was copied.
    click(f->bandView(BandKind::Title), QPoint(400, 30), Qt::NoModifier, Qt::RightButton);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(!f->copyAction()->isEnabled());
    QVERIFY(!f->pasteAction()->isEnabled());
    QVERIFY(f->deleteAction()->isEnabled());
    menu->hide();
    // A right press leaves the inspector as it was.
    QCOMPARE(f->inspector()->target(), DesignTarget::report());

    // Copy a picture element (it holds a picture) and paste it on the detail band.
    click(el(*f, BandKind::Title, "imgLogo"), QPoint(5, 5), Qt::NoModifier, Qt::RightButton);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(f->copyAction()->isEnabled());
    f->copyAction()->trigger();
    menu->hide();
    QVERIFY(f->ClipBoardControl == el(*f, BandKind::Title, "imgLogo"));

    click(el(*f, BandKind::Detail, "lblA"), QPoint(2, 2), Qt::NoModifier, Qt::RightButton);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(f->pasteAction()->isEnabled());
    f->pasteAction()->trigger();
    menu->hide();
    const Element &pasted = f->report().band(BandKind::Detail)->elements.last();
    QCOMPARE(pasted.kind, ElementKind::Picture);
    QCOMPARE(pasted.width, 100);
    QCOMPARE(pasted.height, 100);
    QVERIFY(pasted.picture.isEmpty());
    QVERIFY(pasted.name.startsWith(QLatin1String("Img")));
}

void TestDesigner::deleteLetsGoOfTheControlAndUndoBringsItBack()
{
    auto f = open(sampleReport());
    TDesignElement *a = el(*f, BandKind::Detail, "lblA");
    click(a);
    QCOMPARE(f->tmphook->ControlCount(), 1);
    QCOMPARE(visibleHandles(*f).size(), 8);
    QCOMPARE(f->inspector()->target().element, QStringLiteral("lblA"));
    click(a, QPoint(3, 3), Qt::NoModifier, Qt::RightButton);
    f->copyAction()->trigger();
    f->elementMenu()->hide();
    QVERIFY(f->ClipBoardControl == a);

    const Element kept = *model(*f, BandKind::Detail, QStringLiteral("lblA"));
    f->deleteAction()->trigger();
    QVERIFY(!model(*f, BandKind::Detail, QStringLiteral("lblA")));
    // Nothing refers to the deleted control.
    QCOMPARE(f->tmphook->ControlCount(), 0);
    QVERIFY(f->tmphook->handles().isEmpty());
    QVERIFY(f->ClipBoardControl.isNull());
    QVERIFY(f->currentControl.isNull());
    QCOMPARE(f->inspector()->target().kind, DesignTarget::None);
    QVERIFY(f->inspector()->properties().isEmpty());
    QVERIFY(!el(*f, BandKind::Detail, "lblA"));

    // The toolbox is inert until a control is pressed again.
    const Report afterDelete = f->report();
    for (ElementKind k : {ElementKind::StaticText, ElementKind::Shape, ElementKind::MultiText})
        f->toolButton(k)->click();
    QVERIFY(f->report() == afterDelete);
    // The keyboard has nothing to move.
    QTest::keyClick(f->holder(), Qt::Key_Right, Qt::ControlModifier);
    QVERIFY(f->report() == afterDelete);

    // Undo brings it back whole; a press makes the toolbox work again.
    f->undo();
    const Element *back = model(*f, BandKind::Detail, QStringLiteral("lblA"));
    QVERIFY(back);
    QVERIFY(*back == kept);
    QVERIFY(el(*f, BandKind::Detail, "lblA"));
    click(el(*f, BandKind::Detail, "lblA"));
    f->toolButton(ElementKind::Shape)->click();
    QCOMPARE(f->report().band(BandKind::Detail)->elements.last().kind, ElementKind::Shape);

    // Deleting a band takes its elements with it (and lets go of them).
    click(el(*f, BandKind::Title, "lblTitle"));
    click(f->bandView(BandKind::Title), QPoint(500, 40), Qt::NoModifier, Qt::RightButton);
    f->deleteAction()->trigger();
    f->elementMenu()->hide();
    QVERIFY(!f->report().hasBand(BandKind::Title));
    QVERIFY(!f->bandView(BandKind::Title));
    QCOMPARE(f->tmphook->ControlCount(), 0);
    f->undo();
    QVERIFY(f->report().band(BandKind::Title)->find(QStringLiteral("lblTitle")));
}

void TestDesigner::keyboardNudgesAndResizes()
{
    auto f = open(sampleReport());
    TDesignElement *a = el(*f, BandKind::Detail, "lblA");
    TDesignElement *two = el(*f, BandKind::Detail, "lblTwo");
    click(a);
    click(two, QPoint(1, 1), Qt::ShiftModifier);
    QCOMPARE(f->tmphook->ControlCount(), 2);

    QTest::keyClick(f->holder(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(model(*f, BandKind::Detail, "lblA")->left, 11);
    QCOMPARE(model(*f, BandKind::Detail, "lblTwo")->left, 301);
    QCOMPARE(a->x(), 11);
    QTest::keyClick(f->holder(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(model(*f, BandKind::Detail, "lblA")->top, 6);

    // Shift+Left: the 2-pixel element keeps its width, the other narrows.
    QTest::keyClick(f->holder(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(model(*f, BandKind::Detail, "lblTwo")->width, 2);
    QCOMPARE(model(*f, BandKind::Detail, "lblA")->width, 49);
    QTest::keyClick(f->holder(), Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(model(*f, BandKind::Detail, "lblTwo")->width, 3);
    QTest::keyClick(f->holder(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(model(*f, BandKind::Detail, "lblA")->height, 19);

    // Without Ctrl or Shift, or other keys: nothing.
    const Report now = f->report();
    QTest::keyClick(f->holder(), Qt::Key_Right);
    QTest::keyClick(f->holder(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(f->report() == now);
    // The handles are back (corners of two controls) and follow the element.
    QCOMPARE(visibleHandles(*f).size(), 8);
    for (TGrabHandle *h : f->tmphook->handles())
        if (h->control() == a && h->direct() == TGrabHandleDirect::fdLeftUp)
            QCOMPARE(h->pos(), QPoint(11 - 2, 6 - 2));

    // Each key press is one step to undo.
    const int steps = f->undoStack()->count();
    QCOMPARE(steps, 5);
    f->undo();
    QCOMPARE(model(*f, BandKind::Detail, "lblA")->height, 18);
}

void TestDesigner::multipleSelectionAndDragging()
{
    auto f = open(sampleReport());
    TDesignElement *a = el(*f, BandKind::Detail, "lblA");
    TDesignElement *b = el(*f, BandKind::Detail, "lblB");
    TDesignElement *c = el(*f, BandKind::Detail, "lblC");
    click(a);
    click(b, QPoint(3, 3), Qt::ShiftModifier);
    click(c, QPoint(3, 3), Qt::ShiftModifier);
    QCOMPARE(f->tmphook->ControlCount(), 3);

    // Three selected: only the corners show, in the workspace colour.
    const QList<TGrabHandle *> shown = visibleHandles(*f);
    QCOMPARE(shown.size(), 12);
    for (TGrabHandle *h : shown) {
        QVERIFY(h->direct() == TGrabHandleDirect::fdLeftUp || h->direct() == TGrabHandleDirect::fdRightUp
                || h->direct() == TGrabHandleDirect::fdRightDown || h->direct() == TGrabHandleDirect::fdLeftDown);
        QCOMPARE(h->color(), TDesignerHook::workspaceColor());
        QCOMPARE(h->cursor().shape(), Qt::ArrowCursor);
    }
    QCOMPARE(TDesignerHook::workspaceColor(), toQColor(cl::AppWorkSpace));
    // Pressing a handle does nothing.
    const Report before = f->report();
    TGrabHandle *corner = shown.first();
    const QPoint g = corner->mapToGlobal(QPoint(2, 2));
    mouse(corner, QEvent::MouseButtonPress, g, Qt::LeftButton);
    QVERIFY(!f->tmphook->Dragging());
    mouse(corner, QEvent::MouseMove, g + QPoint(10, 10), Qt::NoButton);
    mouse(corner, QEvent::MouseButtonRelease, g + QPoint(10, 10), Qt::LeftButton);
    QVERIFY(f->report() == before);

    // Shift-press on a selected control takes it out again.
    click(c, QPoint(3, 3), Qt::ShiftModifier);
    QCOMPARE(f->tmphook->ControlCount(), 2);
    QCOMPARE(visibleHandles(*f).size(), 8);

    // A control of another band joins; a drag of A drops it and moves A and B.
    click(el(*f, BandKind::Title, "lblTitle"), QPoint(3, 3), Qt::ShiftModifier);
    QCOMPARE(f->tmphook->ControlCount(), 3);
    press(a, QPoint(5, 5));
    QVERIFY(f->tmphook->Dragging());
    QVERIFY(visibleHandles(*f).isEmpty());
    moveTo(a, a->mapToGlobal(QPoint(5 + 15, 5 + 7)));
    release(a, a->mapFromGlobal(a->mapToGlobal(QPoint(5, 5))));
    QCOMPARE(f->tmphook->ControlCount(), 2);
    QVERIFY(!f->tmphook->isSelected(el(*f, BandKind::Title, "lblTitle")));
    QCOMPARE(model(*f, BandKind::Detail, "lblA")->left, 25);
    QCOMPARE(model(*f, BandKind::Detail, "lblA")->top, 12);
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->left, 115);
    QCOMPARE(model(*f, BandKind::Title, "lblTitle")->left, 10);
    QCOMPARE(visibleHandles(*f).size(), 8);
    // The whole drag is one step.
    QCOMPARE(f->undoStack()->count(), 1);
    f->undo();
    QCOMPARE(model(*f, BandKind::Detail, "lblA")->left, 10);
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->left, 100);

    // The pointer cannot take an element out of its band.
    click(a);
    press(a, QPoint(2, 2));
    moveTo(a, f->bandView(BandKind::Detail)->mapToGlobal(QPoint(-500, 5)));
    release(a, QPoint(2, 2));
    QCOMPARE(model(*f, BandKind::Detail, "lblA")->left, -2);
}

void TestDesigner::ctrlDragSelectsTouchedElements()
{
    auto f = open(sampleReport());
    TDesignBand *detail = f->bandView(BandKind::Detail);
    click(el(*f, BandKind::Title, "lblTitle"));
    // From (5, 2) to (100, 30): A is inside, B's left edge (100) is just not touched.
    press(detail, QPoint(5, 2), Qt::ControlModifier);
    QCOMPARE(f->tmphook->ControlCount(), 0);
    QVERIFY(f->tmphook->Selecting());
    moveTo(detail, detail->mapToGlobal(QPoint(60, 20)));
    moveTo(detail, detail->mapToGlobal(QPoint(100, 30)));
    release(detail, QPoint(100, 30), Qt::ControlModifier);
    QVERIFY(!f->tmphook->Selecting());
    QCOMPARE(f->tmphook->selection(), QList<QWidget *>({el(*f, BandKind::Detail, "lblA")}));

    // Dragged the other way across A, B and C's first pixel: exactly those three.
    press(detail, QPoint(201, 35), Qt::ControlModifier);
    moveTo(detail, detail->mapToGlobal(QPoint(40, 10)));
    release(detail, QPoint(40, 10), Qt::ControlModifier);
    QCOMPARE(f->tmphook->ControlCount(), 3);
    QVERIFY(f->tmphook->isSelected(el(*f, BandKind::Detail, "lblA")));
    QVERIFY(f->tmphook->isSelected(el(*f, BandKind::Detail, "lblB")));
    QVERIFY(f->tmphook->isSelected(el(*f, BandKind::Detail, "lblC")));
    QVERIFY(!f->tmphook->isSelected(el(*f, BandKind::Detail, "lblTwo")));

    // A plain press on the holder clears the selection (and starts a rubber band there).
    click(f->holder(), QPoint(2, 2));
    QCOMPARE(f->tmphook->ControlCount(), 0);

    // Ctrl-press on an element selects it alone; again: nothing is selected.
    click(el(*f, BandKind::Detail, "lblB"), QPoint(3, 3), Qt::ControlModifier);
    QCOMPARE(f->tmphook->selection(), QList<QWidget *>({el(*f, BandKind::Detail, "lblB")}));
    click(el(*f, BandKind::Detail, "lblB"), QPoint(3, 3), Qt::ControlModifier);
    QCOMPARE(f->tmphook->ControlCount(), 0);
}

void TestDesigner::grabHandleResizing()
{
    auto f = open(sampleReport());
    TDesignElement *b = el(*f, BandKind::Detail, "lblB");
    click(b);
    auto handle = [&](TGrabHandleDirect d) -> TGrabHandle * {
        for (TGrabHandle *h : f->tmphook->handles())
            if (h->control() == b && h->direct() == d)
                return h;
        return nullptr;
    };
    TGrabHandle *rd = handle(TGrabHandleDirect::fdRightDown);
    QVERIFY(rd && rd->isVisible());
    QCOMPARE(rd->color(), QColor(Qt::black));
    QCOMPARE(rd->pos(), QPoint(100 + 50 - 2, 5 + 18 - 2));
    QCOMPARE(rd->cursor().shape(), Qt::SizeFDiagCursor);
    QCOMPARE(handle(TGrabHandleDirect::fdUp)->pos(), QPoint(100 + (50 - 4) / 2, 5 - 2));
    QCOMPARE(handle(TGrabHandleDirect::fdLeft)->pos(), QPoint(100 - 2, 5 + (18 - 4) / 2));

    // One pixel each way: nothing; two: resized.
    QPoint g = rd->mapToGlobal(QPoint(2, 2));
    mouse(rd, QEvent::MouseButtonPress, g, Qt::LeftButton);
    QVERIFY(f->tmphook->Dragging());
    mouse(rd, QEvent::MouseMove, g + QPoint(1, 1), Qt::NoButton);
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->width, 50);
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->height, 18);
    mouse(rd, QEvent::MouseMove, g + QPoint(2, 2), Qt::NoButton);
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->width, 52);
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->height, 20);
    mouse(rd, QEvent::MouseButtonRelease, g + QPoint(2, 2), Qt::LeftButton);
    QVERIFY(!f->tmphook->Dragging());
    QCOMPARE(visibleHandles(*f).size(), 8);
    QCOMPARE(f->undoStack()->count(), 1);

    // The left edge: left and width change together; nothing below 2 pixels.
    TGrabHandle *lh = handle(TGrabHandleDirect::fdLeft);
    g = lh->mapToGlobal(QPoint(2, 2));
    mouse(lh, QEvent::MouseButtonPress, g, Qt::LeftButton);
    mouse(lh, QEvent::MouseMove, g - QPoint(3, 0), Qt::NoButton);
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->left, 97);
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->width, 55);
    mouse(lh, QEvent::MouseMove, g + QPoint(200, 0), Qt::NoButton); // would go below 2
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->width, 55);
    mouse(lh, QEvent::MouseMove, g + QPoint(50, 0), Qt::NoButton); // from the kept reference
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->left, 150);
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->width, 2);
    mouse(lh, QEvent::MouseButtonRelease, g, Qt::LeftButton);

    // A band is resized by its handles too (its height).
    TDesignBand *detail = f->bandView(BandKind::Detail);
    click(detail, QPoint(600, 30));
    TGrabHandle *down = nullptr;
    for (TGrabHandle *h : f->tmphook->handles())
        if (h->control() == detail && h->direct() == TGrabHandleDirect::fdDown)
            down = h;
    QVERIFY(down);
    g = down->mapToGlobal(QPoint(2, 2));
    mouse(down, QEvent::MouseButtonPress, g, Qt::LeftButton);
    mouse(down, QEvent::MouseMove, g + QPoint(0, 20), Qt::NoButton);
    mouse(down, QEvent::MouseButtonRelease, g + QPoint(0, 20), Qt::LeftButton);
    QCOMPARE(f->report().band(BandKind::Detail)->height, 60);
    QCOMPARE(detail->height(), 60);
    // The bands below follow.
    QCOMPARE(f->bandView(BandKind::Summary)->y(), detail->y() + 60);
}

// The same through the window, as the platform delivers input: the pressed control
// keeps the mouse while it moves, for elements and for handles.
void TestDesigner::inputThroughTheWindow()
{
    auto f = open(sampleReport());
    QWindow *win = f->windowHandle();
    QVERIFY(win);
    auto at = [&](QWidget *w, const QPoint &p) { return w->mapTo(f.get(), p); };
    TDesignElement *b = el(*f, BandKind::Detail, "lblB");
    const QPoint start = at(b, QPoint(5, 5));
    QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(win, start + QPoint(6, 3));
    QTest::mouseMove(win, start + QPoint(12, 4));
    QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, start + QPoint(12, 4));
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->left, 112);
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->top, 9);
    QCOMPARE(f->tmphook->selection(), QList<QWidget *>({b}));

    TGrabHandle *rd = nullptr;
    for (TGrabHandle *h : f->tmphook->handles())
        if (h->direct() == TGrabHandleDirect::fdRightDown && h->isVisible())
            rd = h;
    QVERIFY(rd);
    const QPoint hp = at(rd, QPoint(2, 2));
    QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, hp);
    QTest::mouseMove(win, hp + QPoint(10, 0));
    QTest::mouseMove(win, hp + QPoint(20, 6));
    QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, hp + QPoint(20, 6));
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->width, 70);
    QCOMPARE(model(*f, BandKind::Detail, "lblB")->height, 24);
    QVERIFY(!f->tmphook->Dragging());
}

void TestDesigner::paperSizes_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("pageSizeId");
    QTest::newRow("A3") << "A3" << "420" << "297" << int(QPageSize::A3);
    QTest::newRow("A4") << "A4" << "297" << "210" << int(QPageSize::A4);
    QTest::newRow("A5") << "A5" << "210" << "148" << int(QPageSize::A5);
    QTest::newRow("B4 (ISO)") << "B4" << "353" << "250" << int(QPageSize::B4);
    QTest::newRow("B5 (JIS)") << "B5" << "257" << "182" << int(QPageSize::JisB5);
}

void TestDesigner::paperSizes()
{
    QFETCH(QString, paper);
    QFETCH(QString, length);
    QFETCH(QString, width);
    QFETCH(int, pageSizeId);
    auto f = open(Report::defaultReport());
    f->paperBox()->setCurrentIndex(paper == QLatin1String("A4") ? 0 : 1); // start from another paper
    f->paperBox()->setCurrentText(paper);
    QCOMPARE(f->lengthBox()->text(), length);
    QCOMPARE(f->widthBox()->text(), width);
    QVERIFY(f->lengthBox()->isReadOnly() && f->widthBox()->isReadOnly());
    QCOMPARE(f->report().page.pageHeight, length.toDouble());
    QCOMPARE(f->report().page.pageWidth, width.toDouble());
    // The paper the printer is given is the paper the boxes show.
    const ReportRenderer renderer(f->report(), DataSet());
    const QPageLayout layout = renderer.pageLayout();
    QCOMPARE(int(layout.pageSize().id()), pageSizeId);
    QCOMPARE(layout.pageSize().size(QPageSize::Millimeter), QSizeF(width.toDouble(), length.toDouble()));
    // The page on the surface has that size.
    QCOMPARE(f->reportView()->width(), qRound(mmToPx(width.toDouble())));

    // Landscape turns the page; the boxes keep the paper's length and width.
    f->orientationBox()->setCurrentIndex(1);
    QCOMPARE(f->report().page.pageWidth, length.toDouble());
    QCOMPARE(f->report().page.pageHeight, width.toDouble());
    QCOMPARE(f->lengthBox()->text(), length);
    QCOMPARE(renderer.pageLayout().orientation(), QPageLayout::Portrait); // the old renderer's copy
    QCOMPARE(ReportRenderer(f->report(), DataSet()).pageLayout().orientation(), QPageLayout::Landscape);
}

void TestDesigner::pageBoxesRefuseBadValues()
{
    auto f = open(Report::defaultReport());
    f->paperBox()->setCurrentText(QStringLiteral("自定义"));
    QVERIFY(!f->lengthBox()->isReadOnly() && !f->widthBox()->isReadOnly());
    QCOMPARE(f->lengthBox()->text(), QStringLiteral("297")); // keeps the size

    f->lengthBox()->setText(QStringLiteral("250"));
    QCOMPARE(f->report().page.pageHeight, 250.0);
    const PageSet good = f->report().page;
    // Zero, a page smaller than its margins, text that is no number: not applied.
    for (const char *bad : {"0", "", "15"}) {
        f->lengthBox()->setText(QLatin1String(bad));
        QVERIFY2(f->report().page == good, bad);
    }
    QVERIFY(!f->lengthBox()->toolTip().isEmpty()); // "15": the margins do not fit
    f->lengthBox()->setText(QStringLiteral("260"));
    QCOMPARE(f->report().page.pageHeight, 260.0);
    QVERIFY(f->lengthBox()->toolTip().isEmpty());
    QCOMPARE(f->undoStack()->count(), 1); // typing into the box is one step

    // Margins: each box sets its side; margins larger than the page are refused.
    f->marginBox(2)->setText(QStringLiteral("25"));
    QCOMPARE(f->report().page.leftMargin, 25.0);
    f->marginBox(3)->setText(QStringLiteral("200"));
    QCOMPARE(f->report().page.rightMargin, 10.0);
    f->marginBox(3)->setText(QStringLiteral("0"));
    QCOMPARE(f->report().page.rightMargin, 0.0);
    f->marginBox(0)->setText(QStringLiteral("130"));
    f->marginBox(1)->setText(QStringLiteral("130"));
    QCOMPARE(f->report().page.topMargin, 130.0);
    QCOMPARE(f->report().page.bottomMargin, 10.0);

    // Header and footer options.
    f->firstPageHeaderBox()->setChecked(false);
    QVERIFY(!f->report().page.firstPageHeader);
    f->lastPageFooterBox()->setChecked(false);
    QVERIFY(!f->report().page.lastPageFooter);

    // A named paper that the margins do not fit is refused with a message.
    f->marginBox(0)->setText(QStringLiteral("205"));
    QCOMPARE(f->report().page.topMargin, 205.0);
    m_rec.messages.clear();
    f->paperBox()->setCurrentText(QStringLiteral("A5"));
    QCOMPARE(f->report().page.pageHeight, 260.0);
    QCOMPARE(m_rec.messages.size(), 1);
    QCOMPARE(f->paperBox()->currentText(), QStringLiteral("自定义"));
    QCOMPARE(f->lengthBox()->text(), QStringLiteral("260"));

    // Undo walks the page back and the boxes follow it.
    while (f->undoStack()->canUndo())
        f->undo();
    QVERIFY(f->report().page == Report::defaultReport().page);
    QCOMPARE(f->lengthBox()->text(), QStringLiteral("297"));
    QCOMPARE(f->marginBox(0)->text(), QStringLiteral("10"));
    QVERIFY(f->firstPageHeaderBox()->isChecked());
}

void TestDesigner::inspectorCaptionsAndPickLists()
{
    auto f = open(sampleReport());
    TPropertyInspector *insp = f->inspector();
    click(el(*f, BandKind::Detail, "lblA"));
    QCOMPARE(insp->captionOf(QStringLiteral("Caption")), QStringLiteral("内容"));
    QCOMPARE(insp->valueText(QStringLiteral("Caption")), QStringLiteral("A"));
    QCOMPARE(insp->captionOf(QStringLiteral("Transparent")), QStringLiteral("透明"));
    QCOMPARE(insp->pickList(QStringLiteral("Transparent")), QStringList({"False", "True"}));
    QCOMPARE(insp->valueText(QStringLiteral("Transparent")), QStringLiteral("True"));
    QCOMPARE(insp->captionOf(QStringLiteral("Font.Size")), QStringLiteral("大小"));
    QCOMPARE(insp->captionOf(QStringLiteral("Frame.DrawTop")), QStringLiteral("绘制顶框"));
    QCOMPARE(insp->valueText(QStringLiteral("Font.Color")), QStringLiteral("黑色"));
    QCOMPARE(insp->valueText(QStringLiteral("Color")), QStringLiteral("clWhite"));
    QCOMPARE(insp->valueText(QStringLiteral("Alignment")), QStringLiteral("taLeftJustify"));

    // The colour list: 52 entries, text "=" name, in the designer's order.
    const QStringList colours = insp->pickList(QStringLiteral("Color"));
    QCOMPARE(colours.size(), 52);
    QCOMPARE(colours.first(), QStringLiteral("黑色=clBlack"));
    QCOMPARE(colours.at(5), QStringLiteral("紫色=clPurple"));
    QCOMPARE(colours.at(6), QStringLiteral("clTeal=clTeal"));
    QCOMPARE(colours.last(), QStringLiteral("clWindowText=clWindowText"));

    // Every row's name is one the inspector may list (the style set's members
    // excepted); properties a design file cannot keep are not offered.
    const QStringList notKept = {"Visible", "WideCaption", "Charset", "Rows", "Columns", "ShowProgress",
                                 "Center", "Shape", "DrawFirstRowLine", "BackgroundColor", "BorderStyle"};
    auto checkTarget = [&](const DesignTarget &t) {
        const QList<DesignProperty> props = designProperties(f->report(), t);
        QVERIFY(!props.isEmpty());
        for (const DesignProperty &p : props) {
            QVERIFY2(!p.caption.isEmpty(), qPrintable(p.path));
            QVERIFY2(!notKept.contains(p.name), qPrintable(p.path));
            if (!p.name.startsWith(QLatin1String("fs"))) {
                bool listed = false;
                for (const auto &row : propertyCaptionTable())
                    listed = listed || row.first.compare(p.name, Qt::CaseInsensitive) == 0;
                QVERIFY2(listed, qPrintable(p.path));
            }
        }
    };
    checkTarget(DesignTarget::report());
    checkTarget(DesignTarget::ofBand(BandKind::Detail));
    checkTarget(DesignTarget::ofElement(BandKind::Detail, QStringLiteral("lblA")));
    checkTarget(DesignTarget::ofElement(BandKind::Title, QStringLiteral("imgLogo")));

    // The report's bands are switched through "包含区".
    click(f->reportView(), QPoint(1, 1));
    QCOMPARE(insp->target(), DesignTarget::report());
    QCOMPARE(insp->captionOf(QStringLiteral("Bands.HasPageHeader")), QStringLiteral("页眉区"));
    QCOMPARE(insp->valueText(QStringLiteral("Bands.HasPageHeader")), QStringLiteral("False"));
    QCOMPARE(insp->valueText(QStringLiteral("Bands.hasDetail")), QStringLiteral("True"));
}

// Enumerations and colours read in Chinese while the file keeps its names; a
// label without text (filled by its name when printing) shows its name.
void TestDesigner::inspectorSpeaksChineseAndEmptyLabelsShowTheirName()
{
    Report r = sampleReport();
    r.band(BandKind::Detail)->add(Element::label(QStringLiteral("lblEmpty"), QString(), 380, 5, 90, 18));
    auto f = open(r);
    TPropertyInspector *insp = f->inspector();
    click(el(*f, BandKind::Detail, "lblA"));
    QCOMPARE(insp->itemOf(QStringLiteral("Color"))->text(1), QStringLiteral("白色"));
    QCOMPARE(insp->itemOf(QStringLiteral("Alignment"))->text(1), QStringLiteral("左对齐"));
    QCOMPARE(insp->valueText(QStringLiteral("Alignment")), QStringLiteral("taLeftJustify"));
    QCOMPARE(insp->font(), f->font());
    insp->editValue(QStringLiteral("Alignment"), QStringLiteral("taCenter"));
    QCOMPARE(insp->itemOf(QStringLiteral("Alignment"))->text(1), QStringLiteral("居中"));

    TDesignElement *empty = el(*f, BandKind::Detail, "lblEmpty");
    const QImage band = empty->parentWidget()->grab().toImage();
    int ink = 0;
    const QRect box = empty->geometry().adjusted(2, 2, -2, -2);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ink += qGray(band.pixel(x, y)) < 100 ? 1 : 0;
    QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
}

void TestDesigner::inspectorEditsAndRenames()
{
    auto f = open(sampleReport());
    TPropertyInspector *insp = f->inspector();
    TDesignElement *a = el(*f, BandKind::Detail, "lblA");
    click(a);
    insp->editValue(QStringLiteral("Transparent"), QStringLiteral("False"));
    QVERIFY(!model(*f, BandKind::Detail, "lblA")->transparent);
    QCOMPARE(insp->valueText(QStringLiteral("Transparent")), QStringLiteral("False"));
    insp->editValue(QStringLiteral("Color"), QStringLiteral("海军蓝=clNavy"));
    QCOMPARE(model(*f, BandKind::Detail, "lblA")->color, cl::Navy);
    QCOMPARE(insp->valueText(QStringLiteral("Color")), QStringLiteral("海军蓝"));
    insp->editValue(QStringLiteral("Font.Style.fsBold"), QStringLiteral("True"));
    QVERIFY(model(*f, BandKind::Detail, "lblA")->font.bold);
    insp->editValue(QStringLiteral("Left"), QStringLiteral("40"));
    QCOMPARE(a->x(), 40);

    // Refused values change nothing and say why.
    const Report before = f->report();
    insp->editValue(QStringLiteral("Width"), QStringLiteral("0"));
    insp->editValue(QStringLiteral("Font.Size"), QStringLiteral("abc"));
    insp->editValue(QStringLiteral("Color"), QStringLiteral("浅红"));
    insp->editValue(QStringLiteral("Name"), QStringLiteral("lblb")); // taken (any case)
    insp->editValue(QStringLiteral("Name"), QStringLiteral("1abc"));
    QVERIFY(f->report() == before);
    QCOMPARE(m_rec.messages.size(), 5);

    // Values edited in place: a pick list, a colour list, a typed number.
    auto editor = [&](const char *path) -> QWidget * {
        insp->setCurrentItem(insp->itemOf(QLatin1String(path)), 1);
        return insp->findChild<QComboBox *>() ? static_cast<QWidget *>(insp->findChild<QComboBox *>())
                                             : static_cast<QWidget *>(insp->findChild<QLineEdit *>());
    };
    auto *boolBox = qobject_cast<QComboBox *>(editor("AutoSize"));
    QVERIFY(boolBox && !boolBox->isEditable());
    QCOMPARE(boolBox->currentText(), QStringLiteral("True"));
    boolBox->setCurrentIndex(0);
    emit boolBox->activated(0);
    QTRY_VERIFY(!model(*f, BandKind::Detail, "lblA")->autoSize);
    auto *colourBox = qobject_cast<QComboBox *>(editor("Font.Color"));
    QVERIFY(colourBox && colourBox->isEditable());
    QCOMPARE(colourBox->currentText(), QStringLiteral("黑色"));
    QCOMPARE(colourBox->currentData().toString(), QStringLiteral("黑色=clBlack"));
    colourBox->setCurrentIndex(colourBox->findText(QStringLiteral("红色")));
    emit colourBox->activated(colourBox->currentIndex());
    QTRY_COMPARE(model(*f, BandKind::Detail, "lblA")->font.color, cl::Red);
    auto *line = qobject_cast<QLineEdit *>(editor("Top"));
    QVERIFY(line);
    line->setText(QStringLiteral("12"));
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_COMPARE(model(*f, BandKind::Detail, "lblA")->top, 12);
    insp->setCurrentItem(nullptr);

    // A rename keeps the widget, the selection and the inspector on the element.
    insp->editValue(QStringLiteral("Name"), QStringLiteral("lblAmount"));
    QVERIFY(model(*f, BandKind::Detail, QStringLiteral("lblAmount")));
    QVERIFY(el(*f, BandKind::Detail, "lblAmount") == a);
    QVERIFY(f->tmphook->isSelected(a));
    QCOMPARE(insp->target().element, QStringLiteral("lblAmount"));
    QCOMPARE(insp->valueText(QStringLiteral("Name")), QStringLiteral("lblAmount"));
    f->undo();
    QVERIFY(model(*f, BandKind::Detail, QStringLiteral("lblA")));

    // Bands come and go through the report's "包含区".
    click(f->reportView(), QPoint(1, 1));
    insp->editValue(QStringLiteral("Bands.HasPageHeader"), QStringLiteral("True"));
    QVERIFY(f->report().hasBand(BandKind::PageHeader));
    QVERIFY(f->bandView(BandKind::PageHeader));
    QCOMPARE(f->reportView()->bands().first()->kind(), BandKind::PageHeader);
    insp->editValue(QStringLiteral("Bands.hasDetail"), QStringLiteral("False"));
    QVERIFY(!f->report().hasBand(BandKind::Detail));
    QVERIFY(!f->bandView(BandKind::Detail));
    f->undo();
    QCOMPARE(f->report().band(BandKind::Detail)->elements.size(), 4);

    // A MultiText's lines are edited in a box of their own.
    click(f->bandView(BandKind::Summary), QPoint(5, 5));
    const QString memo = f->addFromToolbox(ElementKind::MultiText);
    click(el(*f, BandKind::Summary, memo.toLatin1().constData()));
    QCOMPARE(insp->captionOf(QStringLiteral("Lines")), QStringLiteral("文本"));
    insp->editValue(QStringLiteral("Lines"), QStringLiteral("第一行\r\n第二行\n"));
    QCOMPARE(model(*f, BandKind::Summary, memo)->lines, QStringList({"第一行", "第二行"}));
}

// Every property the inspector offers, set to a value other than its own, is
// written to the design file and read back the same.
void TestDesigner::everyInspectorPropertyIsSavedAndReadBack()
{
    auto f = open(sampleReport());
    // One element of every kind on the summary band.
    click(f->bandView(BandKind::Summary), QPoint(30, 12));
    QList<DesignTarget> targets = {DesignTarget::report(), DesignTarget::ofBand(BandKind::Summary)};
    for (ElementKind k : {ElementKind::StaticText, ElementKind::DynamicText, ElementKind::Shape, ElementKind::Picture,
                          ElementKind::Grid, ElementKind::FrameLine, ElementKind::MultiText}) {
        f->currentControl = f->bandView(BandKind::Summary);
        targets << DesignTarget::ofElement(BandKind::Summary, f->addFromToolbox(k));
    }
    int n = 0;
    for (DesignTarget &t : targets) {
        for (const DesignProperty &p : designProperties(f->report(), t)) {
            QString v;
            switch (p.type) {
            case DesignProperty::Group: continue;
            case DesignProperty::Bool:
                if (p.path.startsWith(QLatin1String("Bands.")))
                    continue; // bands: below
                v = p.value == QLatin1String("True") ? "False" : "True";
                break;
            case DesignProperty::Int: v = QString::number(p.value.toInt() + 3 + n % 5); break;
            case DesignProperty::Color: v = QStringLiteral("clFuchsia"); break;
            case DesignProperty::Enum: {
                const QStringList pick = propertyPickList(f->report(), t, p.path);
                v = pick.last() == p.value ? pick.first() : pick.last();
                break;
            }
            case DesignProperty::FontName: v = QStringLiteral("黑体"); break;
            case DesignProperty::FieldName: v = QStringLiteral("Pmodel"); break;
            case DesignProperty::Lines: v = QStringLiteral("一\n二 三"); break;
            case DesignProperty::Text:
                v = p.name == QLatin1String("Name") ? QStringLiteral("el_%1").arg(++n) : QStringLiteral("内容 %1").arg(n);
                break;
            }
            QString error;
            Report r = f->report();
            QVERIFY2(setDesignProperty(r, t, p.path, v, &error), qPrintable(p.path + QLatin1Char(':') + error));
            f->document().apply(QStringLiteral("x"), [&](Report &x) { x = r; });
        }
    }
    DesignTarget rep = DesignTarget::report();
    Report r = f->report();
    QString error;
    QVERIFY(setDesignProperty(r, rep, QStringLiteral("Bands.HasPageHeader"), QStringLiteral("True"), &error));
    QVERIFY(setDesignProperty(r, rep, QStringLiteral("Bands.HasTitle"), QStringLiteral("False"), &error));
    f->document().apply(QStringLiteral("x"), [&](Report &x) { x = r; });

    const QString path = m_dir.filePath(QStringLiteral("every.xml"));
    m_session->CurrentXmlFile = path;
    QVERIFY(f->SaveDesignFile().ok());
    Report back;
    DesignLoadInfo info;
    QVERIFY2(readDesignFile(path, &back, &info, &error), qPrintable(error));
    QVERIFY(info.warnings.isEmpty());
    targets << DesignTarget::ofBand(BandKind::PageHeader);
    for (const DesignTarget &t : targets) {
        const QList<DesignProperty> saved = designProperties(f->report(), t);
        const QList<DesignProperty> read = designProperties(back, t);
        QCOMPARE(read.size(), saved.size());
        for (int i = 0; i < saved.size(); ++i) {
            QCOMPARE(read.at(i).path, saved.at(i).path);
            QVERIFY2(read.at(i).value == saved.at(i).value,
                     qPrintable(t.element + QLatin1Char(' ') + saved.at(i).path + QLatin1Char(':') + saved.at(i).value
                                + QStringLiteral(" / ") + read.at(i).value));
        }
    }
    QVERIFY(!back.hasBand(BandKind::Title));
}

void TestDesigner::savingAskesForAFileAndWritesXml()
{
    auto f = open(sampleReport());
    QVERIFY(f->CurrentXmlFile().isEmpty());
    click(el(*f, BandKind::Detail, "lblA"));
    QTest::keyClick(f->holder(), Qt::Key_Right, Qt::ControlModifier);
    QVERIFY(f->isModified());

    // A cancelled file dialog: nothing.
    m_rec.fileToChoose.clear();
    f->saveButton()->click();
    QVERIFY(f->CurrentXmlFile().isEmpty());
    QVERIFY(m_rec.questions.isEmpty());

    // "invoice.XML" chosen: "确定要保存吗？", then invoice.xml in that folder.
    QDir dir(m_dir.filePath(QStringLiteral("save")));
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    m_rec.fileToChoose = dir.filePath(QStringLiteral("invoice.XML"));
    m_rec.answers = {QMessageBox::Cancel};
    f->saveButton()->click();
    QCOMPARE(m_rec.questions, QStringList({QStringLiteral("提示:确定要保存吗？")}));
    QCOMPARE(f->CurrentXmlFile(), dir.filePath(QStringLiteral("invoice.xml")));
    QVERIFY(dir.entryList(QDir::Files).isEmpty()); // answered Cancel
    m_rec.answers = {QMessageBox::Ok};
    f->saveButton()->click();
    QCOMPARE(dir.entryList(QDir::Files), QStringList({QStringLiteral("invoice.xml")}));
    QCOMPARE(m_rec.messages.last(), qMakePair(int(VELREPORT_INFO), QStringLiteral("保存成功")));
    QVERIFY(!f->isModified());
    // The question's own box: Enter chooses "确定".
    click(el(*f, BandKind::Detail, "lblA"));
    QTest::keyClick(f->holder(), Qt::Key_Right, Qt::ControlModifier);
    QVERIFY(f->isModified());
    DesignerHooks hooks = designerHooks();
    const DesignerHooks recording = hooks;
    hooks.ask = nullptr;
    QString defaultText;
    hooks.runModal = [&](QDialog &d) {
        auto *box = qobject_cast<QMessageBox *>(&d);
        QVERIFY(box);
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        box->show();
        QTest::keyClick(box, Qt::Key_Return);
    };
    setDesignerHooks(hooks);
    f->saveButton()->click();
    setDesignerHooks(recording);
    QCOMPARE(defaultText, QStringLiteral("确定"));
    QVERIFY(!f->isModified());
    Report back;
    QString error;
    QVERIFY(readDesignFile(dir.filePath(QStringLiteral("invoice.xml")), &back, nullptr, &error));
    QCOMPARE(back.band(BandKind::Detail)->find(QStringLiteral("lblA"))->left, 12);

    // The about box and the preview.
    f->aboutButton()->click();
    QCOMPARE(m_rec.dialogsShown, QStringList({QStringLiteral("About")}));
    HostHooks host = hostHooks();
    int previewPages = 0;
    host.previewShown = [&](TPreviewFrm &p) {
        previewPages = p.pageCount();
        p.reject();
    };
    setHostHooks(host);
    f->previewButton()->click();
    QCOMPARE(previewPages, 1);
}

void TestDesigner::loadingStartsAfreshAndPictureDoubleClick()
{
    const QString file = m_dir.filePath(QStringLiteral("load.xml"));
    QString error;
    QVERIFY(writeDesignFile(file, sampleReport(), &error));
    auto f = open(Report::defaultReport());
    click(f->bandView(BandKind::Title), QPoint(20, 20));
    f->toolButton(ElementKind::Shape)->click();
    QVERIFY(f->LoadDesignFile(file).ok());
    QCOMPARE(f->CurrentXmlFile(), file);
    QVERIFY(f->currentControl == f->reportView());
    QCOMPARE(f->tmphook->ControlCount(), 0);
    QCOMPARE(f->LastPoint, QPoint(0, 0));
    QCOMPARE(f->undoStack()->count(), 0);
    QVERIFY(el(*f, BandKind::Detail, "lblC"));
    QCOMPARE(f->paperBox()->currentText(), QStringLiteral("A4"));

    // A missing file keeps the report.
    QVERIFY(!f->LoadDesignFile(m_dir.filePath(QStringLiteral("none.xml"))).ok());
    QVERIFY(el(*f, BandKind::Detail, "lblC"));

    // Double-click on a picture: a picture file loads (and the element takes its
    // size when it sizes itself); a file that is no picture changes nothing.
    TDesignElement *img = el(*f, BandKind::Title, "imgLogo");
    const QString pic = m_dir.filePath(QStringLiteral("logo.png"));
    rt::writeFile(pic, png(40, 25));
    const QString junk = m_dir.filePath(QStringLiteral("junk.png"));
    rt::writeFile(junk, QByteArray("not a picture"));
    m_rec.fileToChoose = junk;
    const Report before = f->report();
    mouse(img, QEvent::MouseButtonDblClick, img->mapToGlobal(QPoint(3, 3)), Qt::LeftButton);
    QVERIFY(f->report() == before);
    QVERIFY(m_rec.messages.isEmpty());
    click(img);
    f->inspector()->editValue(QStringLiteral("AutoSize"), QStringLiteral("True"));
    m_rec.fileToChoose = pic;
    mouse(img, QEvent::MouseButtonDblClick, img->mapToGlobal(QPoint(3, 3)), Qt::LeftButton);
    const Element *e = model(*f, BandKind::Title, "imgLogo");
    QCOMPARE(e->picture, png(40, 25));
    QCOMPARE(QSize(e->width, e->height), QSize(40, 25));
    QCOMPARE(img->size(), QSize(40, 25));
    // Double-click on other elements: no dialog.
    m_rec.fileToChoose.clear();
    mouse(el(*f, BandKind::Detail, "lblA"), QEvent::MouseButtonDblClick,
          el(*f, BandKind::Detail, "lblA")->mapToGlobal(QPoint(2, 2)), Qt::LeftButton);
}

void TestDesigner::closingWithChangesAsks()
{
    auto f = open(sampleReport());
    f->close(); // nothing changed: no question
    QVERIFY(!f->isVisible());
    QVERIFY(m_rec.questions.isEmpty());

    f.reset();
    f = open(sampleReport());
    click(el(*f, BandKind::Detail, "lblA"));
    QTest::keyClick(f->holder(), Qt::Key_Down, Qt::ControlModifier);
    m_rec.answers = {QMessageBox::Cancel};
    f->close();
    QVERIFY(f->isVisible()); // stays
    QCOMPARE(m_rec.questions, QStringList({QStringLiteral("请问:报表设计已修改，是否保存？")}));
    // Yes saves under the chosen name and closes.
    m_rec.fileToChoose = m_dir.filePath(QStringLiteral("closing.xml"));
    m_rec.answers = {QMessageBox::Yes};
    QTest::keyClick(f->holder(), Qt::Key_Escape);
    QVERIFY(!f->isVisible());
    QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("closing.xml"))));

    f.reset();
    f = open(sampleReport());
    click(el(*f, BandKind::Detail, "lblA"));
    QTest::keyClick(f->holder(), Qt::Key_Down, Qt::ControlModifier);
    m_rec.answers = {QMessageBox::No};
    f->close();
    QVERIFY(!f->isVisible());
}

void TestDesigner::entryPoints()
{
    QVERIFY(designerAvailable());
    const QString file = m_dir.filePath(QStringLiteral("entry.xml"));
    QString error;
    QVERIFY(writeDesignFile(file, sampleReport(), &error));
    DesignerHooks hooks = designerHooks();
    QString shownFile;
    int shownElements = 0;
    hooks.shown = [&](TDesignForm &form) {
        shownFile = form.CurrentXmlFile();
        shownElements = int(form.report().band(BandKind::Detail)->elements.size());
        form.reject();
    };
    setDesignerHooks(hooks);

    // The C export and the C++ entry open the file in the designer.
    const QString u = file;
    QCOMPARE(DesignReport(reinterpret_cast<const char16_t *>(u.utf16())), int(VELREPORT_OK));
    QCOMPARE(shownFile, file);
    QCOMPARE(shownElements, 4);
    shownFile.clear();
    QVERIFY(designReportFile(file).ok());
    QCOMPARE(shownFile, file);

    // A file that does not exist yet: the default report, saved under that name.
    const QString fresh = m_dir.filePath(QStringLiteral("fresh.xml"));
    QVERIFY(designReportFile(fresh).ok());
    QCOMPARE(shownFile, fresh);
    QCOMPARE(shownElements, 0);
    // An unreadable one: an error told to the user, no window.
    const QString broken = m_dir.filePath(QStringLiteral("broken.xml"));
    rt::writeFile(broken, "<Root><PageSet>");
    shownFile.clear();
    m_rec.messages.clear();
    QCOMPARE(designReportFile(broken).code, int(VELREPORT_ERR_DESIGN_INVALID));
    QVERIFY(shownFile.isEmpty());
    QCOMPARE(m_rec.messages.size(), 1);
    QCOMPARE(m_rec.messages.first().first, int(VELREPORT_ERROR));
    QVERIFY2(m_rec.messages.first().second.contains(QStringLiteral("broken.xml")),
             qPrintable(m_rec.messages.first().second));

    // The tool for template authors: its usage, and a file it cannot read.
    rt::ToolRun run = rt::run(QStringLiteral(VELREPORT_DESIGN_TOOL), {});
    QCOMPARE(run.exitCode, int(VELREPORT_ERR_ARGUMENT));
    QVERIFY(run.err.contains(QStringLiteral("usage: velreport-design FILE.xml")));
    run = rt::run(QStringLiteral(VELREPORT_DESIGN_TOOL), {broken});
    QCOMPARE(run.exitCode, int(VELREPORT_ERR_DESIGN_INVALID));
    QVERIFY2(run.err.contains(QStringLiteral("broken.xml")), qPrintable(run.err));
}

// A two-band design made in the window (toolbox, inspector, page setup), saved and
// printed by velreport-render gives the same PDF text as the same design built in
// code.
void TestDesigner::designedReportPrintsLikeTheSameBuiltInCode()
{
    if (!rt::haveTool(QStringLiteral("pdftotext")))
        QSKIP("poppler-utils is not installed");
    auto f = open(Report::defaultReport());
    TPropertyInspector *insp = f->inspector();
    // Two bands: title and detail.
    click(f->reportView(), QPoint(1, 1));
    for (const char *b : {"Bands.HasColumnHeader", "Bands.HasSummary", "Bands.HasPageFooter"})
        insp->editValue(QLatin1String(b), QStringLiteral("False"));
    QCOMPARE(f->report().bands.size(), 2);
    f->paperBox()->setCurrentText(QStringLiteral("B5"));

    click(f->bandView(BandKind::Title), QPoint(250, 8));
    f->toolButton(ElementKind::StaticText)->click();
    click(el(*f, BandKind::Title, f->report().band(BandKind::Title)->elements.last().name.toLatin1().constData()));
    insp->editValue(QStringLiteral("Name"), QStringLiteral("lbltitle"));
    insp->editValue(QStringLiteral("Caption"), QStringLiteral("销售单 发货清单"));
    insp->editValue(QStringLiteral("Font.Size"), QStringLiteral("14"));

    click(f->bandView(BandKind::Detail), QPoint(5, 5));
    f->toolButton(ElementKind::DynamicText)->click();
    f->toolButton(ElementKind::DynamicText)->click();
    const QList<Element> &d = f->report().band(BandKind::Detail)->elements;
    const QString first = d.at(0).name, second = d.at(1).name;
    click(el(*f, BandKind::Detail, first.toLatin1().constData()));
    insp->editValue(QStringLiteral("Name"), QStringLiteral("dbtModel"));
    insp->editValue(QStringLiteral("DataField"), QStringLiteral("Pmodel"));
    click(el(*f, BandKind::Detail, second.toLatin1().constData()));
    insp->editValue(QStringLiteral("Name"), QStringLiteral("dbtQty"));
    insp->editValue(QStringLiteral("DataField"), QStringLiteral("Pquantity"));
    insp->editValue(QStringLiteral("Left"), QStringLiteral("200"));

    m_rec.fileToChoose = m_dir.filePath(QStringLiteral("designed.XML"));
    f->saveButton()->click();
    const QString designed = m_dir.filePath(QStringLiteral("designed.xml"));
    QVERIFY(QFileInfo::exists(designed));

    // The same built in code.
    Report r = Report::defaultReport();
    r.removeBand(BandKind::ColumnHeader);
    r.removeBand(BandKind::Summary);
    r.removeBand(BandKind::PageFooter);
    r.page.pageHeight = 257;
    r.page.pageWidth = 182;
    Element title = Element::label(QStringLiteral("lbltitle"), QStringLiteral("销售单 发货清单"), 250, 8, 100, 18);
    title.font.size = 14;
    r.band(BandKind::Title)->add(title);
    r.band(BandKind::Detail)->add(Element::dbText(QStringLiteral("dbtModel"), QStringLiteral("Pmodel"), 10, 0));
    r.band(BandKind::Detail)->add(Element::dbText(QStringLiteral("dbtQty"), QStringLiteral("Pquantity"), 200, 0));
    QVERIFY(f->report() == r);
    const QString coded = m_dir.filePath(QStringLiteral("coded.xml"));
    QString error;
    QVERIFY(writeDesignFile(coded, r, &error));

    const QString content = m_dir.filePath(QStringLiteral("content.xml"));
    rt::writeFile(content, rt::listContent(40));
    QStringList texts;
    for (const QString &design : {designed, coded}) {
        const QString pdf = design + QStringLiteral(".pdf");
        const rt::ToolRun run = rt::render({design, content, QStringLiteral("Pmodel;Pquantity"), pdf});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        texts << rt::pdfText(pdf);
    }
    QVERIFY(texts.first().contains(QStringLiteral("销售单 发货清单")));
    QVERIFY(texts.first().contains(QStringLiteral("型号0039")));
    QCOMPARE(texts.first(), texts.last());
}

// With ZELKO_SHOT_DIR set (under Xvfb): the designer with a two-band report and a
// selected element, as the screen shows it.
void TestDesigner::screenshot()
{
    const QString dir = qEnvironmentVariable("ZELKO_SHOT_DIR");
    if (dir.isEmpty())
        QSKIP("ZELKO_SHOT_DIR not set");
    Report r = Report::defaultReport();
    r.removeBand(BandKind::ColumnHeader);
    r.removeBand(BandKind::Summary);
    r.removeBand(BandKind::PageFooter);
    Band &title = *r.band(BandKind::Title);
    title.height = 70;
    Element t = Element::label(QStringLiteral("lbltitle"), QStringLiteral("深圳市泽科电子有限公司 销售单"), 200, 10, 320, 24);
    t.font.size = 16;
    t.font.bold = true;
    title.add(t);
    title.add(Element::label(QStringLiteral("lblCustomer"), QStringLiteral("客户：华强电子"), 10, 44, 200, 18));
    Element line = Element::make(ElementKind::FrameLine);
    line.name = QStringLiteral("Line1");
    line.left = 0;
    line.top = 66;
    line.width = 718;
    line.height = 2;
    line.frame.drawTop = true;
    title.add(line);
    Band &detail = *r.band(BandKind::Detail);
    detail.height = 30;
    detail.frame.drawBottom = true;
    detail.add(Element::dbText(QStringLiteral("dbtModel"), QStringLiteral("Pmodel"), 10, 6, 150, 18));
    detail.add(Element::dbText(QStringLiteral("dbtQty"), QStringLiteral("Pquantity"), 200, 6, 80, 18));
    Element shape = Element::shape(QStringLiteral("shpBox"), 560, 4, 140, 22);
    shape.brushColor = cl::SkyBlue;
    detail.add(shape);
    auto f = open(r);
    f->setWindowState(Qt::WindowMaximized);
    click(el(*f, BandKind::Title, "lbltitle"), QPoint(20, 5));
    QTest::qWait(600);
    QScreen *screen = f->screen();
    const QPixmap shot = screen->grabWindow(0);
    QVERIFY(shot.save(QDir(dir).filePath(QStringLiteral("designer.png"))));
}

QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
