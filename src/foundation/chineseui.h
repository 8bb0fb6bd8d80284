#pragma once

#include <QString>
#include <QStringList>

// Every text of the client is Chinese, and so are Qt's own: the context menus of text and date
// fields, the print and file dialogs, the print preview's toolbar. They come from Qt's
// Simplified Chinese translation whatever the system's language. On Windows, Chinese text is
// drawn in a sans-serif face rather than whatever Qt falls back on for Han characters.
namespace ChineseUi {

// Where Qt's translation is looked for, in this order: "translations" beside the executable
// (the Windows program ships it there), then Qt's own translations folder (on Linux, where the
// distribution installs it).
QStringList translationFolders();

// Installs qtbase_zh_CN.qm from the first of folders that holds a usable one, in place of one
// installed before. False where none does: Qt's texts are then as Qt has them.
bool installQtTranslation(const QStringList &folders = translationFolders());

// On Windows: the application's font, at the system's size, in Windows' Chinese interface faces
// where they are installed, otherwise the system's own interface face; never a serif face.
void useSansSerifFont();

} // namespace ChineseUi
