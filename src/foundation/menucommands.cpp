#include "menucommands.h"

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

QHash<QString, MenuCommands::Handler> &handlers()
{
    static QHash<QString, MenuCommands::Handler> table;
    return table;
}

QHash<QString, std::function<bool()>> &conditions()
{
    static QHash<QString, std::function<bool()>> table;
    return table;
}

// Every item's actions, the template's and their copies', while they live.
QList<QPointer<QAction>> &followers()
{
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
MenuCommands::Handler editCommand(LineEditOp onLine, TextEditOp onText)
{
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

} // namespace

namespace MenuCommands {

void bind(const QString &itemName, Handler handler)
{
    handlers().insert(itemName, std::move(handler));
}

bool run(const QString &itemName)
{
    const Handler handler = handlers().value(itemName);
    if (!handler) {
        reportUnknownName("MenuCommands", itemName);
        return false;
    }
    return handler();
}

void connectAction(QAction *action)
{
    const QString name = action->objectName();
    QObject::connect(action, &QAction::triggered, action, [name] { run(name); });
}

void setCondition(const QString &itemName, std::function<bool()> condition)
{
    conditions().insert(itemName, std::move(condition));
}

bool isEnabled(const QString &itemName)
{
    const std::function<bool()> condition = conditions().value(itemName);
    return !condition || condition();
}

void follow(QAction *action)
{
    followers().removeAll(nullptr);
    followers().append(action);
    action->setEnabled(isEnabled(action->objectName()));
}

void conditionsChanged()
{
    followers().removeAll(nullptr);
    for (QAction *action : std::as_const(followers())) {
        if (conditions().contains(action->objectName()))
            action->setEnabled(isEnabled(action->objectName()));
    }
}

void setUrlOpener(std::function<void(const QString &)> opener)
{
    urlOpener() = std::move(opener);
}

void openUrl(const QString &url)
{
    urlOpener()(url);
}

void bindEditCommands()
{
    MenuCommands::bind(QStringLiteral("EditUndo"),
                       editCommand([](QLineEdit *e) { e->undo(); }, [](auto *e) { e->undo(); }));
    MenuCommands::bind(QStringLiteral("EditCut"),
                       editCommand([](QLineEdit *e) { e->cut(); }, [](auto *e) { e->cut(); }));
    const Handler copyText
        = editCommand([](QLineEdit *e) { e->copy(); }, [](auto *e) { e->copy(); });
    // The lists copy their selected row: people take distance tables into spreadsheets.
    MenuCommands::bind(QStringLiteral("EditCopy"), [copyText] {
        if (auto *list = qobject_cast<TavrinList *>(QApplication::focusWidget())) {
            list->copySelectedRow();
            return true;
        }
        return copyText();
    });
    MenuCommands::bind(QStringLiteral("EditPaste"),
                       editCommand([](QLineEdit *e) { e->paste(); }, [](auto *e) { e->paste(); }));
    MenuCommands::bind(QStringLiteral("EditClear"),
                       editCommand([](QLineEdit *e) { e->del(); },
                                   [](auto *e) { e->textCursor().removeSelectedText(); }));
    MenuCommands::bind(
        QStringLiteral("EditSelectAll"),
        editCommand([](QLineEdit *e) { e->selectAll(); }, [](auto *e) { e->selectAll(); }));
}

} // namespace MenuCommands
