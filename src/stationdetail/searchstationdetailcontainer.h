#pragma once

#include "service/searchroutedetailview.h"
#include "service/stationdetailreply.h"

#include <QList>
#include <QWidget>

class ClickLabel;
class QLabel;
class StationOnRoute;

// The content of the station window: the station's reference data as prompt/value pairs, the
// heading of the lines through it, and one strip per line stacked below. Each load rebuilds
// the strips and sets the panel's height to fit them (359 + 116 per line); the window scrolls
// the panel by that height. The panel reports wheel turns, keys and its strips' links; the
// window that holds it acts on them.
class SearchStationDetailContainer : public QWidget
{
    Q_OBJECT

public:
    explicit SearchStationDetailContainer(QWidget *parent = nullptr);

    static constexpr QSize designSize() { return {300, 359}; }

    // The strips shown now, top first.
    QList<StationOnRoute *> RouteListInst;

    // Replaces everything with the station. dataType is the date it was fetched for, which the
    // strips' links carry on.
    void loadData(const StationDetailReply::Station &data, const QString &dataType);

    QLabel *StationDetailStationName() const { return m_stationName; }
    QLabel *StationDetailDataDate() const { return m_dataDate; }
    QLabel *StationDetailPinYinCode() const { return m_pinYinCode; }
    QLabel *StationDetailTelegramCode() const { return m_telegramCode; }
    QLabel *StationDetailTMIS() const { return m_tmis; }
    QLabel *StationDetailCompany() const { return m_company; }
    QLabel *StationDetailMuniciple() const { return m_municiple; }
    ClickLabel *StationDetailStationServiceLimitation() const { return m_limitation; }
    QLabel *StationDetailJiesuanInfo() const { return m_jiesuanInfo; }
    QLabel *StationDetailOnRoutePrompt() const { return m_onRoutePrompt; }

    // Explains the limitation codes shown (also when there are none). Reports not handled.
    bool StationDetailStationServiceLimitation_MouseDown(QLabel *label, int x, int y);

signals:
    // Every wheel turn and key press over the panel; the events then go on to the window.
    void wheelTurned(QWheelEvent *event);
    void keyPressed(QKeyEvent *event);
    // A strip's neighbour link and line link (StationOnRoute).
    void stationLinkPressed(qint64 stationID, const QString &dataType);
    void routeLinkPressed(const SearchRouteDetailView &route);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_stationName = nullptr;
    QLabel *m_dataDate = nullptr;
    QLabel *m_pinYinCode = nullptr;
    QLabel *m_telegramCode = nullptr;
    QLabel *m_tmis = nullptr;
    QLabel *m_company = nullptr;
    QLabel *m_municiple = nullptr;
    ClickLabel *m_limitation = nullptr;
    QLabel *m_jiesuanInfo = nullptr;
    QLabel *m_onRoutePrompt = nullptr;
};
