#pragma once
// The main window: navigation on the left, the part-number search bar and the
// tabbed work area on the right, the status bar, the tray icon and the three
// timers (clock and reconnect, login heartbeat, reminders).
#include "ui/baseform.h"
#include "accounts/loginform.h"
#include "ui/windows.h"

#include <QHash>
#include <QPointer>
#include <QSplitter>
#include <QSplitterHandle>
#include <functional>
#include <memory>

class QAbstractButton;
class THelpForm;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolButton;
class TChangePwdFrm;
class TCompanyInfoForm;
class TLogForm;
class TLoginHeartbeat;
class Tnoticeform;
class Txiaovelbutton;

// Keeps the program's one database connection working: a look every second
// finds a connection that no longer answers and connects it again. A loss
// that lasts is reported once, and once more only after the connection came
// back and was lost again.
class TConnectionKeeper : public QObject
{
    Q_OBJECT
public:
    explicit TConnectionKeeper(QObject *parent = nullptr);

    // One look; true when the connection works after it.
    bool Check();
    // The connection is down and has not come back yet.
    bool IsLost() const { return m_lost; }
    int FailedAttempts() const { return m_failures; }
    QString LastError() const { return m_lastError; }
    // Failed attempts in a row after which the loss is reported.
    static constexpr int ReportAfter = 5;
    // Whether the main connection answers a trivial statement.
    static bool Probe();
    // Set while the window tells the user about the loss: the looks go on
    // during that message box.
    void SetReporting(bool on) { m_reporting = on; }
    // Whether a look may run now. Not inside a transaction (a failed
    // statement leaves it unusable until it is rolled back, which is no loss
    // of the connection), and not while a message box is up that some
    // database work is waiting on (connecting again replaces the query pool
    // that work is still using).
    bool MayLook() const;

signals:
    void connectionLost(const QString &error);
    void connectionRestored();

private:
    bool m_busy = false;
    bool m_reporting = false;
    bool m_seen = false;      // the connection has worked at least once
    bool m_lost = false;
    bool m_reported = false;
    int m_failures = 0;
    QString m_lastError;
};

// The splitter between the navigation and the work area; double-clicking its
// handle brings a collapsed navigation back.
class TMainSplitter : public QSplitter
{
    Q_OBJECT
public:
    using QSplitter::QSplitter;
signals:
    void handleDoubleClicked();
protected:
    QSplitterHandle *createHandle() override;
};

