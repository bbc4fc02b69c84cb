// The flat edit boxes: digits-only typing and pasting, Enter on bursts, leaving,
// colours and frame, caption placement.
#include "controls/vellabeledit.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>

namespace {

// Test window holding the edit under test and a plain line edit; giving that line edit focus is
// how a test makes the edit lose focus.
struct Form {
    QWidget window;
    TMyedit *edit;
    QLineEdit *other;
    Form()
    {
        window.resize(300, 120);
        edit = new TMyedit(&window);
        edit->move(10, 10);
        other = new QLineEdit(&window);
        other->move(10, 60);
        window.show();
        window.activateWindow();
        // The edit gets focus before the window is exposed, so key clicks go to it from the start.
        edit->setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

class TestVelEdit : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void digitKeys_data();
    void digitKeys();
    void replacingSelectedPoint();
    void pasteRefusesLetters_data();
    void pasteRefusesLetters();
    void settingMustDigital_data();
    void settingMustDigital();
    void leavingCompletesNumber_data();
    void leavingCompletesNumber();
    void burstActsAsEnter();
    void onPressSeesFilteredKeys();
    void coloursAndFrame();
    void parentColour();
    void rightButton();
    void labelPlacement_data();
    void labelPlacement();
    void labelFollowsEdit();
};

// Checks the edit's default colours and flags, its width of 121, and a height of font height plus
// 6 that is recomputed when the font changes; also checks that a labelled edit puts its label
// above with spacing 3 and is that label's buddy.
void TestVelEdit::defaults()
{
    TMyedit e;
    QCOMPARE(e.ColorFocused(), QColor(210, 238, 168));
    QCOMPARE(e.BorderColor(), QColor(170, 223, 91));
    QCOMPARE(e.ColorFlat(), QColor(Qt::white));
    QVERIFY(e.ShowBorder());
    QVERIFY(!e.EditTransparent() && !e.DisableRightButton() && !e.AutoEnterDown() && !e.MustDigital());
    QCOMPARE(e.width(), 121);
    QCOMPARE(e.height(), e.fontMetrics().height() + 6);
    QFont big = e.font();
    big.setPointSize(big.pointSize() + 8);
    e.setFont(big);
    QCOMPARE(e.height(), QFontMetrics(big).height() + 6);
    TVelLabelEdit le;
    QCOMPARE(le.LabelPosition(), lpAbove);
    QCOMPARE(le.LabelSpacing(), 3);
    QVERIFY(le.EditLabel());
    QCOMPARE(le.EditLabel()->buddy(), &le);
}

// Each row gives the starting text, the caret position, the keys typed there and the text
// expected; a '\b' stands for Backspace.
void TestVelEdit::digitKeys_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero into empty") << "" << 0 << "0" << "0";
    QTest::newRow("second zero refused") << "" << 0 << "00" << "0";
    QTest::newRow("point first refused") << "" << 0 << "." << "";
    QTest::newRow("point after digits") << "" << 0 << "12." << "12.";
    QTest::newRow("second point refused") << "" << 0 << "1.2.3" << "1.23";
    QTest::newRow("letters refused") << "" << 0 << "a1b2" << "12";
    QTest::newRow("minus refused") << "" << 0 << "-5" << "5";
    // A zero typed in front of "5" would make a leading zero, so it is dropped.
    QTest::newRow("zero in front refused") << "5" << 0 << "0" << "5";
    QTest::newRow("zero after point ok") << "0." << 2 << "0" << "0.0";
    QTest::newRow("backspace passes") << "12" << 2 << "\b" << "1";
    QTest::newRow("amount typed") << "" << 0 << "5000" << "5000";
    // Worked through: with "0" and the caret after it, typing 5000 replaces the lone zero instead
    // of giving "05000"; a point, as in the next rows, keeps it and gives "0.5".
    QTest::newRow("lone zero gives way") << "0" << 1 << "5000" << "5000";
    QTest::newRow("lone zero, caret before") << "0" << 0 << "5" << "5";
    QTest::newRow("zero point stays") << "0" << 1 << ".5" << "0.5";
}

void TestVelEdit::digitKeys()
{
    QFETCH(QString, start);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Form f;
    f.edit->SetMustDigital(true);
    f.edit->setText(start);
    f.edit->setCursorPosition(caret);
    for (QChar ch : typed) {
        // keyClicks sends each character as text, so Backspace has to be sent as a real key
        // instead.
        if (ch == u'\b')
            QTest::keyClick(f.edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(f.edit, QString(ch));
    }
    QCOMPARE(f.edit->text(), expected);
}

// Typing "." over the selected point of "1.5" is accepted, because the result still holds only one
// point.
void TestVelEdit::replacingSelectedPoint()
{
    Form f;
    f.edit->SetMustDigital(true);
    f.edit->setText("1.5");
    f.edit->setSelection(1, 1);
    QTest::keyClicks(f.edit, ".");
    QCOMPARE(f.edit->text(), QStringLiteral("1.5"));
    f.edit->setSelection(0, 1);
    QTest::keyClicks(f.edit, "0"); // a leading zero is fine where the text left is ".5"
    QCOMPARE(f.edit->text(), QStringLiteral("1.5"));
}

// A paste goes in whole or not at all: "12ab" adds nothing, and "1,000" is refused because of its
// comma.
void TestVelEdit::pasteRefusesLetters_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("letters") << "12" << "ab" << "12";
    QTest::newRow("mixed") << "" << "12ab" << "";
    QTest::newRow("number") << "" << "3.45" << "3.45";
    QTest::newRow("second point") << "1.2" << ".5" << "1.2";
    QTest::newRow("thousands separator") << "" << "1,000" << "";
}

void TestVelEdit::pasteRefusesLetters()
{
    QFETCH(QString, start);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    Form f;
    f.edit->SetMustDigital(true);
    f.edit->setText(start);
    QApplication::clipboard()->setText(pasted);
    f.edit->paste();
    QCOMPARE(f.edit->text(), expected);
    // the keyboard way too
    f.edit->setText(start);
    // Ctrl+V follows the same rule as paste().
    QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.edit->text(), expected);
    // without the digits rule everything goes in
    f.edit->SetMustDigital(false);
    f.edit->setText(start);
    f.edit->paste();
    // setText leaves the caret at the end, so an unfiltered paste appends and gives start +
    // pasted.
    QCOMPARE(f.edit->text(), start + pasted);
}

