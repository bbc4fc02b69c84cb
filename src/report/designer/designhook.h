#pragma once
// The design hook: turns mouse and keyboard input on the design surface into
// selecting (click, Shift-click, Ctrl-drag rubber band), moving (drag, Ctrl+arrow),
// resizing (grab handles, Shift+arrow). The controls themselves never see that
// input. Geometry changes go to the window the hook works for (TDesignEditor),
// which changes the report model; the surface then follows the model.
#include "report/velreport_global.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QRubberBand;

namespace vel {

class TDesignerHook;
class TGrabHandleManager;

// What the hook asks of the window it works for.
class VELREPORT_API TDesignEditor
{
public:
    virtual ~TDesignEditor() = default;
    virtual bool isMovable(QWidget *control) const = 0;
    virtual bool isResizable(QWidget *control) const = 0;
    // A run of geometry changes (one undo step), each in the parent's coordinates.
    virtual void beginGeometryEdit() = 0;
    virtual void setControlGeometry(QWidget *control, const QRect &rect) = 0;
    virtual void endGeometryEdit(const QString &what) = 0;
};

enum class TGrabHandleDirect { fdLeftUp, fdUp, fdRightUp, fdRight, fdRightDown, fdDown, fdLeftDown, fdLeft };

// A 4 x 4 handle on an edge or corner of a selected control, in the control's
// parent; dragging it resizes the control.
class VELREPORT_API TGrabHandle : public QWidget
{
    Q_OBJECT
public:
    TGrabHandle(TGrabHandleManager *manager, QWidget *control, TGrabHandleDirect direct);
    QWidget *control() const { return m_control; }
    TGrabHandleDirect direct() const { return m_direct; }
    TDesignerHook *Designer() const;
    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    // Places the handle on its control's edge and brings it to the front.
    void PlaceHandle(bool multiple);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    TGrabHandleManager *m_manager;
    QPointer<QWidget> m_control;
    TGrabHandleDirect m_direct;
    QColor m_color = Qt::black;
    bool m_resizing = false;
};

class VELREPORT_API TGrabHandleManager : public QObject
{
    Q_OBJECT
public:
    explicit TGrabHandleManager(TDesignerHook *designer);
    TDesignerHook *designer() const { return m_designer; }
    QList<TGrabHandle *> handles;

private:
    TDesignerHook *m_designer;
};

class VELREPORT_API TDesignerHook : public QObject
{
    Q_OBJECT
public:
    TDesignerHook(QWidget *form, TDesignEditor *editor);
    ~TDesignerHook() override;

    QWidget *Form() const { return m_form; }
    QWidget *GetRoot() const { return m_form; }
    // Watches a control: its input becomes design input. Grab handles are never watched.
    void watch(QWidget *control);
    void unwatch(QWidget *control);

    // The selection, in the order of selecting.
    int ControlCount() const { return int(m_controls.size()); }
    QWidget *Controls(int index) const { return m_controls.value(index); }
    QList<QWidget *> selection() const;
    bool isSelected(QWidget *c) const;
    void SelectControl(QWidget *c);
    void UnselectControl(QWidget *c);
    void ClearSelection();
    // Selects the direct children of the container whose bounds meet the rectangle.
    void SelectInRect(QWidget *container, const QRect &rect);

    QList<TGrabHandle *> handles() const { return m_manager->handles; }
    // Colours and places every handle; shows them when show is true (all eight for
    // one control, the corners for several).
    void UpdateHandles(bool show);
    bool Dragging() const { return m_dragging; }
    void setDragging(bool dragging);
    bool Selecting() const { return m_selecting; }

    // Base (or "Tmp") + 32 upper-case hexadecimal digits of a new GUID.
    static QString UniqueName(const QString &baseName);
    // A control is going: it leaves the selection and its handles are freed.
    void Notification(QWidget *removed);

    // The handle colour of a multiple selection (the application workspace colour).
    static QColor workspaceColor();

    // Resizing with a handle (called by the handles).
    void handlePressed(TGrabHandle *h, const QPoint &global);
    void handleMoved(TGrabHandle *h, const QPoint &global);
    void handleReleased(TGrabHandle *h);

signals:
    void OnMouseDown(QWidget *control, Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &pos);
    void OnmouseUp(QWidget *control, Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &pos);
    void OnDBLClick(QWidget *control);
    void Onclick(QWidget *control);

protected:
    // The design message filter: true when the message was handled as design input.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void HookMouseDown(QWidget *control, Qt::KeyboardModifiers shift, const QPoint &pos, const QPoint &global);
    void HookMouseMove(QWidget *control, Qt::KeyboardModifiers shift, const QPoint &pos, const QPoint &global);
    void HookMouseUp(QWidget *control, const QPoint &global);
    bool HookKeyDown(QWidget *control, int key, Qt::KeyboardModifiers shift);
    bool isContainer(QWidget *c) const;
    QPoint clampToParent(QWidget *control, const QPoint &global) const;

    QWidget *m_form;
    TDesignEditor *m_editor;
    TGrabHandleManager *m_manager;
    QList<QPointer<QWidget>> m_controls;
    QPointer<QWidget> m_draggingControl;
    bool m_dragging = false;
    bool m_moved = false;
    QPoint m_beforDragPos;
    bool m_selecting = false;
    QPoint m_pointStart;
    QPoint m_pointEnd;
    QPointer<QWidget> m_selectingControl;
    QRubberBand *m_rubber = nullptr;
    QPointer<TGrabHandle> m_activeHandle;
};

// Puts the holder and every control on it into design state with a new hook.
VELREPORT_API TDesignerHook *BeginDesign(QWidget *holder, TDesignEditor *editor);
// Takes the holder out of design state and frees its hook.
VELREPORT_API void EndDesign(QWidget *holder);

} // namespace vel
