/*
 * Keeps the fixed date in one process-wide variable, where null means unset.
 */
#include "clock.h"

namespace Clock {

namespace {
QDate g_fixed;
} // namespace

QDate today()
{
    return g_fixed.isNull() ? QDate::currentDate() : g_fixed;
}

void setToday(const QDate &date)
{
    g_fixed = date;
}

} // namespace Clock