void TestVelEdit::settingMustDigital_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("letters cleared") << "abc" << "";
    QTest::newRow("number kept") << "3.5" << "3.5";
    QTest::newRow("empty stays") << "" << "";
}

// Switching the digits rule on clears a text that is not a number and keeps one that is; later
// setText calls are not filtered.
void TestVelEdit::settingMustDigital()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    TMyedit e;
    e.setText(text);
    e.SetMustDigital(true);
    QCOMPARE(e.text(), expected);
    // a text set by the program is not checked
    e.setText("x1");
    QCOMPARE(e.text(), QStringLiteral("x1"));
}

void TestVelEdit::leavingCompletesNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trailing point") << "12." << "12.0";
    QTest::newRow("empty stays blank") << "" << "";
    QTest::newRow("whole") << "7" << "7";
}

// When focus leaves, a trailing point is completed ("12." becomes "12.0") before OnExit runs, so
// the handler already sees the completed text; an empty edit stays empty.
void TestVelEdit::leavingCompletesNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Form f;
    f.edit->SetMustDigital(true);
    QString atExit;
    f.edit->OnExit = [&](QObject *sender) {
        QCOMPARE(sender, static_cast<QObject *>(f.edit));
        atExit = f.edit->text();
    };
    QTest::keyClicks(f.edit, typed);
    f.other->setFocus();
    // The focus change is processed through the event loop, so the test waits for it instead of
    // checking at once.
    QTRY_VERIFY(f.other->hasFocus());
    QCOMPARE(f.edit->text(), expected);
    QCOMPARE(atExit, expected);
}

// With AutoEnterDown, an insertion of more than three characters at once is passed to OnKeyDown as
// a Return; keys typed one at a time and text set with setText are not.
void TestVelEdit::burstActsAsEnter()
{
    Form f;
    f.edit->SetAutoEnterDown(true);
    int enters = 0;
    f.edit->OnKeyDown = [&](QObject *, int &k, Qt::KeyboardModifiers) {
        if (k == Qt::Key_Return)
            ++enters;
    };
    QTest::keyClicks(f.edit, "12345");
    QCOMPARE(enters, 0); // typed one by one
    f.edit->clear();
    enters = 0;
    QApplication::clipboard()->setText("ABCDE");
    f.edit->paste();
    QCOMPARE(enters, 1);
    // a text set by the program is no Enter
    f.edit->setText("a much longer text");
    QCOMPARE(enters, 1);
    f.edit->clear();
    f.edit->insert("WXYZ1");
    QCOMPARE(enters, 2);
    // more than three characters at once make a burst, three do not
    f.edit->clear();
    f.edit->insert("WXY");
    QCOMPARE(enters, 2);
    f.edit->insert("Z123");
    // Worked through: paste "ABCDE" gives 1, insert "WXYZ1" gives 2, "WXY" (three characters)
    // stays at 2, "Z123" (four characters) gives 3, and once the flag is off the paste leaves it
    // at 3.
    QCOMPARE(enters, 3);
    f.edit->SetAutoEnterDown(false);
    f.edit->clear();
    f.edit->paste();
    QCOMPARE(enters, 3);
}

