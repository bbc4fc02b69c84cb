#pragma once
// The progress window of long work (imports, exports, paste saves, tidy-ups,
// clears): "rows done of rows total", shown only once the work has lasted a
// moment, with "取消" where the caller can still stop without changing
// anything. While it is shown the program stays responsive.
//
//   TWorkProgress progress(this, QStringLiteral("导入"), QStringLiteral("正在读取第%1/%2行"));
//   if (!ImportFile(name, table, progress.fileStep()))  ...
//   progress.setLabel(QStringLiteral("正在保存第%1/%2行"));
//   store.save(rows, progress.step());   // false from the callback: roll back
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

class TWorkProgress
{
public:
    // label holds "%1" (done) and "%2" (total); cancellable offers "取消".
    TWorkProgress(QWidget *parent, const QString &title, const QString &label, bool cancellable = true);
    ~TWorkProgress();
    TWorkProgress(const TWorkProgress &) = delete;
    TWorkProgress &operator=(const TWorkProgress &) = delete;

    // Reports the rows done; false once the user cancelled.
    bool update(qint64 done, qint64 total);
    // The next stage of the same work (reading, then saving).
    void setLabel(const QString &label);
    void setCancellable(bool cancellable);
    bool cancelled() const;
    // Closes the window for good, before the caller shows the result (the
    // destructor does too); updates after it only report cancellation.
    void finish();

    // Callbacks for the file layer and the stores.
    std::function<bool(qint64, qint64)> fileStep();
    std::function<bool(int, int)> step();

    // Tests watch every update here (and may call cancel()).
    static std::function<void(TWorkProgress &, qint64 done, qint64 total)> observer;
    void cancel();
    QProgressDialog *dialog() const { return m_dialog.get(); }   // null once finished
    QString labelText(qint64 done, qint64 total) const;

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    QString m_label;
    bool m_cancelled = false;
};
