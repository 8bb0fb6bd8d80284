#pragma once

#include <QtGlobal>

// Tells the reply to the newest request of one kind from replies to the requests it replaced.
// Each request is given a tag when it is sent (MyHTTPSocket::requestTag); a reply is current
// only when it carries the last tag issued, so a slow reply cannot overwrite a newer one.
class RequestTag
{
public:
    quint64 issue() { return ++m_last; }
    bool isCurrent(quint64 tag) const { return tag != 0 && tag == m_last; }

private:
    quint64 m_last = 0;
};
