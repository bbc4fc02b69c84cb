#include "report/model/dataset.h"

namespace vel {

void DataSet::define(const QStringList &fields, int declaredWidth)
{
    m_fields.clear();
    m_rows.clear();
    for (const QString &f : fields)
        if (!f.isEmpty() && !m_fields.contains(f, Qt::CaseInsensitive))
            m_fields << f;
    m_width = declaredWidth;
    m_open = !m_fields.isEmpty();
}

void DataSet::close()
{
    m_fields.clear();
    m_rows.clear();
    m_open = false;
}

int DataSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSet::appendRow(const QStringList &values)
{
    if (!m_open)
        return -1;
    QStringList row = values.mid(0, m_fields.size());
    while (row.size() < m_fields.size())
        row << QString();
    m_rows.append(row);
    return int(m_rows.size()) - 1;
}

void DataSet::setValue(int row, int field, const QString &value)
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return;
    m_rows[row][field] = value;
}

bool DataSet::setValue(int row, const QString &field, const QString &value)
{
    const int f = fieldIndex(field);
    if (f < 0)
        return false;
    setValue(row, f, value);
    return true;
}

QString DataSet::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return QString();
    return m_rows.at(row).at(field);
}

QString DataSet::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

QStringList splitFieldList(const QString &text)
{
    return text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace vel
