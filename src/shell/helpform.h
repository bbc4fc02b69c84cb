#pragma once
// "使用帮助": the user guide (help/index.html of the program folder) in a
// window of the program, with its pictures and links, on every machine,
// whether a web browser is installed or not. Addresses outside the guide
// (web sites, mail) go to the workstation's browser.
#include <QDialog>
#include <QUrl>

class QTextBrowser;
class QToolButton;

class THelpForm : public QDialog
{
    Q_OBJECT
public:
    explicit THelpForm(QWidget *parent = nullptr);

    // Shows the guide's start page (its index file); "目录" comes back to it.
    void ShowGuide(const QUrl &index);
    QTextBrowser *Browser() const { return m_browser; }
    QToolButton *BackButton() const { return m_back; }
    QToolButton *HomeButton() const { return m_home; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void FollowLink(const QUrl &link);
    // Pictures wider than the window are shown smaller, in proportion.
    void FitPictures();

    QTextBrowser *m_browser;
    QToolButton *m_back;
    QToolButton *m_forward;
    QToolButton *m_home;
    QUrl m_index;
};
