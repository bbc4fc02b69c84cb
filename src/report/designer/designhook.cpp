#include "report/designer/designhook.h"

#include "report/designer/designview.h"
#include "report/model/colors.h"
#include "report/model/reportmodel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

namespace vel {
namespace {

constexpr int kHandleSize = 4;

bool isCorner(TGrabHandleDirect d)
{
    return d == TGrabHandleDirect::fdLeftUp || d == TGrabHandleDirect::fdRightUp
        || d == TGrabHandleDirect::fdRightDown || d == TGrabHandleDirect::fdLeftDown;
}

bool onLeftEdge(TGrabHandleDirect d)
{
    return d == TGrabHandleDirect::fdLeftUp || d == TGrabHandleDirect::fdLeftDown
        || d == TGrabHandleDirect::fdLeft;
}

bool onRightEdge(TGrabHandleDirect d)
{
    return d == TGrabHandleDirect::fdRightUp || d == TGrabHandleDirect::fdRight
        || d == TGrabHandleDirect::fdRightDown;
}

bool onTopEdge(TGrabHandleDirect d)
{
    return d == TGrabHandleDirect::fdLeftUp || d == TGrabHandleDirect::fdUp
        || d == TGrabHandleDirect::fdRightUp;
}

bool onBottomEdge(TGrabHandleDirect d)
{
    return d == TGrabHandleDirect::fdRightDown || d == TGrabHandleDirect::fdDown
        || d == TGrabHandleDirect::fdLeftDown;
}

// The rectangle spanned by two points, right and bottom exclusive.
QRect spanned(const QPoint &a, const QPoint &b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
}

} // namespace

// ---------------------------------------------------------------- TGrabHandle

TGrabHandle::TGrabHandle(TGrabHandleManager *manager, QWidget *control, TGrabHandleDirect direct)
    : QWidget(control->parentWidget()), m_manager(manager), m_control(control), m_direct(direct)
{
    setObjectName(QStringLiteral("TGrabHandle"));
    setFixedSize(kHandleSize, kHandleSize);
    setFocusPolicy(Qt::NoFocus);
    manager->handles.append(this);
    PlaceHandle(false);
    hide();
}

TDesignerHook *TGrabHandle::Designer() const
{
    return m_manager->designer();
}

void TGrabHandle::setColor(const QColor &c)
{
    if (c == m_color)
        return;
    m_color = c;
    update();
}

void TGrabHandle::PlaceHandle(bool multiple)
{
    if (!m_control)
        return;
    const QRect g = m_control->geometry();
    const int L = g.x(), T = g.y(), W = g.width(), H = g.height();
    QPoint at;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (m_direct) {
    case TGrabHandleDirect::fdLeftUp: at = {L - 2, T - 2}; shape = Qt::SizeFDiagCursor; break;
    case TGrabHandleDirect::fdUp: at = {L + (W - 4) / 2, T - 2}; shape = Qt::SizeVerCursor; break;
    case TGrabHandleDirect::fdRightUp: at = {L + W - 2, T - 2}; shape = Qt::SizeBDiagCursor; break;
    case TGrabHandleDirect::fdRight: at = {L + W - 2, T + (H - 4) / 2}; shape = Qt::SizeHorCursor; break;
    case TGrabHandleDirect::fdRightDown: at = {L + W - 2, T + H - 2}; shape = Qt::SizeFDiagCursor; break;
    case TGrabHandleDirect::fdDown: at = {L + (W - 4) / 2, T + H - 2}; shape = Qt::SizeVerCursor; break;
    case TGrabHandleDirect::fdLeftDown: at = {L - 2, T + H - 2}; shape = Qt::SizeBDiagCursor; break;
    case TGrabHandleDirect::fdLeft: at = {L - 2, T + (H - 4) / 2}; shape = Qt::SizeHorCursor; break;
    }
    move(at);
    setCursor(multiple ? Qt::ArrowCursor : shape);
    raise();
}

void TGrabHandle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
}

void TGrabHandle::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        Designer()->handlePressed(this, e->globalPosition().toPoint());
    e->accept();
}

void TGrabHandle::mouseMoveEvent(QMouseEvent *e)
{
    Designer()->handleMoved(this, e->globalPosition().toPoint());
    e->accept();
}

void TGrabHandle::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        Designer()->handleReleased(this);
    e->accept();
}

// ---------------------------------------------------------------- TGrabHandleManager

TGrabHandleManager::TGrabHandleManager(TDesignerHook *designer) : QObject(designer), m_designer(designer) {}

// ---------------------------------------------------------------- TDesignerHook

TDesignerHook::TDesignerHook(QWidget *form, TDesignEditor *editor)
    : QObject(form), m_form(form), m_editor(editor), m_manager(new TGrabHandleManager(this))
{
    setObjectName(QStringLiteral("tmphook"));
}