class TMainForm : public Tbaseform, public Windows::Shell
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // ---- layout
    QScrollArea *leftpanel;
    TMainSplitter *spl1;
    QWidget *ClientPanel;
    QWidget *Panel2;            // the search bar
    QLabel *imgSearch;
    QLabel *lblIcType;
    QComboBox *cbbIcType;       // "我的库存", "IC交易网", "华强网", "维库网"
    QLineEdit *edtkey;
    QPushButton *Btnfind;
    QLabel *lblHelp;            // "使用帮助"
    QLabel *lblAbout;           // "关于", as in the tray menu
    QWidget *Centerpan;
    QTabWidget *Formpage;
    QStatusBar *StatusBar1;
    QLabel *StatusPanel0;       // the logged-in account
    QLabel *StatusPanel1;       // the program
    QLabel *StatusPanel2;       // the clock
    // Hidden quick-access buttons (governed by the privileges only).
    Txiaovelbutton *btnaddstockorder;
    Txiaovelbutton *btnaddsaleorder;
    Txiaovelbutton *btncompanyinfo;
    Txiaovelbutton *btnaddCustomer;
    Txiaovelbutton *btnaddProvider;
    // Tray icon; null where the desktop has no tray.
    QSystemTrayIcon *systray = nullptr;
    QMenu *traymenu;
    QAction *actShowMain;       // "显示主窗体"
    QAction *actChangeUser;     // "更改用户"
    QAction *actAbout;          // "关于"
    QAction *actExit;           // "退出"
    // Timers.
    QTimer *nowtimer;           // clock and reconnect, every second
    QTimer *popuptime;          // reminders, 3 s after the login and then every 20 s
    TLoginHeartbeat *heartbeat; // its timer is logintime
    TConnectionKeeper *connectionKeeper;

    // A navigation or quick-access button by its name ("btnstockqry").
    QWidget *Button(const QString &name) const;
    // Names of the navigation buttons, in the order shown.
    static QStringList NavButtonNames();
    // Names of the hidden quick-access buttons.
    static QStringList QuickButtonNames();

    // ---- the shell seams (see Windows::Shell): the windows that the buttons
    // open hook themselves on through these.
    void SetOpener(const QString &buttonName, std::function<void()> opener) override;
    bool HasOpener(const QString &buttonName) const;
    void RegisterTabWindow(const QString &buttonName, Tbaseform *form) override;
    void RegisterModalWindow(const QString &buttonName, QDialog *form) override;
    // "库存查询" opens it as a tab, and the "我的库存" search opens it and runs
    // search(key) (which puts the key into its key box and runs its query).
    void RegisterStockQuery(Tbaseform *form, std::function<void(const QString &key)> search) override;
    // Docks the window as a tab: its own tab again when it has one, otherwise
    // a new tab with its caption; the window is shown and its tab activated.
    void ShowAsTab(Tbaseform *form) override;
    QWidget *ShellWidget() override { return this; }
    // Shows a window modally (through Windows::runModal); its result.
    int ShowModalForm(QDialog *form);

    // The windows this one opens itself.
    TCompanyInfoForm *CompanyInfoForm();
    Tnoticeform *Noticeform() const { return m_noticeform.get(); }
    TChangePwdFrm *ChangePwdFrm();
    TLogForm *LogForm();
    // "修改公司资料": loads the company window and shows it modally.
    void OpenCompanyInfo();

    // ---- login
    // The login procedure: on success the heartbeat runs, the tray icon
    // shows, the privileges apply, the after-login steps run and the window
    // shows maximised. Ending the program (cancelled first login, three
    // failures, account in use) terminates it.
    TLoginForm::Outcome RunLogin(const TLoginForm::Runner &show = {});
    // What "更换操作员" and "更改用户" show the login window with (tests type into it).
    TLoginForm::Runner loginRunner;
    TLoginForm *LoginForm() const { return m_login.get(); }
    // Schema upgrade, reminder timer, company logo and profile, then the
    // work other subsystems hooked on (by name; an empty function removes it).
    void AfterLogin();
    static void SetAfterLoginWork(const QString &name, std::function<void()> work);

    // ---- search
    enum SearchSite { MyStock, ICNet, Hqew, Dzsc };
    // The web address the trading site's search shows for the key (empty for MyStock).
    static QString SearchAddress(SearchSite site, const QString &key);
    // setting.ini, section "web": the search base addresses and the product
    // web site (WebSites::Setting).
    static QString WebSetting(const QString &key);

    // Ends the program (after the closing question, or when the login says so).
    // Tests replace what happens at the end.
    static void SetTerminateHandler(std::function<void()> handler);
    bool Terminated() const { return m_terminated; }

public slots:
    // The close button of the active tab: hides it and activates its nearest
    // visible neighbour (left first); the last visible tab stays. False when
    // nothing changed.
    bool FormpageClose();
    // "点击查询" or Enter in the key box.
    void BtnfindClick();
    void spl1DblClick();
    void nowtimerTimer();
    void popuptimeTimer();
    // Shows the reminder window for its new items now, or once no modal
    // dialog is open.
    void ShowReminderWhenFree();
    void btnreloginClick();
    void lblHelpClick();
    void actShowMainClick();
    void actAboutClick();
    // Runs the button's handler with its privilege test, as a click does.
    void NavClick(const QString &buttonName);

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildNavigation();
    void buildSearchBar();
    void buildWorkArea();
    void buildStatusBar();
    void buildTray();
    void updateAvailability(const QString &buttonName);
    void updateCloseButtons();
    // The database buttons, for administrators only.
    void showAdminButtons(bool shown);
    void refreshAfterUserChange();
    void terminate();

    QHash<QString, QWidget *> m_buttons;
    QHash<QString, std::function<void()>> m_openers;
    QHash<QString, QPointer<Tbaseform>> m_tabWindows;       // button -> docked window
    std::function<void(const QString &)> m_stockSearch;
    std::unique_ptr<TLoginForm> m_login;
    std::unique_ptr<Tnoticeform> m_noticeform;
    TCompanyInfoForm *m_companyInfo = nullptr;
    THelpForm *m_help = nullptr;
    TChangePwdFrm *m_changePwd = nullptr;
    TLogForm *m_logForm = nullptr;
    bool m_terminated = false;
    bool m_inPopup = false;
    // Waits for the modal dialog in front to close before a reminder shows.
    QTimer *m_reminderWait = nullptr;
};

// The one main window of the program (null while there is none).
inline TMainForm *MainForm = nullptr;
