#include "report/designer/designdocument.h"

#include "report/session/reportsession.h"

#include <QUndoCommand>

namespace vel {
namespace {

class SnapshotCommand : public QUndoCommand
{
public:
    SnapshotCommand(DesignDocument *doc, const Report &before, const Report &after, const QString &text,
                    int mergeId)
        : QUndoCommand(text), m_doc(doc), m_before(before), m_after(after), m_id(mergeId)
    {
    }
    void undo() override { m_doc->setReport(m_before); }
    void redo() override { m_doc->setReport(m_after); }
    int id() const override { return m_id; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *o = static_cast<const SnapshotCommand *>(other);
        if (o->m_id != m_id || m_id < 0)
            return false;
        m_after = o->m_after;
        setObsolete(m_after == m_before);
        return true;
    }

private:
    DesignDocument *m_doc;
    Report m_before;
    Report m_after;
    int m_id;
};

} // namespace

DesignDocument::DesignDocument(ReportSession &session, QObject *parent)
    : QObject(parent), m_session(session)
{
}

Report &DesignDocument::report()
{
    return m_session.report();
}

void DesignDocument::apply(const QString &text, const std::function<void(Report &)> &edit, int mergeId)
{
    if (m_live)
        endLive(QStringLiteral("调整"));
    const Report before = report();
    Report after = before;
    edit(after);
    if (after == before)
        return;
    m_undo.push(new SnapshotCommand(this, before, after, text, mergeId));
}

void DesignDocument::beginLive()
{
    if (m_live)
        return;
    m_liveBefore = report();
    m_live = true;
}

void DesignDocument::liveEdit(const std::function<void(Report &)> &edit)
{
    if (!m_live)
        beginLive();
    edit(report());
    emit changed();
}

void DesignDocument::endLive(const QString &text)
{
    if (!m_live)
        return;
    m_live = false;
    if (report() == m_liveBefore)
        return;
    // The report already holds the result; the step's redo sets it again.
    m_undo.push(new SnapshotCommand(this, m_liveBefore, report(), text, -1));
    m_liveBefore = Report();
}

void DesignDocument::reset()
{
    m_live = false;
    m_liveBefore = Report();
    m_undo.clear();
    m_undo.setClean();
}

void DesignDocument::setReport(const Report &r)
{
    report() = r;
    emit changed();
}

} // namespace vel
