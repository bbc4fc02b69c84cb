/*
 * A repeating timer calls Beat, which renews the logged-in account through BLLAccount. The
 * interval is one value shared by every instance.
 */
#include "heartbeat.h"

#include "app/globals.h"
#include "bllaccount.h"

#include <QTimer>

namespace {
int &intervalMs()
{
    static int ms = 5000;
    return ms;
}
}

TLoginHeartbeat::TLoginHeartbeat(QObject *parent)
    : QObject(parent), logintime(new QTimer(this))
{
    logintime->setObjectName(QStringLiteral("logintime"));
    connect(logintime, &QTimer::timeout, this, &TLoginHeartbeat::Beat);
}

void TLoginHeartbeat::SetIntervalMs(int ms)
{
    intervalMs() = ms;
}

int TLoginHeartbeat::IntervalMs()
{
    return intervalMs();
}

void TLoginHeartbeat::Start()
{
    // This beats once before the timer starts, so the first renewal does not wait a whole
    // interval. A changed interval takes effect only at the next Start.
    Beat();
    logintime->start(IntervalMs());
}

void TLoginHeartbeat::Stop()
{
    logintime->stop();
}

bool TLoginHeartbeat::IsActive() const
{
    return logintime->isActive();
}

void TLoginHeartbeat::Beat()
{
    if (CurrentUserID > 0)
        BLLAccount().Heartbeat(CurrentUserName);
}
