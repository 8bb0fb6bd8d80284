#pragma once

#include <QString>

#include <functional>

class QAction;

// Routes a menu command to the handler bound to its item's name. Handlers are bound once at
// start-up; a command from any copy of a menu reaches the same handler. The edit commands need
// no handler: they act on the focused text field.
namespace MenuCommands {

using Handler = std::function<bool()>;

// Binds the edit commands, which act on the focused text field. Called once at start-up.
void bindEditCommands();

void bind(const QString &itemName, Handler handler);
// Runs the command of an item name; false when it did not run. An item with no handler bound
// is a programming error.
bool run(const QString &itemName);
// Connects an action to the command of its objectName.
void connectAction(QAction *action);
// Makes an item enabled only while condition holds; the menu asks it as it opens. Items without
// a condition are always enabled.
void setCondition(const QString &itemName, std::function<bool()> condition);
bool isEnabled(const QString &itemName);

// The URL the browser was last asked to open, and the seam tests use to replace the browser.
void setUrlOpener(std::function<void(const QString &)> opener);
void openUrl(const QString &url);

} // namespace MenuCommands
