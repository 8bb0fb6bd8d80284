/*
 * Turns a menu item's name into an action: a name in the edit table runs here on the focused
 * widget, and any other goes to the current ApplicationInterface. An action is tied in by two
 * calls, connectAction for its trigger and follow for its enabled state. Both read its objectName
 * when called, so the name must be set first. The list of followers and the URL opener are
 * process-wide and have no lock.
 */
#include "menucommands.h"

#include "applicationinterface.h"

#include "service/actionnames.h"

#include "controls/tavrinlist.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QUrl>

namespace {

using Handler = std::function<bool()>;

// Every item's actions, the template's and their copies', while they live.
QList<QPointer<QAction>> &followers()
{
    // The list does not own the actions: a QPointer turns null when its action is deleted, and
    // follow and conditionsChanged drop such entries before they go on.
    static QList<QPointer<QAction>> actions;
    return actions;
}

std::function<void(const QString &)> &urlOpener()
{
    static std::function<void(const QString &)> opener = [](const QString &url) {
        QDesktopServices::openUrl(QUrl(url));
    };
    return opener;
}

// The standard edit commands act on whichever text field has the focus, and do nothing
// without one.
template <typename LineEditOp, typename TextEditOp>
Handler editCommand(LineEditOp onLine, TextEditOp onText)
{
    // The result tells whether a field took the command. onText must be a generic lambda, since it
    // is called with two unrelated classes, QTextEdit and QPlainTextEdit.
    return [onLine, onText] {
        QWidget *focus = QApplication::focusWidget();
        if (auto *line = qobject_cast<QLineEdit *>(focus)) {
            onLine(line);
            return true;
        }
        if (auto *text = qobject_cast<QTextEdit *>(focus)) {
            onText(text);
            return true;
        }
        if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
            // QPlainTextEdit offers the same operations under the same names.
            onText(plain);
            return true;
        }
        return false;
    };
}

// The standard edit commands, by item name.
const QHash<QString, Handler> &editCommands()
{
    static const QHash<QString, Handler> commands = [] {
        QHash<QString, Handler> table;
        table.insert(QStringLiteral("EditUndo"),
                     editCommand([](QLineEdit *e) { e->undo(); }, [](auto *e) { e->undo(); }));
        table.insert(QStringLiteral("EditCut"),
                     editCommand([](QLineEdit *e) { e->cut(); }, [](auto *e) { e->cut(); }));
        const Handler copyText
            = editCommand([](QLineEdit *e) { e->copy(); }, [](auto *e) { e->copy(); });
        // The lists copy their selected row: people take distance tables into spreadsheets.
        table.insert(QStringLiteral("EditCopy"), [copyText] {
            // A focused list is handled before copyText, which knows only the text fields.
            if (auto *list = qobject_cast<TavrinList *>(QApplication::focusWidget())) {
                list->copySelectedRow();
                return true;
            }
            return copyText();
        });
        table.insert(QStringLiteral("EditPaste"),
                     editCommand([](QLineEdit *e) { e->paste(); }, [](auto *e) { e->paste(); }));
        // Without a selection, QLineEdit::del removes the character after the cursor, while the
        // text edits remove nothing. textCursor() returns a copy, but its edits reach the
        // document.
        table.insert(QStringLiteral("EditClear"),
                     editCommand([](QLineEdit *e) { e->del(); },
                                 [](auto *e) { e->textCursor().removeSelectedText(); }));
        table.insert(
            QStringLiteral("EditSelectAll"),
            editCommand([](QLineEdit *e) { e->selectAll(); }, [](auto *e) { e->selectAll(); }));
        return table;
    }();
    return commands;
}

} // namespace

namespace MenuCommands {

bool run(const QString &itemName)
{
    // An unknown name yields an empty Handler, which tests false and falls through to the
    // application. An edit command that finds no field returns false here and is not passed on.
    if (const Handler edit = editCommands().value(itemName))
        return edit();
    if (ApplicationInterface *app = ApplicationInterface::current())
        return app->runMenuCommand(itemName);
    reportUnsetHook("ApplicationInterface::runMenuCommand");
    return false;
}

void connectAction(QAction *action)
{
    const QString name = action->objectName();
    // The action is also the context object, so the connection ends with it.
    QObject::connect(action, &QAction::triggered, action, [name] { run(name); });
}

bool isEnabled(const QString &itemName)
{
    ApplicationInterface *app = ApplicationInterface::current();
    // The order matters: the application is asked last, after the test for null. Edit commands
    // count as enabled whatever has the focus.
    return editCommands().contains(itemName) || !app || app->menuCommandEnabled(itemName);
}

void follow(QAction *action)
{
    // Pruning on each addition keeps the list from growing as menu copies come and go.
    followers().removeAll(nullptr);
    followers().append(action);
    action->setEnabled(isEnabled(action->objectName()));
}

void conditionsChanged()
{
    followers().removeAll(nullptr);
    for (QAction *action : std::as_const(followers()))
        action->setEnabled(isEnabled(action->objectName()));
}

void setUrlOpener(std::function<void(const QString &)> opener)
{
    // The opener must hold a callable, because openUrl invokes it without a test.
    urlOpener() = std::move(opener);
}

void openUrl(const QString &url)
{
    urlOpener()(url);
}

} // namespace MenuCommands
