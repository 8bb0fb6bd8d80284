#pragma once

// Draws the captcha picture the login window shows: a few characters a person reads easily,
// with light noise, as PNG bytes. Needs a QGuiApplication (text is drawn with system fonts).

#include <QByteArray>
#include <QString>

namespace CaptchaImage {

// Characters a person cannot confuse with one another (no 0/O, 1/I/L).
QString alphabet();

// A new answer of `length` characters from alphabet().
QString randomAnswer(int length = 4);

// The picture for an answer, 60 x 30 pixels; the seed varies the noise and placement.
QByteArray renderPng(const QString &answer, quint32 seed);

} // namespace CaptchaImage
