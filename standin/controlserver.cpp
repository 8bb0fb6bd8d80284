/*
 * Listens on the loopback address and wraps each accepted socket in a ControlConnection created
 * with the server as second argument; a descriptor that cannot be adopted is dropped without a
 * reply.
 */
#include "controlserver.h"

#include "controlconnection.h"

#include <QTcpSocket>

using namespace Qt::StringLiterals;

bool ControlServer::start(quint16 port, QString *error)
{
    if (listen(QHostAddress::LocalHost, port))
        return true;
    *error = u"cannot listen on 127.0.0.1:"_s + QString::number(port) + u": "_s + errorString();
    return false;
}

void ControlServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    new ControlConnection(socket, this);
}
