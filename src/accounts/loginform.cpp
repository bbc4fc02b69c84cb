/*
 * Shows a fixed-size, hand-painted login dialog with a user list, a password box and two drawn
 * buttons. Login runs the dialog in a loop. Canpass checks each accepted attempt: it verifies the
 * password hash, refuses an account whose last login is still fresh, loads its rights into the
 * globals and logs the login. Three failed checks, a refused update check or a duplicate login end
 * the program. The update check, the after-login work and the duplicate window are set through
 * static setters and shared by every instance.
 */
#include "loginform.h"

#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/utils.h"
#include "bllaccount.h"
#include "blldataprivilege.h"
#include "bllloginrules.h"
#include "blloperatelog.h"
#include "blluserprivilege.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// Function-local statics hold one update check and one after-login task for all forms; both stay
// empty until set.
TLoginForm::UpdateCheck &updateCheck()
{
    static TLoginForm::UpdateCheck check;
    return check;
}

std::function<void()> &afterLogin()
{
    static std::function<void()> work;
    return work;
}

// The picture of a button: a rounded plate with its caption.
QIcon plateIcon(const QString &caption, const QColor &top, const QColor &bottom)
{
    // The plate is drawn at 96×34, the same icon size pictureButton sets, so it is not scaled.
    QPixmap pm(96, 34);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(130), 1));
    p.setBrush(g);
    // The rectangle is inset by half a pixel, so the 1-pixel border falls on whole pixels and is
    // not clipped at the edges.
    p.drawRoundedRect(QRectF(0.5, 0.5, pm.width() - 1, pm.height() - 1), 8, 8);
    QFont f = p.font();
    f.setPointSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, caption);
    return QIcon(pm);
}

QToolButton *pictureButton(QWidget *parent, const QString &name, const QString &caption, const QColor &top,
                           const QColor &bottom)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(caption);
    b->setAccessibleName(caption);
    b->setIcon(plateIcon(caption, top, bottom));
    b->setIconSize(QSize(96, 34));
    // Auto-raise with a transparent, borderless style leaves only the painted plate visible.
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return b;
}

} // namespace

TLoginForm::TLoginForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("欢迎登录"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The size is fixed because every child is placed at absolute coordinates that match the
    // painted background.
    setFixedSize(672, 320);

    const QString labelStyle = QStringLiteral("color: #1d3557; font-size: 14px; font-weight: bold;");
    lblUser = new QLabel(QStringLiteral("用户名称："), this);
    lblUser->setObjectName(QStringLiteral("Label1"));
    lblUser->setStyleSheet(labelStyle);
    lblUser->setGeometry(330, 128, 90, 26);
    lblPass = new QLabel(QStringLiteral("用户密码："), this);
    lblPass->setObjectName(QStringLiteral("Label2"));
    lblPass->setStyleSheet(labelStyle);
    lblPass->setGeometry(330, 170, 90, 26);

    Uname_box = new QComboBox(this);
    Uname_box->setObjectName(QStringLiteral("Uname_box"));
    Uname_box->setEditable(false);
    Uname_box->setGeometry(420, 128, 190, 26);
    lblUser->setBuddy(Uname_box);

    Upass_edit = new QLineEdit(this);
    Upass_edit->setObjectName(QStringLiteral("Upass_edit"));
    Upass_edit->setEchoMode(QLineEdit::Password);
    Upass_edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    Upass_edit->setGeometry(420, 170, 190, 26);
    lblPass->setBuddy(Upass_edit);

    imglogin = pictureButton(this, QStringLiteral("imglogin"), QStringLiteral("登 录"), QColor(0x3a, 0x86, 0xd8),
                             QColor(0x1d, 0x5a, 0xa6));
    imglogin->setGeometry(400, 225, 100, 38);
    imgreset = pictureButton(this, QStringLiteral("imgreset"), QStringLiteral("重 置"), QColor(0x9a, 0xa7, 0xb5),
                             QColor(0x6b, 0x78, 0x87));
    imgreset->setGeometry(515, 225, 100, 38);

    IdHTTP1 = new QNetworkAccessManager(this);
    IdHTTP1->setObjectName(QStringLiteral("IdHTTP1"));

    setTabOrder(Uname_box, Upass_edit);
    setTabOrder(Upass_edit, imglogin);
    setTabOrder(imglogin, imgreset);

    connect(imglogin, &QToolButton::clicked, this, &TLoginForm::imgloginClick);
    connect(imgreset, &QToolButton::clicked, this, &TLoginForm::imgresetClick);
    // Enter in the password box takes the same path as the login button.
    connect(Upass_edit, &QLineEdit::returnPressed, this, &TLoginForm::imgloginClick);
}

void TLoginForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();

    // Sky-blue ground with soft waves.
    QLinearGradient ground(r.topLeft(), r.bottomRight());
    ground.setColorAt(0, QColor(0xe9, 0xf3, 0xfb));
    ground.setColorAt(1, QColor(0xc4, 0xdc, 0xf2));
    p.fillRect(r, ground);
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        // Each wave starts 22 pixels lower than the one before and is more opaque, with alphas of
        // 28, 46 and 64.
        const qreal y = r.height() - 70 + i * 22;
        wave.moveTo(0, y);
        wave.cubicTo(r.width() * 0.3, y - 40 + i * 8, r.width() * 0.6, y + 40 - i * 6, r.width(), y - 10);
        wave.lineTo(r.width(), r.height());
        wave.lineTo(0, r.height());
        wave.closeSubpath();
        p.fillPath(wave, QColor(0x1d, 0x5a, 0xa6, 28 + i * 18));
    }

    // Left band with the product's name and a chip.
    const QRectF band(0, 0, 300, r.height());
    QLinearGradient bandFill(band.topLeft(), band.bottomLeft());
    bandFill.setColorAt(0, QColor(0x1d, 0x3f, 0x72));
    bandFill.setColorAt(1, QColor(0x2f, 0x6f, 0xb5));
    p.fillRect(band, bandFill);

    const QRectF chip(105, 70, 90, 90);
    p.setPen(QPen(QColor(0xd9, 0xe7, 0xf5), 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i) {
        // There are five pins per side, 16 pixels apart, starting 13 pixels in. Each is 12 pixels
        // long and drawn outward from the chip's edge.
        const qreal off = chip.left() + 13 + i * 16;
        p.drawLine(QPointF(off, chip.top() - 12), QPointF(off, chip.top()));
        p.drawLine(QPointF(off, chip.bottom()), QPointF(off, chip.bottom() + 12));
        const qreal offy = chip.top() + 13 + i * 16;
        p.drawLine(QPointF(chip.left() - 12, offy), QPointF(chip.left(), offy));
        p.drawLine(QPointF(chip.right(), offy), QPointF(chip.right() + 12, offy));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x12, 0x25, 0x45));
    p.drawRoundedRect(chip, 8, 8);
    p.setBrush(QColor(0xf4, 0xa2, 0x61));
    p.drawEllipse(QRectF(chip.left() + 10, chip.top() + 10, 10, 10));

    QFont title = font();
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 190, band.width(), 40), Qt::AlignCenter, QStringLiteral("ZelkoIC"));
    QFont sub = font();
    sub.setPointSize(12);
    p.setFont(sub);
    p.setPen(QColor(0xd9, 0xe7, 0xf5));
    p.drawText(QRectF(0, 232, band.width(), 30), Qt::AlignCenter, QStringLiteral("库存管理"));

    // Heading of the form side.
    QFont heading = font();
    heading.setPointSize(16);
    heading.setBold(true);
    p.setFont(heading);
    p.setPen(QColor(0x1d, 0x3f, 0x72));
    p.drawText(QRectF(330, 50, 300, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("用户登录"));
    p.setPen(QPen(QColor(0x1d, 0x5a, 0xa6, 120), 2));
    p.drawLine(QPointF(330, 95), QPointF(615, 95));
}

void TLoginForm::SetUpdateCheck(UpdateCheck check)
{
    updateCheck() = std::move(check);
}

void TLoginForm::SetAfterLogin(std::function<void()> work)
{
    afterLogin() = std::move(work);
}

void TLoginForm::SetDuplicateSeconds(int seconds)
{
    LoginRules::SetDuplicateSeconds(seconds);
}

int TLoginForm::DuplicateSeconds()
{
    return LoginRules::DuplicateSeconds();
}

