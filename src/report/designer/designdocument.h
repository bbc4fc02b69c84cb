#pragma once
// The report being designed and its edit history. Every change of the designer
// window is one step on the undo stack: the step keeps the report as it was before
// and after the change (reports are implicitly shared values, so a step is cheap).
#include "report/model/reportmodel.h"
#include "report/velreport_global.h"

#include <QObject>
#include <QUndoStack>
#include <functional>

namespace vel {

class ReportSession;

class VELREPORT_API DesignDocument : public QObject
{
    Q_OBJECT
public:
    explicit DesignDocument(ReportSession &session, QObject *parent = nullptr);

    ReportSession &session() { return m_session; }
    Report &report();
    QUndoStack *undoStack() { return &m_undo; }

    // One undo step: edit works on a copy of the report; an edit that changes
    // nothing leaves no step. Consecutive steps with the same mergeId (>= 0) become
    // one (typing into a box).
    void apply(const QString &text, const std::function<void(Report &)> &edit, int mergeId = -1);

    // Edits made while the mouse moves (drags, handle resizes, nudges): begin keeps
    // the report as it was, the edits change report() directly through liveEdit, end
    // turns the whole run into one step.
    void beginLive();
    void liveEdit(const std::function<void(Report &)> &edit);
    void endLive(const QString &text);
    bool inLive() const { return m_live; }

    // Starts afresh (a newly loaded design): no history, nothing modified.
    void reset();
    bool isModified() const { return !m_undo.isClean(); }
    void markSaved() { m_undo.setClean(); }

    // Used by the undo steps.
    void setReport(const Report &r);

signals:
    // The report changed (an edit, an undo or a redo); views follow it.
    void changed();

private:
    ReportSession &m_session;
    QUndoStack m_undo;
    Report m_liveBefore;
    bool m_live = false;
};

} // namespace vel
