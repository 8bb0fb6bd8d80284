#pragma once

#include <QString>

#include <functional>

class QAction;

// Runs the command of a menu item by the item's name, from any copy of a menu. The edit commands
// act on the focused text field here; every other command is the application's
// (ApplicationInterface::runMenuCommand), which also says when an item is enabled.
namespace MenuCommands {

// Runs the command of an item name; false when it did not run. A name the application has no
// command for is a programming error.
bool run(const QString &itemName);
// Connects an action to the command of its objectName.
void connectAction(QAction *action);
bool isEnabled(const QString &itemName);
// Keeps an item's action enabled as its condition says, from now on: the menu bar hands in
// every item it makes. The state is right before any menu opens, for screen readers too.
void follow(QAction *action);
// Asks the conditions again; whatever they depend on calls it when it changes.
void conditionsChanged();

// The URL the browser was last asked to open, and the seam tests use to replace the browser.
void setUrlOpener(std::function<void(const QString &)> opener);
void openUrl(const QString &url);

} // namespace MenuCommands
