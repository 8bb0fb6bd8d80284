#pragma once

class QObject;

// The busy cursor over the application while one request of a window is under way: shown when
// it is made, taken back when it ends. Requests that no window made (a logout sent while the
// session is cleared) show none. Several at once stack, and the cursor returns when the last
// one ends.
class BusyCursor
{
public:
    // view is the object the request answers to; the cursor shows when it is a window or lies
    // inside one.
    explicit BusyCursor(const QObject *view);
    ~BusyCursor();

    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    bool shown() const { return m_shown; }

private:
    bool m_shown = false;
};
