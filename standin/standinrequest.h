#pragma once

// One request as the stand-in received it, kept for tests to inspect.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

struct StandinRequest
{
    QByteArray method;                            // "GET", "POST", ...
    QString path;                                 // without the leading "/", e.g. "loginto.php"
    QByteArray query;                             // raw, without "?"
    QList<QPair<QByteArray, QByteArray>> headers; // as the HTTP server lists them
    QByteArray body;                              // raw bytes
    QList<QPair<QString, QString>> form;          // decoded form fields in body order
    bool formValid = true; // false when the body's decoded bytes were not UTF-8

    // The first header of that name (case-insensitive); empty when absent.
    QByteArray header(QByteArrayView name) const;
    // Every header of that name, in the order listed.
    QList<QByteArray> headerValues(QByteArrayView name) const;
    // The last form field of that name, as the service reads it; empty when absent.
    QString field(QStringView name) const;
    bool hasField(QStringView name) const;
    // Cookies from the Cookie header(s), in order; values as sent.
    QList<QPair<QByteArray, QByteArray>> cookies() const;
    QByteArray cookie(QByteArrayView name) const;
};

Q_DECLARE_METATYPE(StandinRequest)
