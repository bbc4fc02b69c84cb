#pragma once
// The report designer window TDesignForm ("打印设计"). Top: the tabs "页面设置"
// (paper, orientation, margins, header and footer options) and "控件箱" (the seven
// element kinds), and the buttons "保存设置", "预览", "关于(&A)". Left: the property
// inspector in a panel that folds to a strip ("▲"). The rest: the design surface
// (the holder around the report's page) driven by the design hook.
//
// Every edit is one step of an undo stack (Ctrl+Z, Ctrl+Y, and "撤销"/"重做" in the
// element menu), deletions included.
#include "report/designer/designdocument.h"
#include "report/designer/designhook.h"
#include "report/designer/designproperties.h"
#include "report/model/reportmodel.h"
#include "report/session/messages.h"
#include "report/velreport_global.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QPushButton;

namespace vel {

class ReportSession;
class TDesignHolder;
class TDesignReport;
class TDesignBand;
class TDesignElement;
class TPropertyInspector;

class VELREPORT_API TDesignForm : public QDialog, private TDesignEditor
{
    Q_OBJECT
public:
    explicit TDesignForm(ReportSession &session, QWidget *parent = nullptr);
    ~TDesignForm() override;

    // ---- the window's state
    TDesignerHook *tmphook = nullptr;
    // The control last pressed (report, band or element); none after "删除".
    QPointer<QWidget> currentControl;
    // The element last copied with "复制".
    QPointer<QWidget> ClipBoardControl;
    // Position of the last press, in the pressed control's coordinates.
    QPoint LastPoint;
    QString CurrentXmlFile() const;
    QStringList DbFieldlist() const;

    ReportSession &session() { return m_session; }
    Report &report();
    DesignDocument &document() { return m_doc; }
    QUndoStack *undoStack() { return m_doc.undoStack(); }
    bool isModified() const { return m_doc.isModified() ; }

    // ---- files
    // Loads a design file into a new holder (selection, current control and last
    // point start afresh; the edit history too). A missing file keeps the report.
    Status LoadDesignFile(const QString &fname);
    // Writes the design file (CurrentXmlFile) and says "保存成功".
    Status SaveDesignFile();
    // "保存设置": asks for a file when there is none, then "确定要保存吗？".
    bool save();

    // ---- the design surface
    TDesignHolder *holder() const { return m_holder; }
    TDesignReport *reportView() const;
    TDesignBand *bandView(BandKind kind) const;
    TDesignElement *elementView(BandKind band, const QString &name) const;
    // What a control stands for in the report.
    DesignTarget targetOf(QWidget *control) const;
    TPropertyInspector *inspector() const { return m_inspector; }

    // ---- toolbox, element menu, clipboard
    QToolButton *toolButton(ElementKind kind) const;
    // A toolbox button: a new element on the current control's band (nothing while
    // the report or nothing is current). Returns its name, or an empty text.
    QString addFromToolbox(ElementKind kind);
    QMenu *elementMenu() const { return m_menu; }
    QAction *deleteAction() const { return m_actDelete; }
    QAction *copyAction() const { return m_actCopy; }
    QAction *pasteAction() const { return m_actPaste; }
    void deleteCurrent();
    void copyCurrent();
    void paste();
    void undo();
    void redo();

    // ---- page setup
    QComboBox *paperBox() const { return m_paper; }
    QLineEdit *lengthBox() const { return m_length; }
    QLineEdit *widthBox() const { return m_width; }
    QComboBox *orientationBox() const { return m_orientation; }
    QLineEdit *marginBox(int side) const; // 0 top, 1 bottom, 2 left, 3 right
    QCheckBox *firstPageHeaderBox() const { return m_firstHeader; }
    QCheckBox *lastPageFooterBox() const { return m_lastFooter; }
    // Millimetre sizes of the named papers: A3, A4, A5, B4 (ISO, 353 x 250), B5 (JIS).
    static QSizeF paperSize(const QString &name);

    // ---- buttons
    QPushButton *saveButton() const { return m_btnSave; }
    QPushButton *previewButton() const { return m_btnPreview; }
    QPushButton *aboutButton() const { return m_btnAbout; }
    void preview();
    void about();

    // The events of the design hook.
    void DesignMouseDown(QWidget *control, Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &pos);
    void DesignDblClick(QWidget *control);

    // Asks the user (or the designer hooks) and returns the button pressed.
    int ask(const QString &text, int buttons, int defaultButton, const QString &caption = QStringLiteral("提示"));
    void tell(int level, const QString &text);
    QString chooseFile(bool save, const QString &caption, const QString &filter);
    void runModal(QDialog &dialog);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // TDesignEditor
    bool isMovable(QWidget *control) const override;
    bool isResizable(QWidget *control) const override;
    void beginGeometryEdit() override;
    void setControlGeometry(QWidget *control, const QRect &rect) override;
    void endGeometryEdit(const QString &what) override;

    void buildWindow();
    QWidget *buildPageSetup();
    QWidget *buildToolbox();
    void embed();
    void onDocumentChanged();
    void onControlRemoving(QWidget *w);
    void showInInspector(QWidget *control);
    void applyProperty(const QString &path, const QString &text);
    void editLines(const QString &path);
    void aboutToShowMenu();

    // page setup
    void paperChosen(int index);
    void sizeBoxChanged();
    void orientationChosen(int index);
    void marginBoxChanged();
    void headerFooterChanged();
    void fillPageBoxes();
    // The paper, orientation and size boxes as the report has them.
    void showPaper();
    void markBox(QLineEdit *box, bool ok, const QString &why = QString());
    bool confirmClose();

    ReportSession &m_session;
    DesignDocument m_doc;
    QScrollArea *m_scroll = nullptr;
    TDesignHolder *m_holder = nullptr;
    TPropertyInspector *m_inspector = nullptr;
    QTabWidget *m_leftPanel = nullptr;
    QTabWidget *m_tabs = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_actDelete = nullptr;
    QAction *m_actCopy = nullptr;
    QAction *m_actPaste = nullptr;
    QAction *m_actUndo = nullptr;
    QAction *m_actRedo = nullptr;
    QList<QToolButton *> m_toolButtons;
    QComboBox *m_paper = nullptr;
    QLineEdit *m_length = nullptr;
    QLineEdit *m_width = nullptr;
    QComboBox *m_orientation = nullptr;
    QLineEdit *m_margins[4] = {nullptr, nullptr, nullptr, nullptr};
    QCheckBox *m_firstHeader = nullptr;
    QCheckBox *m_lastFooter = nullptr;
    QPushButton *m_btnSave = nullptr;
    QPushButton *m_btnPreview = nullptr;
    QPushButton *m_btnAbout = nullptr;
    bool m_fillingBoxes = false;
    bool m_closing = false;
};

} // namespace vel