// OnPress sees only the keys that pass the digits filter and can change or cancel them: 'a' never
// reaches it, '9' is reported but cleared so nothing is inserted, and '5' is swapped for '6',
// giving "1.6".
void TestVelEdit::onPressSeesFilteredKeys()
{
    Form f;
    f.edit->SetMustDigital(true);
    QString seen;
    f.edit->OnPress = [&](QObject *, QChar &k) {
        seen += k;
        if (k == u'9')
            k = QChar();
        else if (k == u'5')
            k = u'6';
    };
    QTest::keyClicks(f.edit, "1a9.5");
    QCOMPARE(seen, QStringLiteral("19.5"));
    QCOMPARE(f.edit->text(), QStringLiteral("1.6"));
    // without the digits rule every key reaches it
    f.edit->SetMustDigital(false);
    seen.clear();
    QTest::keyClicks(f.edit, "x");
    QTest::keyClick(f.edit, Qt::Key_Return);
    // Without the digits rule even Return reaches OnPress, as '\r'.
    QCOMPARE(seen, QStringLiteral("x\r"));
}

// The fill follows focus: ColorFocused while focused and ColorFlat otherwise; the frame is one
// pixel wide, so column 0 shows the border colour and column 1 shows the fill.
void TestVelEdit::coloursAndFrame()
{
    Form f;
    QTRY_VERIFY(f.edit->hasFocus());
    QCOMPARE(f.edit->CurrentFill(), f.edit->ColorFocused());
    f.other->setFocus();
    QTRY_VERIFY(!f.edit->hasFocus());
    QCOMPARE(f.edit->CurrentFill(), f.edit->ColorFlat());
    QImage img = f.edit->grab().toImage();
    QCOMPARE(QColor(img.pixel(0, img.height() / 2)), f.edit->BorderColor());
    QCOMPARE(QColor(img.pixel(1, img.height() / 2)), f.edit->ColorFlat());
    QCOMPARE(QColor(img.pixel(img.width() / 2, 2)), f.edit->ColorFlat());
    f.edit->SetBorderColor(Qt::red);
    img = f.edit->grab().toImage();
    QCOMPARE(QColor(img.pixel(0, 0)), QColor(Qt::red));
    f.edit->SetShowBorder(false);
    img = f.edit->grab().toImage();
    // With the border turned off, the corner pixel no longer shows the border colour.
    QVERIFY(QColor(img.pixel(0, 0)) != QColor(Qt::red));
    // the mouse over the control lights it as focus does
    f.edit->SetShowBorder(true);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), f.edit->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(f.edit, &enter);
    QVERIFY(f.edit->MouseInside());
    QCOMPARE(f.edit->CurrentFill(), f.edit->ColorFocused());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.edit, &leave);
    // The mouse has left and the edit lacks focus, which is still with the other line edit, so the
    // fill goes back to ColorFlat.
    QCOMPARE(f.edit->CurrentFill(), f.edit->ColorFlat());
}

// While TakesParentColor holds, ColorFlat tracks the parent's background role; setting a colour
// explicitly turns that off, and later palette changes no longer reach it.
void TestVelEdit::parentColour()
{
    QWidget parent;
    auto *e = new TMyedit(&parent);
    QVERIFY(e->TakesParentColor());
    QCOMPARE(e->ColorFlat(), QColor(Qt::white));
    QPalette pal = parent.palette();
    pal.setColor(parent.backgroundRole(), QColor(200, 10, 10));
    parent.setPalette(pal);
    QCOMPARE(e->ColorFlat(), QColor(200, 10, 10));
    e->SetColorFlat(Qt::yellow);
    QVERIFY(!e->TakesParentColor());
    pal.setColor(parent.backgroundRole(), QColor(10, 200, 10));
    parent.setPalette(pal);
    QCOMPARE(e->ColorFlat(), QColor(Qt::yellow));
}

