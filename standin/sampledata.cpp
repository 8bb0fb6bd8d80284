/*
 * Keeps a small railway timetable of stations, lines and dated versions in memory and answers
 * searches on it, partly as JSON objects. The static tables name stations by text; the constructor
 * turns them into Station objects first and then into versions whose stops point at those
 * stations. A query usually picks a version by date, finds stations or lines from typed text, and
 * then builds the route or station detail from the chosen line or station. Because stops and
 * results are pointers into the shared data, station identity is compared by address.
 */
#include "sampledata.h"

#include <QJsonValue>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Bit values, so a station can be both kinds at once: Settlement | LinePost is 3. The constructor
// tests each bit separately.
enum Flag { Plain = 0, Settlement = 1, LinePost = 2 };

// Source form of a station. The name is the key that StopRow uses, so it must be unique:
// stationByName returns the first match. The company is not stored here but derived from the
// telegraph code.
struct StationRow
{
    qint64 id;
    QString name, pinyin, telegraph, tmis, province, limitation;
    int flags;
};

// SAMPLE DATA. Real station names; codes, numbers and kilometres are approximate.
// The telegraph code's last letter names the railway company: T Shenyang, B Harbin, P Beijing.
const QList<StationRow> &stationRows()
{
    // clang-format off
    static const QList<StationRow> rows = {
        // id    name            pinyin   telegraph tmis      province       limitation  flags
        {10001, u"哈尔滨"_s,     u"HEB"_s, u"HBB"_s, u"50101"_s, u"黑龙江省"_s, u""_s, Settlement},
        {10002, u"双城堡"_s,     u"SCB"_s, u"SZB"_s, u"50230"_s, u"黑龙江省"_s, u"包"_s, Plain},
        {10003, u"陶赖昭"_s,     u"TLZ"_s, u"TPT"_s, u"51412"_s, u"吉林省"_s, u"行包"_s, Plain},
        {10004, u"德惠"_s,       u"DHU"_s, u"DHT"_s, u"51439"_s, u"吉林省"_s, u""_s, Plain},
        {10005, u"长春"_s,       u"CCH"_s, u"CCT"_s, u"51300"_s, u"吉林省"_s, u""_s, Settlement},
        {10006, u"公主岭"_s,     u"GZL"_s, u"GLT"_s, u"51506"_s, u"吉林省"_s, u""_s, Plain},
        {10007, u"四平"_s,       u"SPI"_s, u"SPT"_s, u"51600"_s, u"吉林省"_s, u""_s, Settlement},
        {10008, u"昌图"_s,       u"CTU"_s, u"CTT"_s, u"52312"_s, u"辽宁省"_s, u""_s, Plain},
        {10009, u"开原"_s,       u"KYU"_s, u"KYT"_s, u"52326"_s, u"辽宁省"_s, u""_s, Plain},
        {10010, u"铁岭"_s,       u"TLI"_s, u"TLT"_s, u"52340"_s, u"辽宁省"_s, u""_s, Plain},
        {10011, u"沈阳北"_s,     u"SYB"_s, u"SBT"_s, u"53201"_s, u"辽宁省"_s, u""_s, Settlement},
        {10012, u"浑河线路所"_s, u"HHX"_s, u"HHT"_s, u"53226"_s, u"辽宁省"_s, u"客行包票"_s, LinePost},
        {10013, u"苏家屯"_s,     u"SJT"_s, u"SXT"_s, u"53311"_s, u"辽宁省"_s, u""_s, Settlement},
        {10014, u"辽阳"_s,       u"LYA"_s, u"LYT"_s, u"53620"_s, u"辽宁省"_s, u""_s, Plain},
        {10015, u"鞍山"_s,       u"ASH"_s, u"AST"_s, u"53759"_s, u"辽宁省"_s, u""_s, Plain},
        {10016, u"汤岗子"_s,     u"TGZ"_s, u"TGT"_s, u"53762"_s, u"辽宁省"_s, u"※"_s, Plain},
        {10017, u"千山"_s,       u"QSH"_s, u"QST"_s, u"53766"_s, u"辽宁省"_s, u"包"_s, Plain},
        {10018, u"海城"_s,       u"HCH"_s, u"HCT"_s, u"53784"_s, u"辽宁省"_s, u""_s, Plain},
        {10019, u"大石桥"_s,     u"DSQ"_s, u"DQT"_s, u"54010"_s, u"辽宁省"_s, u""_s, Settlement},
        {10020, u"老边"_s,       u"LBI"_s, u"LBT"_s, u"54015"_s, u"辽宁省"_s, u"行包"_s, Plain},
        {10021, u"营口"_s,       u"YKO"_s, u"YKT"_s, u"54018"_s, u"辽宁省"_s, u""_s, Plain},
        {10022, u"盖州"_s,       u"GZH"_s, u"GXT"_s, u"54022"_s, u"辽宁省"_s, u""_s, Plain},
        {10023, u"熊岳城"_s,     u"XYC"_s, u"XYT"_s, u"54037"_s, u"辽宁省"_s, u""_s, Plain},
        {10024, u"瓦房店"_s,     u"WFD"_s, u"WDT"_s, u"54151"_s, u"辽宁省"_s, u""_s, Plain},
        {10025, u"金州"_s,       u"JZH"_s, u"JUT"_s, u"54242"_s, u"辽宁省"_s, u""_s, Settlement},
        {10026, u"大连"_s,       u"DLI"_s, u"DLT"_s, u"54300"_s, u"辽宁省"_s, u""_s, Settlement},
        {10027, u"哈尔滨西"_s,   u"HEX"_s, u"VAB"_s, u"50115"_s, u"黑龙江省"_s, u""_s, Plain},
        {10028, u"长春西"_s,     u"CCX"_s, u"CRT"_s, u"51318"_s, u"吉林省"_s, u""_s, Plain},
        {10029, u"沙岭线路所"_s, u"SLX"_s, u"SLT"_s, u"53235"_s, u"辽宁省"_s, u"客行包票"_s, LinePost},
        {10030, u"鞍山西"_s,     u"ASX"_s, u"AXT"_s, u"53771"_s, u"辽宁省"_s, u"行包"_s, Plain},
        {10031, u"营口东"_s,     u"YKD"_s, u"YGT"_s, u"54026"_s, u"辽宁省"_s, u"行包"_s, Plain},
        {10032, u"大连北"_s,     u"DLB"_s, u"DFT"_s, u"54310"_s, u"辽宁省"_s, u"行"_s, Plain},
        {10033, u"北京"_s,       u"BJI"_s, u"BJP"_s, u"10001"_s, u"北京市"_s, u""_s, Settlement},
        {10034, u"天津"_s,       u"TJI"_s, u"TJP"_s, u"12001"_s, u"天津市"_s, u""_s, Settlement},
        {10035, u"唐山"_s,       u"TSH"_s, u"TSP"_s, u"13501"_s, u"河北省"_s, u""_s, Plain},
        {10036, u"山海关"_s,     u"SHG"_s, u"SHT"_s, u"15001"_s, u"河北省"_s, u""_s, Settlement},
        {10037, u"锦州"_s,       u"JZO"_s, u"JZT"_s, u"16201"_s, u"辽宁省"_s, u""_s, Settlement},
        {10038, u"沈阳"_s,       u"SYA"_s, u"SYT"_s, u"53200"_s, u"辽宁省"_s, u""_s, Settlement},
        {10039, u"皇姑屯"_s,     u"HGT"_s, u"HTT"_s, u"53205"_s, u"辽宁省"_s, u"票"_s, Plain},
        {10040, u"沈阳东"_s,     u"SYD"_s, u"SDT"_s, u"53218"_s, u"辽宁省"_s, u""_s, Plain},
        {10041, u"文官屯"_s,     u"WGT"_s, u"WGT"_s, u"53209"_s, u"辽宁省"_s, u"客行包"_s, Plain},
        // The Lianyungang-Lanzhou line, a long line of its own. 灵宝西线路所 is both a line post
        // and a settlement station; 观音堂 carries a limitation code ("危") that the explanation
        // table does not know.
        {10042, u"连云港"_s, u"LYG"_s, u"UIH"_s, u"39001"_s, u"江苏省"_s, u""_s, Settlement},
        {10043, u"新浦"_s, u"XPU"_s, u"XPH"_s, u"39002"_s, u"江苏省"_s, u""_s, Plain},
        {10044, u"东海"_s, u"DHA"_s, u"DHH"_s, u"39003"_s, u"江苏省"_s, u""_s, Plain},
        {10045, u"阿湖"_s, u"AHU"_s, u"AHH"_s, u"39004"_s, u"江苏省"_s, u"包"_s, Plain},
        {10046, u"新沂"_s, u"XYI"_s, u"VIH"_s, u"39005"_s, u"江苏省"_s, u""_s, Plain},
        {10047, u"邳州"_s, u"PZH"_s, u"PJH"_s, u"39006"_s, u"江苏省"_s, u""_s, Plain},
        {10048, u"大许家"_s, u"DXJ"_s, u"DKH"_s, u"39007"_s, u"江苏省"_s, u"行包"_s, Plain},
        {10049, u"徐州"_s, u"XZH"_s, u"XCH"_s, u"39008"_s, u"江苏省"_s, u""_s, Settlement},
        {10050, u"夹河寨"_s, u"JHZ"_s, u"JZH"_s, u"39009"_s, u"江苏省"_s, u"票"_s, Plain},
        {10051, u"黄口"_s, u"HKO"_s, u"KOH"_s, u"39010"_s, u"安徽省"_s, u""_s, Plain},
        {10052, u"砀山"_s, u"DSH"_s, u"DKF"_s, u"39011"_s, u"安徽省"_s, u""_s, Plain},
        {10053, u"虞城县"_s, u"YCX"_s, u"IXF"_s, u"39012"_s, u"河南省"_s, u""_s, Plain},
        {10054, u"商丘"_s, u"SQI"_s, u"SQF"_s, u"39013"_s, u"河南省"_s, u""_s, Settlement},
        {10055, u"宁陵"_s, u"NLI"_s, u"NLF"_s, u"39014"_s, u"河南省"_s, u"行"_s, Plain},
        {10056, u"民权"_s, u"MQU"_s, u"MQF"_s, u"39015"_s, u"河南省"_s, u""_s, Plain},
        {10057, u"兰考"_s, u"LKA"_s, u"LKF"_s, u"39016"_s, u"河南省"_s, u""_s, Plain},
        {10058, u"开封"_s, u"KFE"_s, u"KFF"_s, u"39017"_s, u"河南省"_s, u""_s, Plain},
        {10059, u"中牟"_s, u"ZMU"_s, u"ZGF"_s, u"39018"_s, u"河南省"_s, u""_s, Plain},
        {10060, u"圃田"_s, u"PTI"_s, u"PTF"_s, u"39019"_s, u"河南省"_s, u"客行包"_s, Plain},
        {10061, u"郑州"_s, u"ZZH"_s, u"ZZF"_s, u"39020"_s, u"河南省"_s, u""_s, Settlement},
        {10062, u"荥阳"_s, u"XYA"_s, u"YYF"_s, u"39021"_s, u"河南省"_s, u""_s, Plain},
        {10063, u"上街"_s, u"SJI"_s, u"SJF"_s, u"39022"_s, u"河南省"_s, u""_s, Plain},
        {10064, u"巩义"_s, u"GYI"_s, u"GXF"_s, u"39023"_s, u"河南省"_s, u""_s, Plain},
        {10065, u"孝义"_s, u"XYX"_s, u"XIF"_s, u"39024"_s, u"河南省"_s, u"包"_s, Plain},
        {10066, u"偃师"_s, u"YSH"_s, u"YSF"_s, u"39025"_s, u"河南省"_s, u""_s, Plain},
        {10067, u"洛阳东"_s, u"LYD"_s, u"LDF"_s, u"39026"_s, u"河南省"_s, u""_s, Plain},
        {10068, u"洛阳"_s, u"LYY"_s, u"LYF"_s, u"39027"_s, u"河南省"_s, u""_s, Settlement},
        {10069, u"新安县"_s, u"XAX"_s, u"EAF"_s, u"39028"_s, u"河南省"_s, u""_s, Plain},
        {10070, u"义马"_s, u"YMA"_s, u"YMF"_s, u"39029"_s, u"河南省"_s, u""_s, Plain},
        {10071, u"渑池"_s, u"MCH"_s, u"MCF"_s, u"39030"_s, u"河南省"_s, u""_s, Plain},
        {10072, u"观音堂"_s, u"GYT"_s, u"KTF"_s, u"39031"_s, u"河南省"_s, u"行危"_s, Plain},
        {10073, u"三门峡"_s, u"SMX"_s, u"SMF"_s, u"39032"_s, u"河南省"_s, u""_s, Plain},
        {10074, u"灵宝"_s, u"LBA"_s, u"LBF"_s, u"39033"_s, u"河南省"_s, u""_s, Plain},
        {10075, u"灵宝西线路所"_s, u"LBX"_s, u"LPF"_s, u"39034"_s, u"河南省"_s, u"客行包票"_s, Settlement | LinePost},
        {10076, u"阌乡"_s, u"WXI"_s, u"WXY"_s, u"39035"_s, u"河南省"_s, u""_s, Plain},
        {10077, u"潼关"_s, u"TGU"_s, u"TGY"_s, u"39036"_s, u"陕西省"_s, u""_s, Plain},
        {10078, u"华山"_s, u"HSH"_s, u"HSY"_s, u"39037"_s, u"陕西省"_s, u""_s, Plain},
        {10079, u"华县"_s, u"HXI"_s, u"HXY"_s, u"39038"_s, u"陕西省"_s, u""_s, Plain},
        {10080, u"渭南"_s, u"WNA"_s, u"WNY"_s, u"39039"_s, u"陕西省"_s, u""_s, Plain},
        {10081, u"新丰镇"_s, u"XFZ"_s, u"XFY"_s, u"39040"_s, u"陕西省"_s, u"客"_s, Plain},
        {10082, u"临潼"_s, u"LTO"_s, u"LTY"_s, u"39041"_s, u"陕西省"_s, u""_s, Plain},
        {10083, u"西安"_s, u"XAN"_s, u"XAY"_s, u"39042"_s, u"陕西省"_s, u""_s, Settlement},
        {10084, u"咸阳"_s, u"XYN"_s, u"XOY"_s, u"39043"_s, u"陕西省"_s, u""_s, Plain},
        {10085, u"兴平"_s, u"XPI"_s, u"XPY"_s, u"39044"_s, u"陕西省"_s, u""_s, Plain},
        {10086, u"武功"_s, u"WGO"_s, u"WGY"_s, u"39045"_s, u"陕西省"_s, u""_s, Plain},
        {10087, u"杨凌"_s, u"YLI"_s, u"YSY"_s, u"39046"_s, u"陕西省"_s, u""_s, Plain},
        {10088, u"绛帐"_s, u"JZA"_s, u"JZY"_s, u"39047"_s, u"陕西省"_s, u"行包"_s, Plain},
        {10089, u"蔡家坡"_s, u"CJP"_s, u"CJY"_s, u"39048"_s, u"陕西省"_s, u""_s, Plain},
        {10090, u"虢镇"_s, u"GZE"_s, u"GZY"_s, u"39049"_s, u"陕西省"_s, u""_s, Plain},
        {10091, u"宝鸡"_s, u"BJA"_s, u"BJY"_s, u"39050"_s, u"陕西省"_s, u""_s, Settlement},
        {10092, u"晁峪"_s, u"CYU"_s, u"CYY"_s, u"39051"_s, u"陕西省"_s, u"※"_s, Plain},
        {10093, u"拓石"_s, u"TSI"_s, u"TSJ"_s, u"39052"_s, u"甘肃省"_s, u""_s, Plain},
        {10094, u"元龙"_s, u"YLO"_s, u"YLJ"_s, u"39053"_s, u"甘肃省"_s, u""_s, Plain},
        {10095, u"伯阳"_s, u"BYA"_s, u"BYJ"_s, u"39054"_s, u"甘肃省"_s, u""_s, Plain},
        {10096, u"天水"_s, u"TSU"_s, u"TJJ"_s, u"39055"_s, u"甘肃省"_s, u""_s, Settlement},
        {10097, u"甘谷"_s, u"GGU"_s, u"GGJ"_s, u"39056"_s, u"甘肃省"_s, u""_s, Plain},
        {10098, u"武山"_s, u"WSH"_s, u"WSJ"_s, u"39057"_s, u"甘肃省"_s, u""_s, Plain},
        {10099, u"陇西"_s, u"LXI"_s, u"LXJ"_s, u"39058"_s, u"甘肃省"_s, u""_s, Plain},
        {10100, u"文峰"_s, u"WFE"_s, u"WFJ"_s, u"39059"_s, u"甘肃省"_s, u"票"_s, Plain},
        {10101, u"定西"_s, u"DXI"_s, u"DSJ"_s, u"39060"_s, u"甘肃省"_s, u""_s, Plain},
        {10102, u"榆中"_s, u"YZH"_s, u"IZJ"_s, u"39061"_s, u"甘肃省"_s, u""_s, Plain},
        {10103, u"兰州东"_s, u"LZD"_s, u"LVJ"_s, u"39062"_s, u"甘肃省"_s, u""_s, Plain},
        {10104, u"兰州"_s, u"LZH"_s, u"LZJ"_s, u"39063"_s, u"甘肃省"_s, u""_s, Settlement},
    };
    // clang-format on
    return rows;
}

