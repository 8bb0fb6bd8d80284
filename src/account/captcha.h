#pragma once

#include <QString>

class QObject;

// Random tokens and the captcha picture request of the login window.
namespace Captcha {

// length characters drawn from the chosen character classes; empty when none is chosen.
QString randStr(qint64 length, bool digits, bool lowercase, bool uppercase, bool symbols);
// Asks for a new captcha picture under a fresh 20-character token, which it returns; the
// picture arrives as the reply of actionName.
QString request(const QString &actionName, QObject *view);

} // namespace Captcha
