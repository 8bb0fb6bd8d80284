/*
 * Logs the name or hook before asserting, so the warning is already out when the assertion stops a
 * debug build.
 */
#include "actionnames.h"

#include <QtGlobal>

void reportUnknownName(const char *registry, const QString &name)
{
    qWarning("%s: nothing registered under \"%s\"", registry, qUtf8Printable(name));
    Q_ASSERT_X(false, registry, "a name reached a registry with nothing registered under it");
}

void reportUnsetHook(const char *hook)
{
    qWarning("%s: used before start-up set it", hook);
    Q_ASSERT_X(false, hook, "a hook was used before start-up set it");
}