void TestVelEdit::rightButton()
{
    Form f;
    f.edit->SetDisableRightButton(true);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), f.edit->mapToGlobal(QPoint(5, 5)));
    // The event is marked ignored before sending, so isAccepted afterwards shows that the edit
    // itself accepted it.
    menu.ignore();
    QApplication::sendEvent(f.edit, &menu);
    QVERIFY(menu.isAccepted());
    QVERIFY(QApplication::activePopupWidget() == nullptr);
}

void TestVelEdit::labelPlacement_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<QString>("expected"); // in terms of L, T, W, H, w, h, s
    // Each expected value is an "x,y" pair of keys into the values map below; the mirrored row
    // shows that right to left turns a left alignment into a right one.
    QTest::newRow("above, left") << int(lpAbove) << int(Qt::AlignLeft) << false << "L,T-h-s";
    QTest::newRow("above, right") << int(lpAbove) << int(Qt::AlignRight) << false << "L+W-w,T-h-s";
    QTest::newRow("above, centre") << int(lpAbove) << int(Qt::AlignHCenter) << false << "L+(W-w)/2,T-h-s";
    QTest::newRow("above, left, mirrored") << int(lpAbove) << int(Qt::AlignLeft) << true << "L+W-w,T-h-s";
    QTest::newRow("below") << int(lpBelow) << int(Qt::AlignLeft) << false << "L,T+H+s";
    QTest::newRow("left") << int(lpLeft) << int(Qt::AlignLeft) << false << "L-w-s,T+(H-h)/2";
    QTest::newRow("right") << int(lpRight) << int(Qt::AlignLeft) << false << "L+W+s,T+(H-h)/2";
}

void TestVelEdit::labelPlacement()
{
    QFETCH(int, position);
    QFETCH(int, align);
    QFETCH(bool, rtl);
    QFETCH(QString, expected);
    QWidget parent;
    parent.resize(400, 200);
    auto *e = new TVelLabelEdit(&parent);
    e->EditLabel()->setText(QStringLiteral("收款金额"));
    e->setGeometry(150, 80, 121, 21);
    e->setAlignment(Qt::Alignment(align) | Qt::AlignVCenter);
    if (rtl)
        e->setLayoutDirection(Qt::RightToLeft);
    e->SetLabelSpacing(4);
    e->SetLabelPosition(TLabelPosition(position));
    const int L = 150, T = 80, W = 121, H = 21, s = 4;
    const int w = e->EditLabel()->width(), h = e->EditLabel()->height();
    // Halving that rounds down for negative values too: W - w = -5 gives -3, whereas plain -5 / 2
    // would give -2.
    auto half = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    QMap<QString, int> values = {
        {"L", L},
        {"T-h-s", T - h - s},
        {"L+W-w", L + W - w},
        {"L+(W-w)/2", L + half(W - w)},
        {"T+H+s", T + H + s},
        {"L-w-s", L - w - s},
        {"T+(H-h)/2", T + half(H - h)},
        {"L+W+s", L + W + s},
    };
    const QStringList xy = expected.split(u',');
    // The label's position is in its parent's coordinates, and that parent is the edit's parent,
    // not the edit.
    QCOMPARE(e->EditLabel()->pos(), QPoint(values.value(xy[0]), values.value(xy[1])));
    QCOMPARE(e->EditLabel()->parentWidget(), &parent);
}

// The label follows the edit: the same move (20, 40), the same visibility and enabled state, and a
// new parent when the edit is reparented; deleting the edit also deletes the label, which the
// QPointer shows by becoming null.
void TestVelEdit::labelFollowsEdit()
{
    QWidget parent;
    parent.resize(400, 200);
    auto *e = new TVelLabelEdit(&parent);
    e->EditLabel()->setText(QStringLiteral("备注"));
    e->SetLabelPosition(lpLeft);
    e->move(200, 50);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    const QPoint before = e->EditLabel()->pos();
    e->move(220, 90);
    QCOMPARE(e->EditLabel()->pos(), before + QPoint(20, 40));
    QVERIFY(e->EditLabel()->isVisible());
    e->hide();
    QVERIFY(!e->EditLabel()->isVisible());
    e->show();
    QVERIFY(e->EditLabel()->isVisible());
    e->setEnabled(false);
    QVERIFY(!e->EditLabel()->isEnabled());
    QWidget other;
    e->setParent(&other);
    QCOMPARE(e->EditLabel()->parentWidget(), &other);
    QPointer<TBlabel> label = e->EditLabel();
    delete e;
    QVERIFY(label.isNull());
}

QTEST_MAIN(TestVelEdit)
#include "tst_veledit.moc"
