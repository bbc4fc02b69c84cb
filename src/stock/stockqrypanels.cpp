// The search panel with its part-number box and history, and the web panel
// of the stock query.
#include "stockqryform.h"

#include "ui/changes.h"
#include "accounts/blldataprivilege.h"
#include "accounts/blloperatelog.h"
#include "ui/listexport.h"
#include "ui/windows.h"
#include "app/fileio.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/settings.h"
#include "cleanmergefrm.h"
#include "controls/gridfooter.h"
#include "controls/gridlayoutfile.h"
#include "stockqrymodel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>


namespace {

// A function-local static holds the one factory that every stock query window shares. It stays
// empty until SetWebViewFactory sets it, so callers test it before calling it.
TStockQryForm::WebViewFactory &webViewFactory()
{
    static TStockQryForm::WebViewFactory fn;
    return fn;
}

} // namespace

// ------------------------------------------------------------------ web panel hook

void TStockQryForm::SetWebViewFactory(WebViewFactory factory)
{
    // Replaces any earlier factory. installWebView then swaps the new browser into each open stock
    // query window, including windows that already show a browser from an earlier factory.
    webViewFactory() = std::move(factory);
    // Windows made before the factory was set get their browser now.
    for (QWidget *w : Windows::all())
        if (auto *f = qobject_cast<TStockQryForm *>(w))
            f->installWebView();
}

