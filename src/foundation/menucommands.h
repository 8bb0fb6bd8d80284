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
// Makes an item enabled only while condition holds. Items without a condition are always
// enabled.
void setCondition(const QString &itemName, std::function<bool()> condition);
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
