#pragma once
// The one maker for named controls: tests and the window translation find a control by its
// object name, so every named control is made through here.

#include <QString>
#include <utility>

class QAction;
class QFont;
class QMenu;
class QMenuBar;

namespace dovev {

// A new `T` made from `args` with the object name `name`.
template <typename T, typename... Args>
T* MakeNamed(const char* name, Args&&... args)
{
    auto* control = new T(std::forward<Args>(args)...);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A label, check box, button or group with its caption (UTF-8) and name.
template <typename T>
T* MakeCaptioned(const char* name, const char* utf8Caption)
{
    return MakeNamed<T>(name, QString::fromUtf8(utf8Caption));
}

// A menu of the bar, and an item of a menu, with their captions (UTF-8) and names.
QMenu* AddNamedMenu(QMenuBar* bar, const char* name, const char* utf8Title);
QAction* AddNamedAction(QMenu* menu, const char* name, const char* utf8Text);

// The fixed-pitch font of text areas that show files and tables of numbers: the system's
// fixed-pitch font at 13 pixels.
QFont FixedPitchFont();

}  // namespace dovev
