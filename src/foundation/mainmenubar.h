#pragma once

#include <QMenuBar>

class QMenu;

// The menu bar template: five top-level menus built once, on first use. Windows never show
// the template itself but copies of its menus (App::loginStatusInterfaceChange picks which);
// every copy of an item reaches the same handler, bound once by the item's name
// (MenuCommands).
//
// The one menu bar template is reached through MainMenuBar::instance().
class MainMenuBar : public QMenuBar
{
    Q_OBJECT

public:
    static MainMenuBar *instance();

    // The template's top-level menus by position: 0 BeforeLoginMenu, 1 AfterLoginMenu,
    // 2 EditMenu, 3 ShortcutsMenu, 4 HelpMenu.
    QList<QMenu *> menusByPosition() const { return m_menus; }

    // A copy of a template menu with all its items; the copies' commands go to the handler of
    // the item name.
    static QMenu *copyMenu(const QMenu *menu, QWidget *parent);

private:
    MainMenuBar();
    QMenu *addTemplateMenu(const QString &name, const QString &caption);

    QList<QMenu *> m_menus;
};
