#include "controls/veledit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

// ------------------------------------------------------------------ TDigitValidator

QValidator::State TDigitValidator::validate(QString &input, int &) const
{
    int points = 0;
    for (QChar ch : std::as_const(input)) {
        if (ch == u'.') {
            if (++points > 1)
                return Invalid;
        } else if (ch < u'0' || ch > u'9') {
            return Invalid;
        }
    }
    return Acceptable;
}

// ------------------------------------------------------------------ TMyedit

TMyedit::TMyedit(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    // the frame takes 3 pixels on every side; the line edit keeps 2 / 1 itself
    setTextMargins(1, 2, 1, 2);
    resize(121, 19);
    FitHeight();
    if (parentWidget())
        m_lastParentColor = parentWidget()->palette().color(parentWidget()->backgroundRole());
    connect(this, &QLineEdit::textChanged, this, &TMyedit::TextChangedHandler);
    connect(this, &QLineEdit::textEdited, this, &TMyedit::TextEditedHandler);
    UpdateFrame();
}

QSize TMyedit::sizeHint() const
{
    return QSize(121, fontMetrics().height() + 6);
}

void TMyedit::FitHeight()
{
    resize(width(), fontMetrics().height() + 6);
}

void TMyedit::SetColorFocused(const QColor &c)
{
    m_colorFocused = c;
    UpdateFrame();
}

void TMyedit::SetBorderColor(const QColor &c)
{
    m_borderColor = c;
    UpdateFrame();
}

void TMyedit::SetColorFlat(const QColor &c)
{
    m_colorFlat = c;
    m_parentColor = false;
    UpdateFrame();
}

void TMyedit::SetEditTransparent(bool v)
{
    m_editTransparent = v;
    UpdateFrame();
}

void TMyedit::SetShowBorder(bool v)
{
    m_showBorder = v;
    UpdateFrame();
}

void TMyedit::SetColor(const QColor &c)
{
    m_color = c;
    UpdateFrame();
}

void TMyedit::SetMustDigital(bool v)
{
    if (v == m_mustDigital)
        return;
    m_mustDigital = v;
    if (v) {
        bool ok = false;
        text().trimmed().toDouble(&ok);
        if (!ok)
            clear();
        if (!m_validator)
            m_validator = new TDigitValidator(this);
        setValidator(m_validator);
    } else {
        setValidator(nullptr);
    }
}

QColor TMyedit::CurrentFill() const
{
    if (m_editTransparent || !m_showBorder)
        return m_color;
    if (!hasFocus() && !m_mouseIn)
        return m_colorFlat;
    return m_colorFocused;
}

void TMyedit::UpdateFrame()
{
    QPalette pal = palette();
    if (m_editTransparent) {
        pal.setColor(QPalette::Base, Qt::transparent);
        setAutoFillBackground(false);
    } else {
        pal.setColor(QPalette::Base, CurrentFill());
    }
    setPalette(pal);
    update();
}

void TMyedit::paintEvent(QPaintEvent *e)
{
    QLineEdit::paintEvent(e);
    if (m_editTransparent || !m_showBorder)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect r = rect();
    p.setBrush(Qt::NoBrush);
    p.setPen(m_borderColor);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(CurrentFill());
    p.drawRect(r.adjusted(1, 1, -2, -2));
    p.drawRect(r.adjusted(2, 2, -3, -3));
}

QString TMyedit::TextWithoutSelection(int *caret) const
{
    QString t = text();
    int pos = cursorPosition();
    if (hasSelectedText()) {
        const int start = selectionStart();
        const int len = int(selectedText().size());
        t = t.left(start) + t.mid(start + len);
        pos = start;
    }
    if (caret)
        *caret = pos;
    return t;
}

bool TMyedit::ReplacesLoneZero(QChar ch) const
{
    return m_mustDigital && ch >= u'1' && ch <= u'9' && TextWithoutSelection() == QLatin1String("0");
}

bool TMyedit::DigitKeyAllowed(QChar ch) const
{
    if (ch.unicode() == 8)
        return true;
    int pos = 0;
    const QString t = TextWithoutSelection(&pos);
    if (ch == u'.')
        return pos != 0 && !t.contains(u'.');
    if (ch < u'0' || ch > u'9')
        return false;
    if (ch == u'0') {
        if (pos == 0 && !t.isEmpty())
            return false;
        if (t.startsWith(u'0') && !t.contains(u'.'))
            return false;
    }
    return true;
}

