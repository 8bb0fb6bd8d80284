#pragma once

// One connection to the stand-in's control endpoint and the service it drives: each connection
// gets a fresh StandinService, which goes when the connection closes. It answers every line with
// one line (see controlprotocol.h); a line it cannot read gets an error and changes nothing.

#include "standinservice.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>

class QTcpSocket;

class ControlConnection : public QObject
{
    Q_OBJECT

public:
    // Takes the socket; deletes itself when the peer closes the connection.
    explicit ControlConnection(QTcpSocket *socket, QObject *parent = nullptr);

private:
    void readLines();
    QJsonObject answer(const QByteArray &line);
    QJsonObject dispatch(const QString &call, const QJsonObject &arguments);

    QTcpSocket *m_socket;
    StandinService m_service;
    QByteArray m_buffer;
};
