#include "rulelist.h"

#include "ui/baseform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QLabel>
#include <QMetaProperty>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QTextDocumentFragment>
#include <algorithm>

namespace {

// "&Save" shows as "Save"; "&&" is a literal "&".
QString withoutMnemonic(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        out += text.at(i);
    }
    return out;
}

QString captionProperty(const QObject *o)
{
    const QMetaObject *mo = o->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (QLatin1String(p.name()).compare(QLatin1String("caption"), Qt::CaseInsensitive) == 0
            && p.metaType().id() == QMetaType::QString)
            return p.read(o).toString();
    }
    const QVariant dynamic = o->property("caption");
    return dynamic.typeId() == QMetaType::QString ? dynamic.toString() : QString();
}

void collectControls(QObject *node, QWidget *form, const QString &prefix, QList<RuleItem> &out)
{
    for (QObject *child : node->children()) {
        if (qobject_cast<Tbaseform *>(child))
            continue;
        if (child->isWidgetType() && child->property("tag").toInt() > 0 && !child->objectName().isEmpty()) {
            const QString caption = RuleList::ControlCaption(child).trimmed();
            if (!caption.isEmpty())
                out.append({prefix + QStringLiteral("--") + caption, caption, form->objectName() + child->objectName()});
        }
        collectControls(child, form, prefix, out);
    }
}

} // namespace

QString RuleList::ControlCaption(const QObject *control)
{
    if (!control || qobject_cast<const QCheckBox *>(control) || qobject_cast<const QRadioButton *>(control))
        return {};
    if (auto *b = qobject_cast<const QAbstractButton *>(control))
        return withoutMnemonic(b->text());
    const QString caption = captionProperty(control);
    if (!caption.isEmpty())
        return caption;
    if (auto *l = qobject_cast<const QLabel *>(control)) {
        if (Qt::mightBeRichText(l->text()))
            return QTextDocumentFragment::fromHtml(l->text()).toPlainText();
        return l->text();
    }
    return {};
}

QList<RuleItem> RuleList::CollectFrom(QWidget *form)
{
    QList<RuleItem> items;
    if (!form || form->objectName().isEmpty())
        return items;
    const QString prefix = form->objectName() == QLatin1String("MainForm") ? MainCaption : form->windowTitle();
    collectControls(form, form, prefix, items);
    return items;
}

QList<RuleItem> RuleList::Collect()
{
    QList<QWidget *> forms;
    for (QWidget *w : QApplication::allWidgets())
        if (qobject_cast<Tbaseform *>(w))
            forms.append(w);
    // The same windows in the same order every time.
    std::sort(forms.begin(), forms.end(), [](const QWidget *a, const QWidget *b) {
        return a->objectName() != b->objectName() ? a->objectName() < b->objectName()
                                                  : a->windowTitle() < b->windowTitle();
    });
    QList<RuleItem> items;
    QSet<QString> keys;
    for (QWidget *form : forms)
        for (const RuleItem &item : CollectFrom(form))
            if (!keys.contains(item.key.toLower())) {
                keys.insert(item.key.toLower());
                items.append(item);
            }
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    std::stable_sort(items.begin(), items.end(), [&collator](const RuleItem &a, const RuleItem &b) {
        const int c = collator.compare(a.text, b.text);
        return c != 0 ? c < 0 : a.key < b.key;
    });
    return items;
}

const QStringList &RuleList::PurchaseWords()
{
    static const QStringList words{QStringLiteral("采购"), QStringLiteral("供应商"), QStringLiteral("缺货记录")};
    return words;
}

const QStringList &RuleList::SaleWords()
{
    static const QStringList words{QStringLiteral("客户"), QStringLiteral("销售"), QStringLiteral("询报价")};
    return words;
}

bool RuleList::ContainsAny(const QString &text, const QStringList &words)
{
    return std::any_of(words.begin(), words.end(), [&text](const QString &w) { return text.contains(w); });
}

// ------------------------------------------------------------------ TRuleListBox

TRuleListBox::TRuleListBox(QWidget *parent)
    : QListWidget(parent)
{
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    updateGrid();
}

void TRuleListBox::SetColumns(int columns)
{
    m_columns = qMax(1, columns);
    updateGrid();
}

void TRuleListBox::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    updateGrid();
}

void TRuleListBox::updateGrid()
{
    const int width = qMax(40, viewport()->width() / m_columns);
    const int height = fontMetrics().height() + 6;
    if (gridSize() != QSize(width, height))
        setGridSize(QSize(width, height));
}

void TRuleListBox::SetItems(const QList<RuleItem> &items)
{
    clear();
    for (const RuleItem &r : items) {
        auto *item = new QListWidgetItem(r.text, this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(KeyRole, r.key);
        item->setData(CaptionRole, r.caption);
        item->setToolTip(r.text);
    }
}

QString TRuleListBox::Key(int row) const
{
    const QListWidgetItem *i = item(row);
    return i ? i->data(KeyRole).toString() : QString();
}

int TRuleListBox::RowOfKey(const QString &key) const
{
    for (int row = 0; row < count(); ++row)
        if (Key(row).compare(key, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

bool TRuleListBox::Checked(int row) const
{
    const QListWidgetItem *i = item(row);
    return i && i->checkState() == Qt::Checked;
}

void TRuleListBox::SetChecked(int row, bool checked)
{
    if (QListWidgetItem *i = item(row))
        i->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TRuleListBox::SetAllChecked(bool checked)
{
    for (int row = 0; row < count(); ++row)
        SetChecked(row, checked);
}

void TRuleListBox::SetCheckedWhereTextHas(const QStringList &words, bool checked)
{
    for (int row = 0; row < count(); ++row)
        if (RuleList::ContainsAny(item(row)->text(), words))
            SetChecked(row, checked);
}

QStringList TRuleListBox::CheckedKeys() const
{
    QStringList keys;
    for (int row = 0; row < count(); ++row)
        if (Checked(row))
            keys << Key(row);
    return keys;
}

QStringList TRuleListBox::Texts() const
{
    QStringList texts;
    for (int row = 0; row < count(); ++row)
        texts << item(row)->text();
    return texts;
}