TDesignerHook::~TDesignerHook()
{
    // Handles belong to the controls' parents; free them with the hook.
    const QList<TGrabHandle *> hs = m_manager->handles;
    m_manager->handles.clear();
    for (TGrabHandle *h : hs)
        delete h;
    delete m_rubber;
}

void TDesignerHook::watch(QWidget *control)
{
    if (!control || qobject_cast<TGrabHandle *>(control) || qobject_cast<QRubberBand *>(control))
        return;
    control->removeEventFilter(this);
    control->installEventFilter(this);
    for (QObject *o : control->children())
        if (auto *w = qobject_cast<QWidget *>(o))
            watch(w);
}

void TDesignerHook::unwatch(QWidget *control)
{
    if (!control)
        return;
    control->removeEventFilter(this);
    for (QObject *o : control->children())
        if (auto *w = qobject_cast<QWidget *>(o))
            unwatch(w);
}

QList<QWidget *> TDesignerHook::selection() const
{
    QList<QWidget *> list;
    for (const QPointer<QWidget> &c : m_controls)
        if (c)
            list << c;
    return list;
}

bool TDesignerHook::isSelected(QWidget *c) const
{
    for (const QPointer<QWidget> &s : m_controls)
        if (s == c)
            return true;
    return false;
}

bool TDesignerHook::isContainer(QWidget *c) const
{
    const DesignControlKind k = designKindOf(c);
    return k == DesignControlKind::Holder || k == DesignControlKind::Report || k == DesignControlKind::Band;
}

void TDesignerHook::SelectControl(QWidget *c)
{
    if (!c || isSelected(c) || !c->parentWidget())
        return;
    m_controls.append(c);
    for (int d = 0; d < 8; ++d)
        new TGrabHandle(m_manager, c, static_cast<TGrabHandleDirect>(d));
}

void TDesignerHook::UnselectControl(QWidget *c)
{
    for (qsizetype i = m_controls.size() - 1; i >= 0; --i)
        if (m_controls.at(i) == c || !m_controls.at(i))
            m_controls.removeAt(i);
    for (qsizetype i = m_manager->handles.size() - 1; i >= 0; --i) {
        TGrabHandle *h = m_manager->handles.at(i);
        if (h->control() == c || !h->control()) {
            m_manager->handles.removeAt(i);
            if (m_activeHandle == h)
                m_activeHandle = nullptr;
            h->hide();
            h->deleteLater();
        }
    }
}

void TDesignerHook::ClearSelection()
{
    while (!m_controls.isEmpty())
        UnselectControl(m_controls.last());
}

void TDesignerHook::SelectInRect(QWidget *container, const QRect &rect)
{
    ClearSelection();
    if (!container)
        return;
    const QObjectList children = container->children(); // selecting adds handles
    for (QObject *o : children) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || designKindOf(w) == DesignControlKind::None || w->property("velRemoved").toBool())
            continue;
        // Only controls of this design (owner chain up to the root).
        bool ours = false;
        for (QWidget *p = w; p; p = p->parentWidget())
            if (p == m_form) {
                ours = true;
                break;
            }
        if (ours && w->geometry().intersects(rect))
            SelectControl(w);
    }
}

QColor TDesignerHook::workspaceColor()
{
    return toQColor(cl::AppWorkSpace);
}

void TDesignerHook::UpdateHandles(bool show)
{
    const int count = ControlCount();
    const bool multiple = count >= 2;
    for (TGrabHandle *h : m_manager->handles) {
        h->setColor(multiple ? workspaceColor() : QColor(Qt::black));
        h->PlaceHandle(multiple);
        const bool visible = h == m_activeHandle
                          || (show && (count == 1 || (multiple && isCorner(h->direct()))));
        h->setVisible(visible);
    }
}

void TDesignerHook::setDragging(bool dragging)
{
    m_dragging = dragging;
    UpdateHandles(!dragging);
}

QString TDesignerHook::UniqueName(const QString &baseName)
{
    return uniqueElementName(baseName.trimmed());
}

void TDesignerHook::Notification(QWidget *removed)
{
    if (!removed)
        return;
    if (isSelected(removed))
        UnselectControl(removed);
    if (m_draggingControl == removed) {
        m_draggingControl = nullptr;
        m_dragging = false;
    }
    if (m_selectingControl == removed) {
        m_selecting = false;
        m_selectingControl = nullptr;
        delete m_rubber;
        m_rubber = nullptr;
    }
    if (m_activeHandle && m_activeHandle->control() == removed) {
        m_activeHandle = nullptr;
        m_dragging = false;
    }
    if (removed == m_form)
        m_form = nullptr;
}