void TLoginForm::imgloginClick()
{
    // A disabled button means an update check has already ended the program, so further Enter
    // presses are ignored.
    if (!imglogin->isEnabled())
        return;
    QCoreApplication::processEvents();
    // A check that returns false ends the program. Login reads m_endProgram before it looks at the
    // dialog result.
    if (updateCheck() && !updateCheck()(*this)) {
        m_endProgram = true;
        imglogin->setEnabled(false);
        reject();
        return;
    }
    QCoreApplication::processEvents();
    // What was typed stays in the window until Canpass accepts it, so a failed
    // attempt never changes the login state of the user who is logged in.
    m_userName = Uname_box->currentText();
    // Only the MD5 of the password is kept. The emptiness test below checks the raw text.
    m_password = MD5OfText(Upass_edit->text());
    // An empty name or password keeps the dialog open and is not counted as a failed attempt.
    if (Upass_edit->text().isEmpty() || m_userName.isEmpty()) {
        Upass_edit->setFocus();
        return;
    }
    accept();
}

void TLoginForm::imgresetClick()
{
    // Index -1 leaves no user selected, so a login stops at the empty-name test.
    Uname_box->setCurrentIndex(-1);
    Upass_edit->clear();
}

bool TLoginForm::Canpass()
{
    QCoreApplication::processEvents();
    BLLAccount accounts;
    // An empty result means a wrong name or password, and Login counts it as a failure.
    const std::optional<TmodelAccount> account = accounts.CheckLogin(m_userName, m_password);
    if (!account)
        return false;

    // The heartbeat keeps LastLoginTime fresh while the account is in use;
    // both sides of the test are the database server's clock. Logging in
    // again as the user this program already runs for is no second login.
    if (account->UserID != CurrentUserID) {
        // A second login is assumed when the last login time is younger than DuplicateSeconds by
        // the server clock. For example, with 10 seconds, a time of 12:00:00 blocks logins until
        // 12:00:10. An invalid time on either side lets the login through.
        const QDateTime serverNow = accounts.ServerTime();
        if (account->LastLoginTime.isValid() && serverNow.isValid()
            && serverNow < account->LastLoginTime.addSecs(DuplicateSeconds())) {
            MsgBox::show(MsgBox::Error, QStringLiteral("提示"), QStringLiteral("帐号重复登录"), this);
            // Setting m_endProgram makes Login end the program instead of counting a failed
            // attempt.
            m_endProgram = true;
            return false;
        }
    }

    // Both rights lists are collected first, and then all the globals are written together.
    QStringList rights;
    for (const TmodelUserPrivilege &r : BllUserPrivilege().GetUserPrivilege(account->UserID))
        rights << r.Itemname;
    QStringList codes;
    for (const TmodelDataPrivilege &r : BllDataPrivilege().GetDataPrivilege(account->UserID))
        codes << r.DataCode;

    CurrentUserType = account->UserType;
    CurrentUserID = account->UserID;
    CurrentUserName = account->UserName;
    CurrentUserPwd = account->UserPwd;
    UserRightList = rights;
    DataRightList = codes;

    // The login is logged, and the after-login work runs, only after the new user is in the
    // globals.
    BllOperateLog().AddLog(QStringLiteral("登录"), QString(), QString(), 0, 0);
    if (afterLogin())
        afterLogin()();
    return true;
}

TLoginForm::Outcome TLoginForm::Login(const Runner &show)
{
    // The list is refilled on each call, so accounts added since the last call appear.
    Uname_box->clear();
    Uname_box->addItems(BLLAccount().GetUserNameList());
    if (Uname_box->count() > 0)
        Uname_box->setCurrentIndex(0);
    Upass_edit->clear();
    imglogin->setEnabled(true);

    int failures = 0;
    for (;;) {
        // State is reset each round, so a flag or credentials from an earlier attempt cannot carry
        // into this one.
        m_endProgram = false;
        m_userName.clear();
        m_password.clear();
        Upass_edit->setFocus();
        // A supplied Runner replaces exec(), and its return value is read the same way as exec's.
        const int result = show ? show(*this) : exec();
        if (m_endProgram)
            return Outcome::EndProgram;
        // Closing or cancelling ends the program when nobody is logged in yet; otherwise the
        // current user is kept.
        if (result != QDialog::Accepted)
            return CurrentUserID < 1 ? Outcome::EndProgram : Outcome::KeptCurrent;
        if (Canpass())
            return Outcome::LoggedIn;
        if (m_endProgram)
            return Outcome::EndProgram;
        // The first and second failures warn and reopen the dialog; the third ends the program.
        if (++failures < 3) {
            MsgBox::warn(QStringLiteral("密码错误，请重试"), this);
            continue;
        }
        MsgBox::warn(QStringLiteral("您已经失败3次，程序将终止"), this);
        return Outcome::EndProgram;
    }
}
