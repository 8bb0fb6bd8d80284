/*
 * Builds the JSON body of a successful search as one flat list of rows, one per line, with the
 * station's name and id repeated in each.
 */
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

// An accepted search reply: for each entry of linesPerStation, a station "站<i>" with that many
// lines "线<i>-<j>".
inline QByteArray searchReply(const QList<int> &linesPerStation)
{
    using namespace Qt::StringLiterals;
    QJsonArray rows;
    for (int s = 0; s < linesPerStation.size(); ++s) {
        // A count of 0 adds no row, so that station is missing from the reply while later ones
        // keep their index.
        for (int l = 0; l < linesPerStation.at(s); ++l) {
            rows.append(QJsonObject{{u"zhanming"_s, u"站%1"_s.arg(s)},
                                    {u"zhanid"_s, 100 + s},
                                    {u"xianluming"_s, u"线%1-%2"_s.arg(s).arg(l)},
                                    {u"xianlubanbenid"_s, 1000 + 10 * s + l}});
        }
    }
    const QJsonObject envelope{{u"confirmed"_s, true},
                               {u"success"_s, true},
                               {u"confirmString"_s, QString()},
                               {u"data"_s, QJsonObject{{u"data"_s, rows}}}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}
