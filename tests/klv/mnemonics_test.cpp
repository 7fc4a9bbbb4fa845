// The Alt letters of the graph window, offscreen, in both languages: within the menu bar,
// within each menu, and among the controls one page shows together with those always shown
// (the side panel, the page tabs, the menu bar's titles), no two texts share a letter, so
// that Alt+letter always reaches the one control it names.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "graphformopen.h"
#include "klv/graphunit.h"
#include "localisation/translate.h"

using namespace dovev;

namespace {

// Two variables and a parameter: the phase plane's controls and the sliders are all there.
constexpr char VanDerPol[] =
    "Van der Pol\r\n2\r\nY2\r\nC1*(1-Y1^2)*Y2-Y1\r\n0\r\n20\r\n1\r\n0\r\n1\r\n1\r\n";

// The letter as Qt reads it ("&&" is a plain ampersand); 0: the text has none.
int AltKey(const QString& text)
{
    const QKeySequence keys = QKeySequence::mnemonic(text);
    return keys.isEmpty() ? 0 : keys[0].toCombined();
}

// A text that takes an Alt key, or an item whose shortcut is one.
struct TAltKey {
    QString Text;
    int Key = 0;
    TAltKey(const QString& text) : Text(text), Key(AltKey(text)) {}
    TAltKey(const QString& text, int key) : Text(text), Key(key) {}
};

// The Alt keys of one scope, where each is named in a failure.
struct TScope {
    std::string Name;
    std::vector<TAltKey> Texts;
};

// Every pair of texts of the scope that share a letter.
std::vector<std::string> Clashes(const TScope& scope)
{
    std::map<int, std::vector<QString>> byKey;
    for (const TAltKey& text : scope.Texts)
        if (text.Key != 0)
            byKey[text.Key].push_back(text.Text);
    std::vector<std::string> found;
    for (const auto& [key, texts] : byKey)
        for (std::size_t i = 1; i < texts.size(); ++i)
            found.push_back(scope.Name + ": \"" + texts[0].toStdString() + "\" and \"" +
                            texts[i].toStdString() + "\" share " +
                            QKeySequence(key).toString().toStdString());
    return found;
}

// The texts of a control that Qt gives an Alt letter: a button's, a group's title, a
// label's that moves the focus to a field, a tab's.
void AddTextsOf(QWidget* widget, std::vector<TAltKey>& texts)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        texts.push_back(button->text());
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        texts.push_back(group->title());
    else if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->buddy())
        texts.push_back(label->text());
    else if (auto* tabs = qobject_cast<QTabBar*>(widget))
        for (int i = 0; i < tabs->count(); ++i)
            texts.push_back(tabs->tabText(i));
}

void AddMenuScopes(QMenu* menu, const std::string& path, std::vector<TScope>& scopes)
{
    TScope scope{path, {}};
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        scope.Texts.push_back(action->text());
        if (action->menu() != nullptr)
            AddMenuScopes(action->menu(), path + " > " + action->text().toStdString(), scopes);
    }
    scopes.push_back(std::move(scope));
}

// The menu bar, each menu, and each page of the window with what is always shown. The side
// panel's parts that only some pages or axes show are taken as always shown: each of them is
// on the screen together with some page.
std::vector<TScope> ScopesOf(TGraphForm& form)
{
    std::vector<TScope> scopes;
    TScope bar{"menu bar", {}};
    for (QAction* action : form.menuBar()->actions()) {
        bar.Texts.push_back(action->text());
        if (action->menu() != nullptr)
            AddMenuScopes(action->menu(), "menu " + action->text().toStdString(), scopes);
    }
    scopes.push_back(bar);

    auto* pages = form.findChild<QTabWidget*>("Pages");
    EXPECT_NE(pages, nullptr);
    if (pages == nullptr)
        return scopes;
    const auto onPage = [pages](QWidget* widget) {
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i) == widget || pages->widget(i)->isAncestorOf(widget))
                return true;
        return false;
    };
    std::vector<TAltKey> always = bar.Texts;
    // An item's shortcut of Alt and a letter works wherever the window has the focus.
    for (QAction* action : form.findChildren<QAction*>())
        for (const QKeySequence& keys : action->shortcuts())
            if (keys.count() == 1 && keys[0].keyboardModifiers() == Qt::AltModifier)
                always.push_back(
                    {action->text() + " (" + keys.toString() + ")", keys[0].toCombined()});
    for (QWidget* widget : form.findChildren<QWidget*>())
        if (!onPage(widget) && qobject_cast<QMenu*>(widget->window()) == nullptr)
            AddTextsOf(widget, always);
    for (int i = 0; i < pages->count(); ++i) {
        TScope page{"page " + pages->tabText(i).toStdString(), always};
        for (QWidget* widget : pages->widget(i)->findChildren<QWidget*>())
            AddTextsOf(widget, page.Texts);
        scopes.push_back(std::move(page));
    }
    return scopes;
}

}  // namespace

TEST(GraphWindowMnemonics, NoTwoControlsOfOneScopeShareAnAltLetterInEitherLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Russian");
        StartLocalisationFrom(english ? std::string(DOVEV_ENGLISH_LNG)
                                      : dir.filePath("missing.LNG").toStdString());
        TDynSys sys;
        const auto form =
            test::OpenGraphForm(VanDerPol, sys, "VDP.EQN", {.Mode = 4, .Translate = true});
        ASSERT_NE(form, nullptr);
        const std::vector<TScope> scopes = ScopesOf(*form);
        // The walk reaches the menus and the pages: three menus, six pages and the bar.
        EXPECT_GE(scopes.size(), 10u);
        int letters = 0;
        for (const TScope& scope : scopes)
            for (const TAltKey& text : scope.Texts)
                letters += text.Key != 0;
        EXPECT_GT(letters, 30);
        for (const TScope& scope : scopes)
            for (const std::string& clash : Clashes(scope))
                ADD_FAILURE() << clash;
    }
    StartLocalisationFrom(dir.filePath("missing.LNG").toStdString());
}
