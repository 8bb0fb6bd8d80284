#include "appidentity.h"

#include <memory>

namespace AppIdentity {

namespace {
// A pixmap must not outlive the application object, so it is not a plain static.
std::unique_ptr<QPixmap> g_picture;
} // namespace

QString version()
{
    return QStringLiteral(TAVRIN_VERSION);
}

const QPixmap &picture()
{
    if (!g_picture)
        g_picture = std::make_unique<QPixmap>(QStringLiteral(":/tavrin.png"));
    return *g_picture;
}

void release()
{
    g_picture.reset();
}

} // namespace AppIdentity
