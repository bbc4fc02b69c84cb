#pragma once
// The login heartbeat: while someone is logged in, the account's LastLoginTime
// is renewed every few seconds, so a second login with the same account
// elsewhere is refused.
#include <QObject>

class QTimer;

class TLoginHeartbeat : public QObject
{
    Q_OBJECT
public:
    explicit TLoginHeartbeat(QObject *parent = nullptr);

    // The timer of the main window (every IntervalMs()).
    QTimer *logintime;

    // Beats once and starts the timer.
    void Start();
    void Stop();
    bool IsActive() const;

    // 5000 ms in the program.
    static void SetIntervalMs(int ms);
    static int IntervalMs();

public slots:
    // Renews LastLoginTime of the logged-in account; failures are ignored.
    void Beat();
};
