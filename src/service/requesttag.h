#pragma once

#include <QObject>
#include <QPointer>

#include <any>
#include <utility>

// Tells the reply to the latest request of one kind from replies to requests it superseded.
//
// Each request is sent with a fresh RequestTag as its requesting view; the tag carries the
// record the request asks for. Issuing a new tag deletes the earlier ones, so the socket of a
// superseded request finds no view when its reply comes, and neither does one whose owner has
// gone (a window that closed meanwhile).
class RequestTag : public QObject
{
public:
    RequestTag(std::any record, QObject *owner)
        : QObject(owner)
        , m_record(std::move(record))
    {}

    template <typename T>
    const T *record() const
    {
        return std::any_cast<T>(&m_record);
    }

private:
    std::any m_record;
};

class RequestSequence
{
public:
    // A tag for a new request, owned by owner; every earlier tag of this sequence is deleted.
    RequestTag *issue(std::any record, QObject *owner)
    {
        delete m_latest.data();
        m_latest = new RequestTag(std::move(record), owner);
        return m_latest;
    }

    // The tag of the latest request when view is it, else null (a stale or orphaned reply).
    RequestTag *latest(const QObject *view) const
    {
        return view && view == m_latest.data() ? m_latest.data() : nullptr;
    }

    // Whether the latest request still waits for its reply.
    bool pending() const { return !m_latest.isNull(); }

    // Forgets the latest tag once its reply has been handled.
    void finish()
    {
        if (m_latest)
            m_latest->deleteLater();
        m_latest = nullptr;
    }

private:
    QPointer<RequestTag> m_latest;
};