// The company follows the code and not the province: 山海关 lies in 河北省, but its code SHT ends in T
// and gives 沈阳局集团公司. The match is case-sensitive, and an unknown last letter gives a null string.
QString companyOf(const QString &telegraphCode)
{
    // back() must not be called on an empty string, so an empty code is turned into a zero
    // character that falls through to default.
    switch (telegraphCode.isEmpty() ? u'\0' : telegraphCode.back().unicode()) {
    case u'T':
        return u"沈阳局集团公司"_s;
    case u'B':
        return u"哈尔滨局集团公司"_s;
    case u'P':
        return u"北京局集团公司"_s;
    case u'H':
        return u"上海局集团公司"_s;
    case u'F':
        return u"郑州局集团公司"_s;
    case u'Y':
        return u"西安局集团公司"_s;
    case u'J':
        return u"兰州局集团公司"_s;
    default:
        return QString();
    }
}

// A stop as written in the tables, tied to its station by name only. km counts from the start of
// the line, on branches too. Branch 0 is the part common to all branches; numbers from 1 mark the
// stops of a single branch.
struct StopRow
{
    QString name;
    int km;
    int branch = 0;
};

// One line as it stands in one version. versionId differs between versions of the same line, as
// with 1101 and 2101 for 哈大线, so the name is what links them and must be spelled the same in each
// version.
struct LineRow
{
    qint64 versionId;
    QString name, code, pageNo, remarks;
    bool isLoop;
    QList<StopRow> stops;
    bool pageNoAsNumber = false; // some versions of the service send "yema" as a JSON number
};

