#pragma once

// The line protocol of the stand-in's control endpoint, shared by the control server and by the
// proxy that drives it from another process. Each line is one compact JSON object: a request
// {"call": NAME, ...arguments} is answered by {"ok": true, "value": ...} or
// {"ok": false, "error": TEXT}. Byte strings travel as base64, so every byte survives.

#include "runcertificate.h"
#include "standinrequest.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace ControlProtocol {

// A longer control line is refused and its connection closed.
constexpr qsizetype kMaxLineBytes = 1024 * 1024;

QByteArray line(const QJsonObject &object); // compact JSON and '\n'
// The object a line holds (with or without its '\n'); nullopt with a reason otherwise.
std::optional<QJsonObject> parseLine(const QByteArray &line, QString *error);

QJsonObject okReply(const QJsonValue &value = QJsonValue());
QJsonObject errorReply(const QString &message);

QJsonValue fromBytes(const QByteArray &bytes);
std::optional<QByteArray> toBytes(const QJsonValue &value); // nullopt unless base64 text

QJsonObject fromRequest(const StandinRequest &request);
std::optional<StandinRequest> toRequest(const QJsonValue &value);

QJsonObject fromCertificate(const RunCertificate &certificate); // PEM texts
std::optional<RunCertificate> toCertificate(const QJsonValue &value);

} // namespace ControlProtocol
