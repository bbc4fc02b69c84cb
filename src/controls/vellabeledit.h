#pragma once
// TVelLabelEdit: a TMyedit with a caption label that keeps its place beside it.
#include "controls/veledit.h"

#include <QLabel>
#include <QPointer>

// The caption bound to an edit: transparent, its focus control is the edit.
class TBlabel : public QLabel
{
    Q_OBJECT
public:
    explicit TBlabel(QWidget *parent = nullptr);
};

enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

class TVelLabelEdit : public TMyedit
{
    Q_OBJECT
public:
    explicit TVelLabelEdit(QWidget *parent = nullptr);
    ~TVelLabelEdit() override;

    TBlabel *EditLabel() const { return m_label; }
    TLabelPosition LabelPosition() const { return m_position; }
    void SetLabelPosition(TLabelPosition v);
    int LabelSpacing() const { return m_spacing; }
    void SetLabelSpacing(int v);
    // Puts the caption where LabelPosition and LabelSpacing say.
    void PlaceLabel();

protected:
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPointer<TBlabel> m_label;
    TLabelPosition m_position = lpAbove;
    int m_spacing = 3;
};
