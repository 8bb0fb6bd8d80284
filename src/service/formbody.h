#pragma once

#include <QByteArray>
#include <QString>

// A form body as application/x-www-form-urlencoded: name=value pairs joined with "&", every
// name and value percent-encoded from UTF-8. Every request of the client is built with it.
class FormBody
{
public:
    FormBody &add(const QString &name, const QString &value);
    QByteArray toByteArray() const { return m_body; }

private:
    QByteArray m_body;
};
