#pragma once

// A synchronous client of the stand-in's control endpoint (controlprotocol.h), for the proxy
// build of the stand-in: one call at a time, each waiting for its answer.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTcpSocket>

#include <optional>

class ControlChannel
{
public:
    // Where the endpoint is, "host:port", read from TAVRIN_STANDIN_CONTROL.
    static constexpr const char *kAddressVariable = "TAVRIN_STANDIN_CONTROL";

    // Connects to the endpoint unless already connected.
    bool open(QString *error);
    void close();
    // Sends {"call": name, ...arguments} and returns the answer's value; nullopt with the
    // reason when the endpoint refused the call or could not be reached.
    std::optional<QJsonValue> call(const QString &name, QJsonObject arguments, QString *error);

private:
    QTcpSocket m_socket;
};