// A complete set of lines that applies from date on, until a later version replaces it.
struct VersionRow
{
    QDate date;
    QList<LineRow> lines;
};

// SAMPLE DATA. Two data dates: the 2021 tables moved a station, opened a loop line, re-measured
// the Yingkou branch and renumbered the pages.
QList<VersionRow> versionRows()
{
    // clang-format off
    const auto harbinDalian = [](bool v2021) {
        QList<StopRow> stops = {
            {u"哈尔滨"_s, 0}, {u"双城堡"_s, 56}, {u"陶赖昭"_s, 120}, {u"德惠"_s, 182},
            {u"长春"_s, 242}, {u"公主岭"_s, 306}, {u"四平"_s, 357}, {u"昌图"_s, 411},
            {u"开原"_s, 448}, {u"铁岭"_s, 478}, {u"沈阳北"_s, 544}, {u"浑河线路所"_s, 556},
            {u"苏家屯"_s, 564}, {u"辽阳"_s, 609}, {u"鞍山"_s, 636},
        };
        // The two stations exclude each other by version, yet both stay in the station table
        // because all versions resolve their names there. In 2021 汤岗子 can therefore still be found
        // by name but lies on no line.
        stops += v2021 ? StopRow{u"千山"_s, 650} : StopRow{u"汤岗子"_s, 647};
        stops += {{u"海城"_s, 666}, {u"大石桥"_s, 697}, {u"盖州"_s, 732}, {u"熊岳城"_s, 758},
                  {u"瓦房店"_s, 839}, {u"金州"_s, 910}, {u"大连"_s, 944}};
        return stops;
    };
    // The distances equal those of 哈大线 minus the 544 km at 沈阳北: 鞍山 is 636 - 544 = 92 and 大连 944 -
    // 544 = 400. A change to the shared stretch has to be made in both lists.
    const auto shenyangDalian = [](bool v2021) {
        QList<StopRow> stops = {
            {u"沈阳北"_s, 0}, {u"浑河线路所"_s, 12}, {u"苏家屯"_s, 20}, {u"辽阳"_s, 65},
            {u"鞍山"_s, 92},
        };
        stops += v2021 ? StopRow{u"千山"_s, 106} : StopRow{u"汤岗子"_s, 103};
        // Stops of a branch follow the common part in travel order, since branchStops only filters
        // and does not sort. Branch 2 thus runs from 大石桥 at 153 to 老边 at 170, with the kilometres
        // carried on from the common part.
        stops += {{u"海城"_s, 122}, {u"大石桥"_s, 153},
                  // branch 1: on to Dalian
                  {u"盖州"_s, 188, 1}, {u"熊岳城"_s, 214, 1}, {u"瓦房店"_s, 295, 1},
                  {u"金州"_s, 366, 1}, {u"大连"_s, 400, 1},
                  // branch 2: the Yingkou branch
                  {u"老边"_s, 170, 2}, {u"营口"_s, v2021 ? 176 : 177, 2}};
        return stops;
    };
    const QList<StopRow> harbinDalianHighSpeed = {
        {u"哈尔滨西"_s, 0}, {u"长春西"_s, 247}, {u"沈阳北"_s, 546}, {u"沙岭线路所"_s, 560},
        {u"鞍山西"_s, 640}, {u"营口东"_s, 720}, {u"大连北"_s, 921},
    };
    const QList<StopRow> beijingShenyang = {
        {u"北京"_s, 0}, {u"天津"_s, 137}, {u"唐山"_s, 263}, {u"山海关"_s, 415},
        {u"锦州"_s, 597}, {u"沈阳"_s, 841},
    };
    const QList<StopRow> lianyungangLanzhou = {
        {u"连云港"_s, 0}, {u"新浦"_s, 28}, {u"东海"_s, 62}, {u"阿湖"_s, 96},
        {u"新沂"_s, 118}, {u"邳州"_s, 158}, {u"大许家"_s, 196}, {u"徐州"_s, 224},
        {u"夹河寨"_s, 252}, {u"黄口"_s, 260}, {u"砀山"_s, 290}, {u"虞城县"_s, 330},
        {u"商丘"_s, 362}, {u"宁陵"_s, 395}, {u"民权"_s, 421}, {u"兰考"_s, 462},
        {u"开封"_s, 520}, {u"中牟"_s, 568}, {u"圃田"_s, 580}, {u"郑州"_s, 592},
        {u"荥阳"_s, 620}, {u"上街"_s, 640}, {u"巩义"_s, 672}, {u"孝义"_s, 685},
        {u"偃师"_s, 712}, {u"洛阳东"_s, 730}, {u"洛阳"_s, 740}, {u"新安县"_s, 770},
        {u"义马"_s, 798}, {u"渑池"_s, 818}, {u"观音堂"_s, 845}, {u"三门峡"_s, 892},
        {u"灵宝"_s, 955}, {u"灵宝西线路所"_s, 962}, {u"阌乡"_s, 990}, {u"潼关"_s, 1020},
        {u"华山"_s, 1056}, {u"华县"_s, 1080}, {u"渭南"_s, 1120}, {u"新丰镇"_s, 1150},
        {u"临潼"_s, 1160}, {u"西安"_s, 1190}, {u"咸阳"_s, 1216}, {u"兴平"_s, 1245},
        {u"武功"_s, 1283}, {u"杨凌"_s, 1295}, {u"绛帐"_s, 1310}, {u"蔡家坡"_s, 1330},
        {u"虢镇"_s, 1350}, {u"宝鸡"_s, 1364}, {u"晁峪"_s, 1390}, {u"拓石"_s, 1420},
        {u"元龙"_s, 1448}, {u"伯阳"_s, 1470}, {u"天水"_s, 1505}, {u"甘谷"_s, 1558},
        {u"武山"_s, 1596}, {u"陇西"_s, 1640}, {u"文峰"_s, 1660}, {u"定西"_s, 1700},
        {u"榆中"_s, 1735}, {u"兰州东"_s, 1752}, {u"兰州"_s, 1759},
    };
    // 沈阳北 appears as both first and last stop, at 0 and at 66 km. This closes the loop and makes
    // stationDetail report two passes for that station.
    const QList<StopRow> shenyangLoop = {
        {u"沈阳北"_s, 0}, {u"皇姑屯"_s, 6}, {u"沈阳"_s, 13}, {u"苏家屯"_s, 28},
        {u"沈阳东"_s, 50}, {u"文官屯"_s, 58}, {u"沈阳北"_s, 66},
    };

    // Versions must be listed from oldest to newest, because versionInForce keeps the last one
    // that fits. Line ids must not repeat across versions, or lineForVersionId could resolve an id
    // to the wrong name.
    return {
        {QDate(2019, 1, 1),
         {
             {1101, u"哈大线"_s, u"HDA"_s, u"12"_s,
              u"沈阳北至苏家屯间经浑河线路所。汤岗子站临时停办客运业务。"_s, false, harbinDalian(false)},
             {1102, u"沈大线"_s, u"SDA"_s, u"13"_s, u""_s, false, shenyangDalian(false)},
             {1103, u"哈大客专"_s, u"HDK"_s, u"15"_s, u"本线为客运专线，里程按线路实际长度计算。"_s,
              false, harbinDalianHighSpeed},
             {1104, u"京沈线"_s, u"JSH"_s, u"3"_s, u"北京至山海关间属北京局集团公司。"_s, false,
              beijingShenyang},
             {1106, u"陇海线"_s, u"LHA"_s, u"20"_s, u"灵宝西线路所为郑州、西安局集团公司分界。"_s, false,
              lianyungangLanzhou},
         }},
        {QDate(2021, 1, 1),
         {
             {2101, u"哈大线"_s, u"HDA"_s, u"14"_s,
              u"沈阳北至苏家屯间经浑河线路所。汤岗子站撤销，新设千山站。"_s, false, harbinDalian(true)},
             {2102, u"沈大线"_s, u"SDA"_s, u"15"_s, u""_s, false, shenyangDalian(true)},
             {2103, u"哈大客专"_s, u"HDK"_s, u"17"_s, u"本线为客运专线，里程按线路实际长度计算。"_s,
              false, harbinDalianHighSpeed},
             {2104, u"京沈线"_s, u"JSH"_s, u"3"_s, u"北京至山海关间属北京局集团公司。"_s, false,
              beijingShenyang},
             {2105, u"沈阳环线"_s, u"SYH"_s, u"16"_s, u"环线：沈阳北站在本线首末各出现一次。"_s, true,
              shenyangLoop},
             {2106, u"陇海线"_s, u"LHA"_s, u"21"_s, u"灵宝西线路所为郑州、西安局集团公司分界。"_s, false,
              lianyungangLanzhou, true},
         }},
    };
    // clang-format on
}

