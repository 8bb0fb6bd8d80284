#include "formbody.h"

#include <QUrl>

FormBody &FormBody::add(const QString &name, const QString &value)
{
    if (!m_body.isEmpty())
        m_body += '&';
    // Everything but the unreserved characters is escaped, "+" and "&" included, so no server
    // can read a value differently from what was typed.
    m_body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    return *this;
}
