#pragma once

#include "service/searchroutedetailview.h"

class ApplicationInterface;

#include <QWidget>

#include <functional>

class QScrollBar;
class SearchStationDetailContainer;

// The single station window: one station's reference data and every line through it, in a
// panel that a scroll bar beside it moves when it is taller than the window. Every load goes
// through the session gate first; the reply fills the panel.
//
// The global accessor is instance(): the open
// window, or a new one, created shown.
class StationDetailWindow : public QWidget
{
    Q_OBJECT

public:
    static StationDetailWindow *instance();
    // The open window, without creating one.
    static StationDetailWindow *existing();
    ~StationDetailWindow() override;

    // Routes the station reply and the session continuation to the shared window. Once the
    // main window has closed, a late reply or continuation creates no window.
    static void registerReplyHandlers();

    // The station and date asked for last (what the next request sends). They are kept once,
    // outside the window, so that a revalidation that completes after the window was closed
    // still sends them; these read that record.
    const qint64 &stationID;
    const QString &dataType;
    // The station and date of the reply shown now; 0 and empty before the first.
    qint64 shownStationID() const;
    QString shownDataType() const;

    QScrollBar *StationDetailScrollBar() const { return m_scrollBar; }
    SearchStationDetailContainer *SearchStationDetailScrollableArea() const { return m_panel; }

    // Asks for the station: stores it, then passes the session gate; the request follows once
    // the session is revalidated.
    void Update(qint64 stationID, const QString &dataType);
    void Update();
    // Sends the request for the station asked for last.
    void getStationDetail();
    // Applies a reply to the station asked for last: the panel is rebuilt and scrolled back to
    // the top. Replies from the service come through applyReply with the station they answer.
    void getStationDetailCallback(const QByteArray &body);
    void applyReply(const QByteArray &body, qint64 stationID, const QString &dataType);

    void StationDetailScrollBar_ValueChanged(int value);
    bool SearchStationDetailScrollableArea_MouseWheel(QWheelEvent *event);
    bool SearchStationDetailScrollableArea_KeyDown(QKeyEvent *event);
    void Event_Open();

    // The scroll bar's maximum for a panel of the given height: one step per 50 pixels the
    // panel is taller than the window, never below 0.
    static int scrollMaximum(int panelHeight, int windowHeight);
    // The panel's top for a scroll value.
    static int panelTop(int panelHeight, int windowHeight, int value, int maximum);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    StationDetailWindow(ApplicationInterface &app, QWidget *parent);
    void placeOnScreen(const QWidget *opener);
    // Keeps the window's place in the settings file.
    void keepPlace();
    void ensureVisible(QWidget *widget);
    // A strip's line link: the line, measured from the station shown now.
    void openRouteOfLink(SearchRouteDetailView route);

    ApplicationInterface &m_app;
    QScrollBar *m_scrollBar = nullptr;
    SearchStationDetailContainer *m_panel = nullptr;
    int m_wheelRemainder = 0; // eighths of a degree not yet worth a whole line
    bool m_loaded = false;    // a station has been shown
};
