#pragma once

#include <QPixmap>
#include <QString>

// Who the application is: its one version number (the project's, set in CMake) and its
// picture. Windows read these here rather than through the application object.
namespace AppIdentity {

// The version of project() in the top CMakeLists.txt, the one place it is written.
QString version();
// The application picture, read from its resource on first use and kept until release().
const QPixmap &picture();
// Drops the kept picture; the application object calls it before it goes.
void release();

} // namespace AppIdentity
