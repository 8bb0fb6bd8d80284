#include "mainmenubar.h"

#include "menucommands.h"

#include <QAction>
#include <QMenu>

namespace {

struct Item
{
    const char *name;
    const char16_t *caption; // "-" makes a separator
    const char *shortcut;    // empty: none
};

struct Menu
{
    const char *name;
    const char16_t *caption;
    std::initializer_list<Item> items;
};

const Menu kMenus[] = {
    {"BeforeLoginMenu",
     u"用户",
     {{"UserLogin", u"登录", "Ctrl+L"},
      {"UserRegister", u"注册", ""},
      {"UntitledSeparator", u"-", ""},
      {"UserQuit", u"退出程序", "Ctrl+Alt+Q"}}},
    {"AfterLoginMenu",
     u"用户",
     {{"UserInformation", u"用户信息", "Ctrl+Alt+U"},
      {"UserLoggedInSeparator", u"-", ""},
      {"UserLogout", u"登出账户", ""}}},
    {"EditMenu",
     u"编辑",
     {{"EditUndo", u"撤销", "Ctrl+Z"},
      {"EditSeparator1", u"-", ""},
      {"EditCut", u"剪切", "Ctrl+X"},
      {"EditCopy", u"复制", "Ctrl+C"},
      {"EditPaste", u"粘贴", "Ctrl+V"},
      {"EditClear", u"删除", ""},
      {"EditSeparator2", u"-", ""},
      {"EditSelectAll", u"全选", "Ctrl+A"},
      {"EditSeparator3", u"-", ""},
      {"EditFind", u"查找…", "Ctrl+F"},
      {"EditExport", u"导出…", ""}}},
    {"ShortcutsMenu",
     u"快捷键",
     {{"ShortcutsInputFocus", u"输入框", "Ctrl+W"},
      {"ShortcutsSearchByStation", u"按站搜索", "Ctrl+S"},
      {"ShortcutsSearchByRoute", u"按线搜索", "Ctrl+R"}}},
    {"HelpMenu",
     u"帮助",
     {{"HelpOpenWebsite", u"打开网站", "Ctrl+Alt+W"},
      {"HelpContactAdmin", u"联系我们", "Ctrl+Alt+C"},
      {"UntitledSeparator0", u"-", ""},
      {"HelpAbout", u"关于", "Ctrl+Alt+A"}}},
};

// Adds one item to a menu. The template's items and their copies are all made here, so a copy
// cannot differ from its original in anything but its menu.
void addItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut,
             QAction::MenuRole role)
{
    auto *action = new QAction(menu);
    action->setObjectName(name);
    // A caption "-" makes a separator; it is drawn as a line, without the caption.
    if (caption == u"-")
        action->setSeparator(true);
    else
        action->setText(caption);
    action->setShortcut(shortcut);
    action->setMenuRole(role);
    menu->addAction(action);
    if (action->isSeparator())
        return;
    MenuCommands::connectAction(action);
    // An item with a condition follows it, and asks it again each time its menu opens.
    MenuCommands::follow(action);
    QObject::connect(menu, &QMenu::aboutToShow, action,
                     [action, name] { action->setEnabled(MenuCommands::isEnabled(name)); });
}

} // namespace

MainMenuBar *MainMenuBar::instance()
{
    static MainMenuBar *bar = new MainMenuBar;
    return bar;
}

MainMenuBar::MainMenuBar()
{
    setObjectName(QStringLiteral("MainMenuBar"));
    for (const Menu &m : kMenus) {
        QMenu *menu = addTemplateMenu(QString::fromLatin1(m.name), QString::fromUtf16(m.caption));
        for (const Item &i : m.items) {
            const QString name = QString::fromLatin1(i.name);
            // Quitting is the platform's own item where it has one.
            addItem(menu, name, QString::fromUtf16(i.caption),
                    QKeySequence(QString::fromLatin1(i.shortcut)),
                    name == u"UserQuit" ? QAction::QuitRole : QAction::NoRole);
        }
    }
}

QMenu *MainMenuBar::addTemplateMenu(const QString &name, const QString &caption)
{
    QMenu *menu = addMenu(caption);
    menu->setObjectName(name);
    m_menus.append(menu);
    return menu;
}

QMenu *MainMenuBar::copyMenu(const QMenu *source, QWidget *parent)
{
    auto *menu = new QMenu(source->title(), parent);
    menu->setObjectName(source->objectName());
    for (const QAction *item : source->actions()) {
        addItem(menu, item->objectName(), item->isSeparator() ? QStringLiteral("-") : item->text(),
                item->shortcut(), item->menuRole());
    }
    return menu;
}