QPoint TDesignerHook::clampToParent(QWidget *control, const QPoint &global) const
{
    QWidget *parent = control ? control->parentWidget() : nullptr;
    if (!parent)
        return global;
    const QRect r(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    return QPoint(std::clamp(global.x(), r.left(), r.right()), std::clamp(global.y(), r.top(), r.bottom()));
}

bool TDesignerHook::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    if (!control || !m_form || qobject_cast<TGrabHandle *>(watched))
        return false;
    const bool isForm = control == m_form;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool handled = HookKeyDown(control, k->key(), k->modifiers());
        return isForm ? handled : true;
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(event);
        HookMouseMove(control, m->modifiers(), m->position().toPoint(), m->globalPosition().toPoint());
        return !isForm;
    }
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(event);
        const QPoint pos = m->position().toPoint();
        m_form->setFocus(Qt::MouseFocusReason);
        if (m->button() == Qt::LeftButton) {
            HookMouseDown(control, m->modifiers(), pos, m->globalPosition().toPoint());
            emit OnMouseDown(control, Qt::LeftButton, m->modifiers(), pos);
            emit Onclick(control);
        } else if (m->button() == Qt::RightButton) {
            emit OnMouseDown(control, Qt::RightButton, m->modifiers(), pos);
        }
        return !isForm;
    }
    case QEvent::MouseButtonRelease: {
        auto *m = static_cast<QMouseEvent *>(event);
        const QPoint pos = m->position().toPoint();
        if (m->button() == Qt::LeftButton) {
            HookMouseUp(control, m->globalPosition().toPoint());
            emit OnmouseUp(control, Qt::LeftButton, m->modifiers(), pos);
        } else if (m->button() == Qt::RightButton) {
            emit OnmouseUp(control, Qt::RightButton, m->modifiers(), pos);
        }
        return !isForm;
    }
    case QEvent::MouseButtonDblClick: {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() == Qt::LeftButton)
            emit OnDBLClick(control);
        return !isForm;
    }
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

void TDesignerHook::HookMouseDown(QWidget *control, Qt::KeyboardModifiers shift, const QPoint &pos,
                                  const QPoint &global)
{
    if (m_dragging)
        return;
    if (shift & Qt::ShiftModifier) {
        if (control == m_form)
            return;
        if (!isSelected(control)) {
            SelectControl(control);
            setDragging(false);
            return;
        }
        UnselectControl(control);
        UpdateHandles(true);
        return;
    }
    if ((shift & Qt::ControlModifier) || control == m_form) {
        const bool wasSelected = isSelected(control);
        ClearSelection();
        if (isContainer(control)) {
            m_pointStart = global;
            m_pointEnd = global;
            m_selecting = true;
            m_selectingControl = control;
            delete m_rubber;
            m_rubber = new QRubberBand(QRubberBand::Rectangle, control);
            m_rubber->setGeometry(QRect(pos, QSize(1, 1)));
            m_rubber->show();
            return;
        }
        if (wasSelected)
            return;
        SelectControl(control);
        UpdateHandles(true);
        return;
    }
    if (!isSelected(control)) {
        ClearSelection();
        SelectControl(control);
    }
    m_draggingControl = control;
    setDragging(true);
    m_moved = false;
    m_beforDragPos = clampToParent(control, global);
    m_editor->beginGeometryEdit();
}

void TDesignerHook::HookMouseMove(QWidget *, Qt::KeyboardModifiers, const QPoint &, const QPoint &global)
{
    if (m_dragging && m_draggingControl && !m_activeHandle) {
        const QPoint p = clampToParent(m_draggingControl, global);
        const QPoint delta = p - m_beforDragPos;
        if (delta.isNull())
            return;
        QWidget *parent = m_draggingControl->parentWidget();
        for (qsizetype i = m_controls.size() - 1; i >= 0; --i) {
            QWidget *c = m_controls.value(i);
            if (!c)
                continue;
            if (c->parentWidget() == parent) {
                if (m_editor->isMovable(c)) {
                    m_editor->setControlGeometry(c, c->geometry().translated(delta));
                    m_moved = true;
                }
            } else {
                UnselectControl(c);
            }
        }
        m_beforDragPos = p;
    } else if (m_selecting && m_selectingControl) {
        m_pointEnd = global;
        const QRect r = spanned(m_selectingControl->mapFromGlobal(m_pointStart),
                                m_selectingControl->mapFromGlobal(m_pointEnd));
        if (m_rubber) {
            m_rubber->setGeometry(r.isEmpty() ? QRect(r.topLeft(), QSize(1, 1)) : r);
            m_rubber->show();
        }
    }
}

