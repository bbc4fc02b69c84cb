#pragma once
// The login window and the login procedure that the main window runs at start
// and again when the operator changes.
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QToolButton;

class TLoginForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLoginForm(QWidget *parent = nullptr);

    QLabel *lblUser;
    QLabel *lblPass;
    QComboBox *Uname_box;
    QLineEdit *Upass_edit;
    QToolButton *imglogin;
    QToolButton *imgreset;
    // HTTP client of the update check.
    QNetworkAccessManager *IdHTTP1;
    static QByteArray httpUserAgent() { return QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"); }

    enum class Outcome {
        LoggedIn,       // the login state belongs to the account just logged in
        KeptCurrent,    // cancelled while someone was logged in: nothing changed
        EndProgram      // the program must end now
    };
    // Shows the window modally and returns its result; tests drive the window instead.
    using Runner = std::function<int(TLoginForm &)>;
    // The login procedure: fills the user list, shows the window, and tests
    // what was typed; three failures end the program.
    Outcome Login(const Runner &show = {});

    // The test behind a confirmed window: the account is checked, a second
    // login of an account in use is refused (the program then ends), and on
    // success the login state, the privileges and the log entry are written.
    bool Canpass();
    // Set when the program has to end (account in use, update started).
    bool EndProgram() const { return m_endProgram; }

    // The update check run by "登录" before the credentials are tested. It
    // returns false when an update has been started and the program must end.
    using UpdateCheck = std::function<bool(TLoginForm &)>;
    static void SetUpdateCheck(UpdateCheck check);
    // Work that follows every successful login inside Canpass (settings that
    // other parts of the program read once per login).
    static void SetAfterLogin(std::function<void()> work);
    // A login is refused while the account's last heartbeat is younger than this (10 s).
    static void SetDuplicateSeconds(int seconds);
    static int DuplicateSeconds();

public slots:
    void imgloginClick();
    void imgresetClick();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_userName;
    QString m_password;     // MD5 text
    bool m_endProgram = false;
};