void TStockQryForm::buildSearchPanel(QWidget *host)
{
    // The panel is a single row: the part-number box, the result filters, the search mode, the
    // search range, and the search button with its dates. The trailing stretch keeps all of them
    // packed to the left.
    auto *h = new QHBoxLayout(host);
    h->setContentsMargins(2, 2, 2, 2);

    // Part numbers, with the history list over them while it is shown.
    auto *keys = new QVBoxLayout;
    lblHistory = new QLabel(QStringLiteral("<a href=\"#\">查询历史</a>"), host);
    lblHistory->setObjectName(QStringLiteral("lblHistory"));
    lblHistory->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(lblHistory, &QLabel::linkActivated, this, &TStockQryForm::lblHistoryClick);
    keys->addWidget(lblHistory);
    auto *stack = new QStackedWidget(host);
    stack->setObjectName(QStringLiteral("keyStack"));
    KeyMemo = new QPlainTextEdit(stack);
    KeyMemo->setObjectName(QStringLiteral("KeyMemo"));
    KeyMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // With this filter, Enter in the box runs the search and Ctrl+Enter adds a line (see
    // eventFilter).
    KeyMemo->installEventFilter(this);
    lstHistory = new QListWidget(stack);
    lstHistory->setObjectName(QStringLiteral("lstHistory"));
    // The filter catches the list losing focus, so that eventFilter can flip the stack back to the
    // part-number box.
    lstHistory->installEventFilter(this);
    // KeyMemo is added first, so it is the page the stack shows until the history link is clicked.
    stack->addWidget(KeyMemo);
    stack->addWidget(lstHistory);
    stack->setFixedSize(200, 96);
    keys->addWidget(stack);
    h->addLayout(keys);
    // Every edit, including setPlainText from SetKey or the history list, passes through the line
    // limit.
    connect(KeyMemo, &QPlainTextEdit::textChanged, this, &TStockQryForm::limitKeyLines);
    connect(lstHistory, &QListWidget::itemDoubleClicked, this, &TStockQryForm::lstHistoryDblClick);

    // Filters on the result.
    auto *filter = new QGroupBox(QStringLiteral("从查询结果中筛选："), host);
    filter->setObjectName(QStringLiteral("gbFilter"));
    auto *fl = new QGridLayout(filter);
    edtFilter = new QLineEdit(filter);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    cbbFilterField = new QComboBox(filter);
    cbbFilterField->setObjectName(QStringLiteral("cbbFilterField"));
    cbbFilterField->addItems({QStringLiteral("品牌"), QStringLiteral("年份"), QStringLiteral("封装"),
                              QStringLiteral("位置"), QStringLiteral("包装"), QStringLiteral("编码"),
                              QStringLiteral("操作员")});
    cbbNumField = new QComboBox(filter);
    cbbNumField->setObjectName(QStringLiteral("cbbNumField"));
    cbbNumField->addItems({QStringLiteral("进价"), QStringLiteral("定价"), QStringLiteral("数量")});
    cbbCompare = new QComboBox(filter);
    cbbCompare->setObjectName(QStringLiteral("cbbCompare"));
    cbbCompare->addItems({QStringLiteral(">="), QStringLiteral("<=")});
    edtNum = new QLineEdit(filter);
    edtNum->setObjectName(QStringLiteral("edtNum"));
    // Accepts texts such as "", "-", "12.", "0.5" and "-3.75". Letters and a second decimal point
    // are refused, so edtNumChange still sees blank or bare "-" input.
    edtNum->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*(\\.\\d*)?")), edtNum));
    fl->addWidget(edtFilter, 0, 0, 1, 2);
    fl->addWidget(cbbFilterField, 0, 2);
    fl->addWidget(cbbNumField, 1, 0);
    fl->addWidget(cbbCompare, 1, 1);
    fl->addWidget(edtNum, 1, 2);
    h->addWidget(filter);
    // Changing either the text or the column re-runs the text filter. The proxy keeps only the
    // filter changed last, so touching these replaces any number filter.
    connect(edtFilter, &QLineEdit::textChanged, this, &TStockQryForm::edtFilterChange);
    connect(cbbFilterField, &QComboBox::currentIndexChanged, this, &TStockQryForm::edtFilterChange);
    connect(edtNum, &QLineEdit::textChanged, this, &TStockQryForm::edtNumChange);
    connect(cbbNumField, &QComboBox::currentIndexChanged, this, &TStockQryForm::edtNumChange);
    connect(cbbCompare, &QComboBox::currentIndexChanged, this, &TStockQryForm::edtNumChange);

    auto *mode = new QGroupBox(QStringLiteral("查询模式"), host);
    mode->setObjectName(QStringLiteral("gbMode"));
    auto *ml = new QVBoxLayout(mode);
    rbKeyword = new QRadioButton(QStringLiteral("关键字"), mode);
    rbKeyword->setObjectName(QStringLiteral("rbKeyword"));
    rbExact = new QRadioButton(QStringLiteral("精确匹配"), mode);
    rbExact->setObjectName(QStringLiteral("rbExact"));
    rbContains = new QRadioButton(QStringLiteral("任意匹配"), mode);
    rbContains->setObjectName(QStringLiteral("rbContains"));
    rbKeyword->setChecked(true);
    ml->addWidget(rbKeyword);
    ml->addWidget(rbExact);
    ml->addWidget(rbContains);
    h->addWidget(mode);

    auto *range = new QGroupBox(QStringLiteral("查询范围"), host);
    range->setObjectName(QStringLiteral("gbRange"));
    auto *rl = new QVBoxLayout(range);
    chkNoZero = new QCheckBox(QStringLiteral("零库存不显示"), range);
    chkNoZero->setObjectName(QStringLiteral("chkNoZero"));
    chkNoZero->setChecked(true);
    rl->addWidget(chkNoZero);
    rl->addStretch();
    h->addWidget(range);

    auto *right = new QVBoxLayout;
    QryBtn = new QPushButton(QStringLiteral("查询"), host);
    QryBtn->setObjectName(QStringLiteral("qryfind"));
    setTag(QryBtn);
    // QryBtn is not an auto-default button, so Enter in other fields does not start a search.
    // Enter in KeyMemo reaches the search through eventFilter instead.
    QryBtn->setAutoDefault(false);
    QryBtn->setMinimumHeight(36);
    QryBtn->setMaximumWidth(160);
    connect(QryBtn, &QPushButton::clicked, this, &TStockQryForm::QryBtnClick);
    right->addWidget(QryBtn);
    auto *dates = new QHBoxLayout;
    chkUpdateDate = new QCheckBox(QStringLiteral("更新日期"), host);
    chkUpdateDate->setObjectName(QStringLiteral("chkUpdateDate"));
    // The update-date range starts as the last 30 days up to today.
    dtpFrom = new QDateEdit(QDate::currentDate().addDays(-30), host);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = new QDateEdit(QDate::currentDate(), host);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit *d : {dtpFrom, dtpTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    dates->addWidget(chkUpdateDate);
    dates->addWidget(dtpFrom);
    dates->addWidget(new QLabel(QStringLiteral("至"), host));
    dates->addWidget(dtpTo);
    right->addLayout(dates);
    h->addLayout(right);
    h->addStretch();
}

void TStockQryForm::buildWebPanel(QWidget *host)
{
    auto *h = new QHBoxLayout(host);
    h->setContentsMargins(0, 0, 0, 0);
    // Without a factory, or if the factory returns null, the panel falls back to the blank frame
    // below.
    webView = webViewFactory() ? webViewFactory()(host) : nullptr;
    // m_realWebView records whether webView is a browser or only the placeholder frame.
    m_realWebView = webView != nullptr;
    if (!webView) {
        // The white placeholder keeps the panel's area looking like an empty page.
        auto *blank = new QFrame(host);
        blank->setAutoFillBackground(true);
        QPalette pal = blank->palette();
        pal.setColor(QPalette::Window, Qt::white);
        blank->setPalette(pal);
        webView = blank;
    }
    // The real browser and the placeholder get the same object name, so lookups and saved layouts
    // treat either one alike.
    webView->setObjectName(QStringLiteral("WebBrowser1"));
    // The view gets stretch 1, so it takes all the width the fixed-width checkbox column leaves.
    h->addWidget(webView, 1);
    auto *checks = new QVBoxLayout;
    chkHideWeb = new QCheckBox(QStringLiteral("自动隐藏网页"), host);
    chkHideWeb->setObjectName(QStringLiteral("chkHideWeb"));
    chkQryWeb = new QCheckBox(QStringLiteral("不同步网页"), host);
    chkQryWeb->setObjectName(QStringLiteral("chkQryWeb"));
    checks->addWidget(chkHideWeb);
    checks->addWidget(chkQryWeb);
    checks->addStretch();
    auto *side = new QWidget(host);
    side->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    side->setLayout(checks);
    h->addWidget(side);
    connect(chkHideWeb, &QCheckBox::clicked, this, &TStockQryForm::chkHideWebClick);
    connect(chkQryWeb, &QCheckBox::clicked, this, &TStockQryForm::chkQryWebClick);
}

void TStockQryForm::installWebView()
{
    // The factory set last gives the browser, also in place of an earlier one.
    if (!webViewFactory())
        return;
    QWidget *view = webViewFactory()(webPanel);
    if (!view)
        return;
    view->setObjectName(QStringLiteral("WebBrowser1"));
    // The cast relies on webPanel having been given its layout by buildWebPanel, which is a
    // QHBoxLayout.
    auto *h = static_cast<QHBoxLayout *>(webPanel->layout());
    // The new view takes the old one's slot, so the checkbox column stays at the right.
    h->replaceWidget(webView, view);
    // deleteLater rather than delete, since the old view may still be handling an event when this
    // runs.
    webView->deleteLater();
    webView = view;
    m_realWebView = true;
}

// ------------------------------------------------------------------ part-number box

bool TStockQryForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == KeyMemo && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The key event is consumed below, so Ctrl+Enter has to insert its line break by hand.
            if (k->modifiers() & Qt::ControlModifier)
                KeyMemo->textCursor().insertText(QStringLiteral("\n"));
            else if (QryBtn->isEnabled())
                QryBtnClick();
            // Enter is swallowed even when QryBtn is disabled, so a plain Enter never adds a line
            // to the box.
            return true;
        }
    }
    // Leaving the history list, by any means, shows the part-number box again.
    if (watched == lstHistory && event->type() == QEvent::FocusOut) {
        if (auto *stack = qobject_cast<QStackedWidget *>(KeyMemo->parentWidget()))
            stack->setCurrentWidget(KeyMemo);
    }
    return Tbaseform::eventFilter(watched, event);
}

