#pragma once

// The stand-in's control endpoint: plain TCP on 127.0.0.1, where a test suite in another
// process (the Windows build under Wine, which has no HTTP server of its own) creates and drives
// stand-in services, one per connection.

#include <QTcpServer>

class ControlServer : public QTcpServer
{
    Q_OBJECT

public:
    using QTcpServer::QTcpServer;

    // Listens on 127.0.0.1 (a free port when 0).
    bool start(quint16 port, QString *error);

protected:
    void incomingConnection(qintptr descriptor) override;
};
