#pragma once

#include "foundation/applicationinterface.h"

#include <functional>

// The application as the client runs it, except the window-to-window steps a test puts in its
// place: a step left empty is done as the client does it. Set it current before the windows it
// is to reach are built; they keep what they were built with.
class ReplacedApplication : public ApplicationInterface
{
public:
    explicit ReplacedApplication(ApplicationInterface &real)
        : m_real(real)
    {}

    std::function<void(const QString &codes)> showStationLimitationWith;
    std::function<void(qint64 stationID, const QString &dataType)> openStationWith;
    std::function<bool(const QString &itemName)> runMenuCommandWith;

    void refreshMenus() override { m_real.refreshMenus(); }
    void showStationLimitation(const QString &codes) override
    {
        if (showStationLimitationWith)
            showStationLimitationWith(codes);
        else
            m_real.showStationLimitation(codes);
    }
    void openStation(qint64 stationID, const QString &dataType) override
    {
        if (openStationWith)
            openStationWith(stationID, dataType);
        else
            m_real.openStation(stationID, dataType);
    }
    void openRoute(const SearchRouteDetailView &route) override { m_real.openRoute(route); }
    QWidget *mainWindow() override { return m_real.mainWindow(); }
    bool runMenuCommand(const QString &itemName) override
    {
        return runMenuCommandWith ? runMenuCommandWith(itemName) : m_real.runMenuCommand(itemName);
    }
    bool menuCommandEnabled(const QString &itemName) override
    {
        return m_real.menuCommandEnabled(itemName);
    }

    QRecursiveMutex &cookieLock() override { return m_real.cookieLock(); }
    QString cookies() override { return m_real.cookies(); }
    bool updateCookies(const CookieUpdate &update) override { return m_real.updateCookies(update); }
    QString session() override { return m_real.session(); }
    void reportTransportFailure() override { m_real.reportTransportFailure(); }
    void reportMalformedReply() override { m_real.reportMalformedReply(); }
    QObject *requestOwner() override { return m_real.requestOwner(); }

private:
    ApplicationInterface &m_real;
};