void TStockQryForm::limitKeyLines()
{
    // Removing lines changes the text, which emits textChanged and re-enters this slot. The flag
    // stops that recursion.
    if (m_limiting)
        return;
    QTextDocument *doc = KeyMemo->document();
    if (doc->blockCount() <= MaxKeyLines)
        return;
    m_limiting = true;
    // The oldest (top) lines are dropped first. Pasting MaxKeyLines+3 lines removes the first
    // three and keeps the last MaxKeyLines.
    while (doc->blockCount() > MaxKeyLines) {
        QTextCursor c(doc->firstBlock());
        c.select(QTextCursor::BlockUnderCursor);
        // The first block has no separator before it, so BlockUnderCursor selects only its text.
        // Without extending the selection over the following break, an empty block would remain,
        // the block count would never fall, and this loop would not end.
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);   // and its line break
        c.removeSelectedText();
    }
    m_limiting = false;
}

void TStockQryForm::SetKey(const QString &key)
{
    // Replaces the whole box. The textChanged it causes trims a long key to MaxKeyLines.
    KeyMemo->setPlainText(key);
}

void TStockQryForm::lblHistoryClick()
{
    // The stack is KeyMemo's parent from buildSearchPanel and is not null-checked here.
    auto *stack = qobject_cast<QStackedWidget *>(KeyMemo->parentWidget());
    if (stack->currentWidget() == lstHistory) {
        stack->setCurrentWidget(KeyMemo);
        return;
    }
    lstHistory->clear();
    // The history is fetched again each time the list opens, so it reflects searches made since it
    // was last shown.
    lstHistory->addItems(BllSimpleIC().GetQryhistory());
    stack->setCurrentWidget(lstHistory);
    // Giving the list focus means that when it loses focus, eventFilter returns to the box.
    lstHistory->setFocus();
}