void TMyedit::keyPressEvent(QKeyEvent *e)
{
    if (OnKeyDown) {
        int k = e->key();
        OnKeyDown(this, k, e->modifiers());
        if (k == 0) {
            e->accept();
            return;
        }
    }
    const int key = e->key();
    const bool ctrl = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    QChar ch;
    if (key == Qt::Key_Backspace)
        ch = QChar(8);
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        ch = QChar(13);
    else if (key == Qt::Key_Escape)
        ch = QChar(27);
    else if (!ctrl && e->text().size() == 1 && e->text()[0].isPrint())
        ch = e->text()[0];      // never a control character (Delete sends DEL)
    if (ch.isNull()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const bool printable = ch.unicode() >= 32;
    if (m_mustDigital && !DigitKeyAllowed(ch)) {
        // A refused character is dropped; Enter and Escape still do their usual work.
        if (printable)
            e->accept();
        else
            QLineEdit::keyPressEvent(e);
        return;
    }
    if (OnPress) {
        QChar k = ch;
        OnPress(this, k);
        if (k.isNull()) {
            e->accept();
            return;
        }
        if (k != ch) {
            if (k.unicode() >= 32) {
                if (ReplacesLoneZero(k))
                    selectAll();
                if (!m_mustDigital || DigitKeyAllowed(k))
                    insert(QString(k));
                e->accept();
                return;
            }
            if (k.unicode() == 8) {
                backspace();
                e->accept();
                return;
            }
        }
    }
    // A lone "0" (what a box showed before anything was typed) gives way to
    // the first digit: typing 5000 gives 5000, not 05.
    if (ReplacesLoneZero(ch)) {
        selectAll();
        insert(QString(ch));
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TMyedit::TextChangedHandler(const QString &t)
{
    m_growth = int(t.size()) - m_prevLen;
    m_prevLen = int(t.size());
}

void TMyedit::TextEditedHandler(const QString &t)
{
    // textEdited comes only from the user's own typing, pasting or dropping, so a
    // text set by the program never counts as Enter.
    const int growth = (int(t.size()) == m_prevLen) ? m_growth : int(t.size()) - m_prevLen;
    if (m_autoEnterDown && growth > 3 && OnKeyDown) {
        int k = Qt::Key_Return;
        OnKeyDown(this, k, Qt::NoModifier);
    }
}

void TMyedit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    UpdateFrame();
}

void TMyedit::focusOutEvent(QFocusEvent *e)
{
    // A blank box stays blank (so "must be filled in" can still be said);
    // "12." is completed to "12.0".
    if (m_mustDigital) {
        const QString t = text();
        if (t.endsWith(u'.'))
            setText(t + u'0');
    }
    if (OnExit)
        OnExit(this);
    QLineEdit::focusOutEvent(e);
    UpdateFrame();
}

void TMyedit::enterEvent(QEnterEvent *e)
{
    QLineEdit::enterEvent(e);
    if (QApplication::activeWindow()) {
        m_mouseIn = true;
        UpdateFrame();
    }
}

void TMyedit::leaveEvent(QEvent *e)
{
    QLineEdit::leaveEvent(e);
    m_mouseIn = false;
    UpdateFrame();
}

void TMyedit::mousePressEvent(QMouseEvent *e)
{
    if (m_disableRightButton && e->button() == Qt::RightButton) {
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TMyedit::contextMenuEvent(QContextMenuEvent *e)
{
    if (m_disableRightButton) {
        e->accept();
        return;
    }
    QLineEdit::contextMenuEvent(e);
}

void TMyedit::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    switch (e->type()) {
    case QEvent::EnabledChange:
        m_color = isEnabled() ? QApplication::palette().color(QPalette::Base)
                              : QApplication::palette().color(QPalette::Button);
        UpdateFrame();
        break;
    case QEvent::FontChange:
        FitHeight();
        break;
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
        // Our own palette changes come here too: react only when the parent's colour
        // changed since we last looked (a new parent is only recorded).
        if (parentWidget()) {
            const QColor pc = parentWidget()->palette().color(parentWidget()->backgroundRole());
            if (e->type() == QEvent::PaletteChange && pc != m_lastParentColor && m_parentColor
                && pc != m_colorFlat) {
                m_colorFlat = pc;
                m_lastParentColor = pc;
                UpdateFrame();
            }
            m_lastParentColor = pc;
        }
        break;
    default:
        break;
    }
}
