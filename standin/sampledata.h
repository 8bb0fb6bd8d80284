#pragma once

// The stand-in's railway data and the questions the service answers from it: which lines run
// through a station, a line's stations, a station's lines and neighbours. SAMPLE DATA: the
// lines, codes and kilometres are approximate figures for tests and demos, not a reference.

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class SampleData
{
public:
    struct Station
    {
        qint64 id = 0;
        QString name;          // "zhanming"
        QString pinyinCode;    // "pinyinma"
        QString telegraphCode; // "dianbaoma", without the leading "-" users type
        QString tmis;          // "chezhandaima"
        QString company;       // "juming"
        QString province;      // "xingzhengquyuming"
        QString limitation;    // "yingyebanlixianzhi": one code character per limitation
        bool settlement = false;
        bool linePost = false;
    };

    struct Stop
    {
        const Station *station = nullptr;
        int km = 0;     // from the line's first station
        int branch = 0; // 0: on every branch; k: only on branch k
    };

    struct Line
    {
        qint64 versionId = 0;
        QString name;
        QString code;
        QString pageNo;
        QString remarks;
        bool isLoop = false;         // a loop names no end stations
        QList<Stop> stops;           // common part first, then each branch's own stations
        bool pageNoAsNumber = false; // "yema" goes out as a JSON number

        int branchCount() const;
        QList<Stop> branchStops(int branch) const; // 1-based, common stops included
    };

    struct Version
    {
        QDate date; // in force from this day until the next version's date
        QList<Line> lines;
    };

    static const SampleData &instance();

    const QList<Station> &stations() const { return m_stations; }
    const QList<Version> &versions() const { return m_versions; }
    const Station *stationById(qint64 id) const;
    const Station *stationByName(QStringView name) const;

    // The version in force on the day, or none before the first version.
    const Version *versionInForce(QDate day) const;

    // Stations matched by what a user types: "-AST" telegraph code, "ASH" pinyin code,
    // "53759" TMIS number, otherwise the start of the Chinese name.
    QList<const Station *> findStations(const QString &text) const;
    // Lines matched by line code ("SDA") or by a part of the line name ("沈大线").
    QList<const Line *> findLines(const Version &version, const QString &text) const;

    // Rows of the route search reply ("zhanming", "zhanid", "xianluming", "xianlubanbenid").
    QJsonArray routeRowsByStation(const Version &version, const QString &text) const;
    QJsonArray routeRowsByLine(const Version &version, const QString &text) const;

    // The line of this version that the version id names, looked up in whichever version the
    // id comes from: a link from another data date still finds the same line.
    const Line *lineForVersionId(const Version &version, qint64 versionId) const;

    // The "data" payloads of the line and station detail replies.
    QJsonObject routeDetail(const Version &version, const Line &line) const;
    QJsonObject stationDetail(const Version &version, const Station &station) const;

    // Explanation of the limitation codes: code character -> [short name, explanation].
    QJsonObject limitationExplanation() const;

private:
    SampleData();
    QJsonObject stationObject(const Stop &stop) const;

    QList<Station> m_stations;
    QList<Version> m_versions;
};