// Tests explicit ASCII ranges because QChar::isLetter also accepts Chinese characters, which would
// send a typed station name to the code search. Empty text gives false, although all_of alone
// would give true.
bool isAsciiLetters(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

// Accepts only 0 to 9; digits of other scripts or full-width digits are not counted and are
// searched as a name instead. Empty text gives false.
bool isDigits(const QString &text)
{
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// Returns the highest branch number, so branches must be numbered from 1 without gaps. Starting at
// 1 makes a line without branches count as a single one: 哈大线 gives 1 and 沈大线 gives 2.
int SampleData::Line::branchCount() const
{
    int count = 1;
    for (const Stop &stop : stops)
        count = std::max(count, stop.branch);
    return count;
}

// Joins the common part with one branch in stored order, which gives a continuous path. For 沈大线,
// branch 2 has the 8 common stops plus 老边 and 营口, 10 in total. On a line without branches, branch
// 1 returns the whole line.
QList<SampleData::Stop> SampleData::Line::branchStops(int branch) const
{
    QList<Stop> result;
    for (const Stop &stop : stops) {
        if (stop.branch == 0 || stop.branch == branch)
            result.append(stop);
    }
    return result;
}

// Stations must be complete before any line is built, because each stop keeps a pointer into
// m_stations. Adding a station later could move the elements and leave those pointers dangling.
SampleData::SampleData()
{
    for (const StationRow &row : stationRows()) {
        m_stations.append({row.id, row.name, row.pinyin, row.telegraph, row.tmis,
                           companyOf(row.telegraph), row.province, row.limitation,
                           (row.flags & Settlement) != 0, (row.flags & LinePost) != 0});
    }
    for (const VersionRow &versionRow : versionRows()) {
        Version version{versionRow.date, {}};
        for (const LineRow &lineRow : versionRow.lines) {
            Line line{lineRow.versionId, lineRow.name,   lineRow.code, lineRow.pageNo,
                      lineRow.remarks,   lineRow.isLoop, {},           lineRow.pageNoAsNumber};
            for (const StopRow &stopRow : lineRow.stops) {
                const Station *station = stationByName(stopRow.name);
                // A misspelled station name stops a debug build here. In a release build the
                // assertion is compiled out and the stop is left out, so a null station never
                // reaches a line.
                Q_ASSERT_X(station, "SampleData", "a line names a station missing from the table");
                if (station)
                    line.stops.append({station, stopRow.km, stopRow.branch});
            }
            version.lines.append(line);
        }
        m_versions.append(version);
    }
}

// Built on the first call, with initialisation that C++ makes thread-safe, and kept until the
// program ends. Pointers obtained through it therefore stay usable between calls.
const SampleData &SampleData::instance()
{
    static const SampleData data;
    return data;
}

// Returns a pointer into m_stations, or null for an unknown id. That pointer is suitable for
// stationDetail, which compares addresses.
const SampleData::Station *SampleData::stationById(qint64 id) const
{
    const auto it = std::find_if(m_stations.begin(), m_stations.end(),
                                 [id](const Station &s) { return s.id == id; });
    return it == m_stations.end() ? nullptr : &*it;
}

// Needs the full, exact name, unlike findStations, which accepts a prefix. The constructor uses it
// to resolve the stops, so it has to work while only the stations are loaded.
const SampleData::Station *SampleData::stationByName(QStringView name) const
{
    const auto it = std::find_if(m_stations.begin(), m_stations.end(),
                                 [name](const Station &s) { return s.name == name; });
    return it == m_stations.end() ? nullptr : &*it;
}

// Walks the versions in ascending order and keeps the last one whose date is not after day.
// 2020-06-15 gives the 2019 version and 2021-01-01 already the 2021 one. A day before 2019 or an
// invalid date gives null.
const SampleData::Version *SampleData::versionInForce(QDate day) const
{
    const Version *found = nullptr;
    for (const Version &version : m_versions) {
        if (day.isValid() && version.date <= day)
            found = &version;
    }
    return found;
}

// The form of the text decides which field is searched. "-dlt" is a telegraph code and "dli" a
// pinyin code, both matching 大连 in any letter case; "54300" is compared with tmis. Anything else
// is a name prefix, so "沈阳" finds 沈阳北, 沈阳 and 沈阳东, in table order.
QList<const SampleData::Station *> SampleData::findStations(const QString &typed) const
{
    const QString text = typed.trimmed();
    QList<const Station *> found;
    // Without this exit, blank input would reach the name search, where every name starts with the
    // empty string.
    if (text.isEmpty())
        return found;
    for (const Station &station : m_stations) {
        bool match;
        if (text.startsWith(u'-'))
            match = station.telegraphCode.compare(text.sliced(1), Qt::CaseInsensitive) == 0;
        else if (isAsciiLetters(text))
            match = station.pinyinCode.compare(text, Qt::CaseInsensitive) == 0;
        else if (isDigits(text))
            match = station.tmis == text;
        else
            match = station.name.startsWith(text);
        if (match)
            found.append(&station);
    }
    return found;
}

// Letters must equal the whole line code, ignoring case, while other text may occur anywhere in
// the name: "hda" finds only 哈大线, but "哈大" also finds 哈大客专. The pointers refer into version, so it
// must outlive the result.
QList<const SampleData::Line *> SampleData::findLines(const Version &version,
                                                      const QString &typed) const
{
    const QString text = typed.trimmed();
    QList<const Line *> found;
    // Every name contains the empty string, so blank input would otherwise return all lines.
    if (text.isEmpty())
        return found;
    for (const Line &line : version.lines) {
        const bool match = isAsciiLetters(text) ? line.code.compare(text, Qt::CaseInsensitive) == 0
                                                : line.name.contains(text);
        if (match)
            found.append(&line);
    }
    return found;
}

// Gives one row per pair of matching station and line, grouped by station. "沈阳北" yields four rows
// in the 2021 version and three in 2019, before the loop line existed. A matching station that
// lies on no line of this version yields none.
QJsonArray SampleData::routeRowsByStation(const Version &version, const QString &text) const
{
    QJsonArray rows;
    for (const Station *station : findStations(text)) {
        for (const Line &line : version.lines) {
            // any_of stops at the first hit, so a loop line that passes the station twice still
            // gives a single row.
            const bool onLine
                = std::any_of(line.stops.begin(), line.stops.end(),
                              [station](const Stop &s) { return s.station == station; });
            if (!onLine)
                continue;
            rows.append(QJsonObject{{u"zhanming"_s, station->name},
                                    {u"zhanid"_s, station->id},
                                    {u"xianluming"_s, line.name},
                                    {u"xianlubanbenid"_s, line.versionId}});
        }
    }
    return rows;
}

// Uses the same four keys as routeRowsByStation, with an empty name and id 0 in place of a
// station, so both searches return rows of one shape.
QJsonArray SampleData::routeRowsByLine(const Version &version, const QString &text) const
{
    QJsonArray rows;
    for (const Line *line : findLines(version, text)) {
        rows.append(QJsonObject{{u"zhanming"_s, QString()},
                                {u"zhanid"_s, 0},
                                {u"xianluming"_s, line->name},
                                {u"xianlubanbenid"_s, line->versionId}});
    }
    return rows;
}

const SampleData::Line *SampleData::lineForVersionId(const Version &version, qint64 versionId) const
{
    QString name;
    for (const Version &any : m_versions) {
        for (const Line &line : any.lines) {
            if (line.versionId == versionId)
                name = line.name;
        }
    }
    if (name.isEmpty())
        return nullptr;
    const auto it = std::find_if(version.lines.begin(), version.lines.end(),
                                 [&name](const Line &l) { return l.name == name; });
    return it == version.lines.end() ? nullptr : &*it;
}

// Combines the station's fixed data with its distance and branch on this line. The pointer is used
// unchecked, relying on the constructor to store only stops with a station. The two flags are sent
// as 1 or 0 and not as JSON booleans.
QJsonObject SampleData::stationObject(const Stop &stop) const
{
    const Station &s = *stop.station;
    return {{u"id"_s, s.id},
            {u"zhanming"_s, s.name},
            {u"juqishizhanlicheng"_s, stop.km},
            {u"zhixian"_s, stop.branch},
            {u"juming"_s, s.company},
            {u"xingzhengquyuming"_s, s.province},
            {u"yingyebanlixianzhi"_s, s.limitation},
            {u"pinyinma"_s, s.pinyinCode},
            {u"dianbaoma"_s, s.telegraphCode},
            {u"chezhandaima"_s, s.tmis},
            {u"shifoujiesuanzhan"_s, s.settlement ? 1 : 0},
            {u"shifouxianlusuo"_s, s.linePost ? 1 : 0}};
}

// Lists the stops of all branches in stored order; "zhixian" in each station object tells them
// apart, 0 being the common part. Neighbours in this array need not be adjacent on the track: 大连
// is followed by 老边, which belongs to branch 2.
QJsonObject SampleData::routeDetail(const Version &version, const Line &line) const
{
    QJsonArray stations;
    for (const Stop &stop : line.stops)
        stations.append(stationObject(stop));
    // The page number is sent as a string such as "20", or as the number 21 for the one line with
    // pageNoAsNumber set. toInt gives 0 for text that is not a number.
    return {{u"data"_s, stations},
            {u"beizhu"_s, line.remarks},
            {u"yema"_s,
             line.pageNoAsNumber ? QJsonValue(line.pageNo.toInt()) : QJsonValue(line.pageNo)},
            {u"type"_s, version.date.toString(Qt::ISODate)}};
}

// Searches each line branch by branch, so the neighbours come from the real path and not from the
// raw stop list. station must be a reference into this object's own data, as returned by the
// lookups: stops are matched by address, and a copy would give no routes.
QJsonObject SampleData::stationDetail(const Version &version, const Station &station) const
{
    // One element per pass of a line through the station: a loop line that passes it twice
    // gives two. A station on the common part is shown on the first branch.
    QJsonArray routes;
    for (const Line &line : version.lines) {
        for (int branch = 1; branch <= line.branchCount(); ++branch) {
            const QList<Stop> stops = line.branchStops(branch);
            int appearance = 0;
            for (qsizetype i = 0; i < stops.size(); ++i) {
                if (stops[i].station != &station)
                    continue;
                // Counts the passes along this branch. 沈阳北 on the loop gets 1 at 0 km and 2 at 66
                // km.
                ++appearance;
                if (stops[i].branch == 0 && branch != 1)
                    continue;
                // A loop has no ends to name, so both are left empty. Otherwise they are the ends
                // of this branch's path: for 营口, 沈阳北 and 营口 itself.
                QJsonObject route{
                    {u"xianluming"_s, line.name},
                    {u"xianlubanbenid"_s, line.versionId},
                    {u"appearance"_s, appearance},
                    {u"searchBranchNo"_s, branch},
                    {u"startStationName"_s, line.isLoop ? QString() : stops.first().station->name},
                    {u"endStationName"_s, line.isLoop ? QString() : stops.last().station->name},
                    {u"thisStationMileage"_s, stops[i].km},
                    {u"prevStation"_s, QString()},
                    {u"nextStation"_s, QString()}};
                // At an end of the path the neighbour's name stays an empty string, while its id
                // and mileage keys are absent. The loop is not joined up: the first pass of 沈阳北
                // has no previous station, and the second has 文官屯 at 58 km but no next one.
                if (i > 0) {
                    route[u"prevStation"_s] = stops[i - 1].station->name;
                    route[u"prevStationID"_s] = stops[i - 1].station->id;
                    route[u"prevStationMileage"_s] = stops[i - 1].km;
                }
                if (i + 1 < stops.size()) {
                    route[u"nextStation"_s] = stops[i + 1].station->name;
                    route[u"nextStationID"_s] = stops[i + 1].station->id;
                    route[u"nextStationMileage"_s] = stops[i + 1].km;
                }
                routes.append(route);
            }
        }
    }

    // Only one label fits here, and settlement takes precedence: 灵宝西线路所, which is both, is shown
    // as 接算站. stationObject reports the two flags separately. A plain station keeps the empty
    // string.
    QString junction;
    if (station.settlement)
        junction = u"接算站"_s;
    else if (station.linePost)
        junction = u"线路所"_s;

    const QJsonObject record{{u"zhanming"_s, station.name},
                             {u"pinyinma"_s, station.pinyinCode},
                             {u"dianbaoma"_s, station.telegraphCode},
                             {u"chezhandaima"_s, station.tmis},
                             {u"juming"_s, station.company},
                             {u"xingzhengquyuming"_s, station.province},
                             {u"yingyebanlixianzhi"_s, station.limitation},
                             {u"jiesuanhuoxianlusuo"_s, junction},
                             {u"routes"_s, routes}};
    // The station record is nested under "jsonData", while the version date sits beside it under
    // "type", the same key routeDetail uses for it.
    return {{u"type"_s, version.date.toString(Qt::ISODate)}, {u"jsonData"_s, record}};
}

// Each key is one character of the limitation strings, and its value is an array with the short
// name first and the explanation second. A limitation such as 行包 combines two keys, so it has to
// be looked up character by character.
QJsonObject SampleData::limitationExplanation() const
{
    const auto entry = [](const QString &name, const QString &text) {
        return QJsonArray{name, text};
    };
    return {{u"客"_s, entry(u"停办客运"_s, u"不办理旅客乘降业务"_s)},
            {u"行"_s, entry(u"停办行李"_s, u"不办理行李托运业务"_s)},
            {u"包"_s, entry(u"停办包裹"_s, u"不办理包裹托运业务"_s)},
            {u"票"_s, entry(u"不售票"_s, u"不办理售票业务，旅客上车补票"_s)},
            {u"※"_s, entry(u"临时停办"_s, u"临时停办客运业务，恢复日期另行公布"_s)}};
}