void TDesignerHook::HookMouseUp(QWidget *control, const QPoint &global)
{
    if (m_dragging && !m_activeHandle) {
        setDragging(false);
        m_draggingControl = nullptr;
        m_editor->endGeometryEdit(QStringLiteral("移动"));
    } else if (m_selecting) {
        m_pointEnd = global;
        delete m_rubber;
        m_rubber = nullptr;
        m_selecting = false;
        QWidget *c = m_selectingControl ? m_selectingControl.data() : control;
        m_selectingControl = nullptr;
        if (c) {
            SelectInRect(c, spanned(c->mapFromGlobal(m_pointStart), c->mapFromGlobal(m_pointEnd)));
            UpdateHandles(true);
        }
    }
}

bool TDesignerHook::HookKeyDown(QWidget *, int key, Qt::KeyboardModifiers shift)
{
    if (m_controls.isEmpty())
        return false;
    const bool ctrl = shift & Qt::ControlModifier;
    const bool shiftKey = shift & Qt::ShiftModifier;
    if (!ctrl && !shiftKey)
        return false;
    if (key == Qt::Key_Shift || key == Qt::Key_Control)
        return false;
    if (ControlCount() == 1 && Controls(0) == m_form)
        return false;
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    UpdateHandles(false);
    m_editor->beginGeometryEdit();
    for (QWidget *c : selection()) {
        QRect g = c->geometry();
        if (ctrl) {
            if (!m_editor->isMovable(c))
                continue;
            switch (key) {
            case Qt::Key_Left: g.translate(-1, 0); break;
            case Qt::Key_Up: g.translate(0, -1); break;
            case Qt::Key_Right: g.translate(1, 0); break;
            default: g.translate(0, 1); break;
            }
        } else {
            if (!m_editor->isResizable(c))
                continue;
            switch (key) {
            case Qt::Key_Left:
                if (g.width() - 1 > 1)
                    g.setWidth(g.width() - 1);
                break;
            case Qt::Key_Up:
                if (g.height() - 1 > 1)
                    g.setHeight(g.height() - 1);
                break;
            case Qt::Key_Right: g.setWidth(g.width() + 1); break;
            default: g.setHeight(g.height() + 1); break;
            }
        }
        if (g != c->geometry())
            m_editor->setControlGeometry(c, g);
    }
    m_editor->endGeometryEdit(ctrl ? QStringLiteral("移动") : QStringLiteral("调整大小"));
    UpdateHandles(true);
    return true;
}

void TDesignerHook::handlePressed(TGrabHandle *h, const QPoint &global)
{
    if (ControlCount() >= 2 || m_dragging || !h->control())
        return;
    m_activeHandle = h;
    setDragging(true);
    m_beforDragPos = global;
    m_editor->beginGeometryEdit();
}

void TDesignerHook::handleMoved(TGrabHandle *h, const QPoint &c)
{
    if (!m_dragging || m_activeHandle != h || !h->control())
        return;
    const int dx = m_beforDragPos.x() - c.x();
    const int dy = m_beforDragPos.y() - c.y();
    if (std::abs(dx) < 2 && std::abs(dy) < 2)
        return;
    QWidget *control = h->control();
    QRect g = control->geometry();
    const TGrabHandleDirect d = h->direct();
    if (onLeftEdge(d) && g.width() + dx >= 2) {
        g.setLeft(g.left() - dx);
        m_beforDragPos.setX(c.x());
    }
    if (onRightEdge(d) && g.width() - dx >= 2) {
        g.setWidth(g.width() - dx);
        m_beforDragPos.setX(c.x());
    }
    if (onTopEdge(d) && g.height() + dy >= 2) {
        g.setTop(g.top() - dy);
        m_beforDragPos.setY(c.y());
    }
    if (onBottomEdge(d) && g.height() - dy >= 2) {
        g.setHeight(g.height() - dy);
        m_beforDragPos.setY(c.y());
    }
    if (g != control->geometry() && m_editor->isResizable(control))
        m_editor->setControlGeometry(control, g);
    h->PlaceHandle(false);
}

void TDesignerHook::handleReleased(TGrabHandle *h)
{
    if (m_activeHandle != h)
        return;
    m_activeHandle = nullptr;
    setDragging(false);
    m_editor->endGeometryEdit(QStringLiteral("调整大小"));
}

// ---------------------------------------------------------------- BeginDesign / EndDesign

TDesignerHook *BeginDesign(QWidget *holder, TDesignEditor *editor)
{
    EndDesign(holder);
    auto *hook = new TDesignerHook(holder, editor);
    hook->watch(holder);
    return hook;
}

void EndDesign(QWidget *holder)
{
    if (!holder)
        return;
    const QList<TDesignerHook *> hooks = holder->findChildren<TDesignerHook *>(Qt::FindDirectChildrenOnly);
    for (TDesignerHook *h : hooks) {
        h->unwatch(holder);
        delete h;
    }
}

} // namespace vel
