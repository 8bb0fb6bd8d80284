/*
 * Sorts the reply rows of one search into sections as they are added, then answers the list's
 * questions by section and row index. init() must run before the first addRow(), because the
 * search kind it stores decides how the rows are keyed. Lookups go through section() and row(),
 * whose bounds checks turn an index outside the data into an empty or zero answer.
 */
#include "searchroutelistdata.h"

#include "service/replyenvelope.h"

using namespace Qt::StringLiterals;

void SearchRouteListData::init(qint64 criteriaType)
{
    m_data.clear();
    m_sectionOfKey.clear();
    m_stations.clear();
    m_searchCriteriaType = criteriaType;
}

void SearchRouteListData::addRow(const QJsonObject &row)
{
    QString key;
    if (m_searchCriteriaType == ByStation) {
        key = ReplyValue::text(row.value(u"zhanming"_s));
        // The first row of a station decides its id.
        if (!m_stations.contains(key))
            m_stations.insert(key, ReplyValue::integer(row.value(u"zhanid"_s)));
    }
    // m_sectionOfKey holds each key's index in m_data. Rows for stations A, B, A give section 0
    // (A, two rows) and section 1 (B, one row). A search by line leaves the key empty, so its rows
    // all share section 0.
    auto found = m_sectionOfKey.constFind(key);
    if (found == m_sectionOfKey.constEnd()) {
        // The size before the append is the index the new section will get, so this insert has to
        // come first.
        found = m_sectionOfKey.insert(key, m_data.size());
        m_data.append({key, {}});
    }
    m_data[*found].rows.append(row);
}

// The pointer leads into m_data, so it holds only until the next init() or addRow().
const SearchRouteListData::Section *SearchRouteListData::section(qint64 index) const
{
    return index >= 0 && index < m_data.size() ? &m_data[index] : nullptr;
}

const QJsonObject *SearchRouteListData::row(qint64 sectionIndex, qint64 rowIndex) const
{
    const Section *found = section(sectionIndex);
    if (!found || rowIndex < 0 || rowIndex >= found->rows.size())
        return nullptr;
    return &found->rows[rowIndex];
}

qint64 SearchRouteListData::RowCount(qint64 sectionIndex) const
{
    const Section *found = section(sectionIndex);
    return found ? found->rows.size() : 0;
}

qint64 SearchRouteListData::SectionCount() const
{
    return m_data.size();
}

QStringList SearchRouteListData::SectionTitle(qint64 sectionIndex) const
{
    const Section *found = section(sectionIndex);
    return found ? QStringList{found->key} : QStringList{};
}

QStringList SearchRouteListData::RowData(qint64 sectionIndex, qint64 rowIndex) const
{
    const QJsonObject *found = row(sectionIndex, rowIndex);
    return found ? QStringList{ReplyValue::text(found->value(u"xianluming"_s))} : QStringList{};
}

qint64 SearchRouteListData::getIDByRow(qint64 sectionIndex, qint64 rowIndex) const
{
    const QJsonObject *found = row(sectionIndex, rowIndex);
    return found ? ReplyValue::integer(found->value(u"xianlubanbenid"_s)) : 0;
}

QString SearchRouteListData::getNameByRow(qint64 sectionIndex, qint64 rowIndex) const
{
    const QJsonObject *found = row(sectionIndex, rowIndex);
    return found ? ReplyValue::text(found->value(u"xianluming"_s)) : QString();
}

QString SearchRouteListData::getStationNameByRow(qint64 sectionIndex, qint64) const
{
    const Section *found = section(sectionIndex);
    return found ? found->key : QString();
}

qint64 SearchRouteListData::getStationIDByRow(qint64 sectionIndex, qint64) const
{
    const Section *found = section(sectionIndex);
    // The empty key of a search by line is never put in m_stations, so its section answers 0 here.
    return found ? m_stations.value(found->key, 0) : 0;
}
