#pragma once
// TMyedit: a borderless single-line edit that draws its own flat frame, takes a
// light colour while focused or hovered, and can accept non-negative decimal
// numbers only. Used by the finance windows for money fields.
#include <QColor>
#include <QLineEdit>
#include <QValidator>
#include <functional>

// Accepts text made of the digits 0-9 with at most one decimal point. Used so that
// pasted, dropped or input-method text cannot bring letters into a digits-only box.
class TDigitValidator : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

class TMyedit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TMyedit(QWidget *parent = nullptr);

    QColor ColorFocused() const { return m_colorFocused; }
    void SetColorFocused(const QColor &c);
    QColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(const QColor &c);
    QColor ColorFlat() const { return m_colorFlat; }
    void SetColorFlat(const QColor &c);
    bool EditTransparent() const { return m_editTransparent; }
    void SetEditTransparent(bool v);
    bool DisableRightButton() const { return m_disableRightButton; }
    void SetDisableRightButton(bool v) { m_disableRightButton = v; }
    bool AutoEnterDown() const { return m_autoEnterDown; }
    void SetAutoEnterDown(bool v) { m_autoEnterDown = v; }
    bool ShowBorder() const { return m_showBorder; }
    void SetShowBorder(bool v);
    bool MustDigital() const { return m_mustDigital; }
    void SetMustDigital(bool v);

    // The control's own colour (the fill when no frame is painted).
    QColor Color() const { return m_color; }
    void SetColor(const QColor &c);
    // The fill colour in use now.
    QColor CurrentFill() const;
    bool MouseInside() const { return m_mouseIn; }
    bool TakesParentColor() const { return m_parentColor; }

    // Key press of a character, after the digits filter. Clearing Key (to 0) drops
    // the character; changing it types the new character instead.
    std::function<void(QObject *Sender, QChar &Key)> OnPress;
    // Key-down; clearing Key stops the key. Called with Enter for a burst of text
    // when AutoEnterDown is set.
    std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)> OnKeyDown;
    // Leaving the control (after the digits clean-up).
    std::function<void(QObject *Sender)> OnExit;

    // Would a typed character be accepted under MustDigital at the current caret?
    bool DigitKeyAllowed(QChar ch) const;

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void changeEvent(QEvent *e) override;

    void UpdateFrame();
    void FitHeight();

private:
    // The text as it would be with the selection removed (the caret then).
    QString TextWithoutSelection(int *caret = nullptr) const;
    // A digit typed into a box that holds only "0" replaces it.
    bool ReplacesLoneZero(QChar ch) const;
    void TextChangedHandler(const QString &t);
    void TextEditedHandler(const QString &t);

    QColor m_colorFocused{210, 238, 168};
    QColor m_borderColor{170, 223, 91};
    QColor m_colorFlat{Qt::white};
    QColor m_color{Qt::white};
    bool m_editTransparent = false;
    bool m_disableRightButton = false;
    bool m_autoEnterDown = false;
    bool m_showBorder = true;
    bool m_mustDigital = false;
    bool m_parentColor = true;
    QColor m_lastParentColor;
    bool m_mouseIn = false;
    int m_prevLen = 0;
    int m_growth = 0;
    TDigitValidator *m_validator = nullptr;
};
