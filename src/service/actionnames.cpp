#include "actionnames.h"

#include <QtGlobal>

void reportUnknownName(const char *registry, const QString &name)
{
    qWarning("%s: nothing registered under \"%s\"", registry, qUtf8Printable(name));
    Q_ASSERT_X(false, registry, "a name reached a registry with nothing registered under it");
}
