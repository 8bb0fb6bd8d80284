#pragma once

#include <QDate>

// The local date as the application sees it. Tests fix it so that what depends on the year
// can be checked for any year; everything else reads the system's date through it.
namespace Clock {

// Today's local date, or the date a test fixed.
QDate today();
// Fixes today's date; a null date returns to the system's clock.
void setToday(const QDate &date);

} // namespace Clock
