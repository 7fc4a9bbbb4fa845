#include "ui/controls.h"

#include <QAction>
#include <QFont>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>

namespace dovev {

QMenu* AddNamedMenu(QMenuBar* bar, const char* name, const char* utf8Title)
{
    QMenu* menu = bar->addMenu(QString::fromUtf8(utf8Title));
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction* AddNamedAction(QMenu* menu, const char* name, const char* utf8Text)
{
    // Owned by the menu's window, so that the window finds it by name.
    auto* action = MakeCaptioned<QAction>(name, utf8Text);
    action->setParent(menu->parent());
    menu->addAction(action);
    return action;
}

QFont FixedPitchFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    return font;
}

}  // namespace dovev
