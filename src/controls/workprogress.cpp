#include "workprogress.h"

#include <climits>
#include <QProgressDialog>

std::function<void(TWorkProgress &, qint64, qint64)> TWorkProgress::observer;

TWorkProgress::TWorkProgress(QWidget *parent, const QString &title, const QString &label, bool cancellable)
    : m_dialog(std::make_unique<QProgressDialog>(parent)), m_label(label)
{
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumWidth(360);
    setCancellable(cancellable);
    m_dialog->setRange(0, 0);
    m_dialog->setLabelText(labelText(0, 0));
    m_dialog->setValue(0);
}

TWorkProgress::~TWorkProgress()
{
    finish();
}

QString TWorkProgress::labelText(qint64 done, qint64 total) const
{
    if (!m_label.contains(QLatin1String("%1")))
        return m_label;
    // Without a total yet (a text file read line by line) only the rows done.
    if (total <= 0)
        return QString(m_label).remove(QStringLiteral("/%2")).arg(done);
    return m_label.arg(done).arg(total);
}

bool TWorkProgress::update(qint64 done, qint64 total)
{
    if (!m_cancelled && m_dialog) {
        // QProgressDialog counts in int; scale very long work down.
        const int shift = total > INT_MAX / 2 ? 10 : 0;
        const int max = int(total >> shift);
        if (m_dialog->maximum() != max)
            m_dialog->setRange(0, max);
        m_dialog->setLabelText(labelText(done, total));
        // A modal progress dialog handles pending events itself here.
        m_dialog->setValue(int(qMin(done, total > 0 ? total : done) >> shift));
        if (observer)
            observer(*this, done, total);
        if (m_dialog->wasCanceled())
            m_cancelled = true;
    }
    return !m_cancelled;
}

void TWorkProgress::setLabel(const QString &label)
{
    m_label = label;
    if (m_dialog)
        m_dialog->setLabelText(labelText(0, 0));
}

void TWorkProgress::setCancellable(bool cancellable)
{
    if (m_dialog)
        m_dialog->setCancelButtonText(cancellable ? QStringLiteral("取消") : QString());
}

bool TWorkProgress::cancelled() const
{
    return m_cancelled;
}

void TWorkProgress::cancel()
{
    m_cancelled = true;
    if (m_dialog)
        m_dialog->cancel();
}

void TWorkProgress::finish()
{
    // Gone for good: a dialog merely hidden would still show itself when its
    // delay runs out, over the result the caller shows next.
    if (m_dialog) {
        m_dialog->hide();
        m_dialog.reset();
    }
}

std::function<bool(qint64, qint64)> TWorkProgress::fileStep()
{
    return [this](qint64 done, qint64 total) { return update(done, total); };
}

std::function<bool(int, int)> TWorkProgress::step()
{
    return [this](int done, int total) { return update(done, total); };
}