void TStockQryForm::lstHistoryDblClick()
{
    QListWidgetItem *item = lstHistory->currentItem();
    if (!item)
        return;
    const QString text = KeyMemo->toPlainText();
    // The chosen part number goes on a line of its own, without leaving an empty line between.
    if (text.isEmpty() || text.endsWith(QLatin1Char('\n')))
        KeyMemo->setPlainText(text + item->text());
    else
        KeyMemo->setPlainText(text + QLatin1Char('\n') + item->text());
}

// ------------------------------------------------------------------ web panel

int TStockQryForm::WebPanelHeight() const
{
    // Reports the height setWebHeight set, because setFixedHeight also sets the maximum height. A
    // hidden panel counts as 0.
    return webPanel->isHidden() ? 0 : webPanel->maximumHeight();
}

void TStockQryForm::setWebHeight(int h)
{
    // A negative height is treated as 0, and any height of 0 or less hides the panel.
    webPanel->setFixedHeight(qMax(0, h));
    webPanel->setVisible(h > 0);
}

void TStockQryForm::WebLoadFinished(bool ok)
{
    // A failed load hides the panel. With auto-hide checked, the panel shrinks to 1 pixel but
    // stays visible, so btnShowWebClick can bring it back to 180.
    setWebHeight(!ok ? 0 : chkHideWeb->isChecked() ? 1 : 180);
}

void TStockQryForm::btnShowWebClick()
{
    setWebHeight(180);
}

void TStockQryForm::chkHideWebClick()
{
    // The choice is stored as "1" or "0" under HideWeb.
    TSettingIni().setValue(QStringLiteral("HideWeb"), chkHideWeb->isChecked() ? QStringLiteral("1")
                                                                              : QStringLiteral("0"));
}

void TStockQryForm::chkQryWebClick()
{
    // Stored the same way under QryWeb.
    TSettingIni().setValue(QStringLiteral("QryWeb"), chkQryWeb->isChecked() ? QStringLiteral("1")
                                                                            : QStringLiteral("0"));
}
