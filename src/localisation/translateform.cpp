/*
 * Translates a window's captions in place through the localisation, and gives the localisation a
 * message box for its load errors. TranslateForm translates the window title, then passes each
 * object the window owns to a dispatcher that picks, by the first widget kind that matches, which
 * texts to translate. One-line texts go through Tr, and multi-line static texts go through
 * TranslateStaticText. UseSysMessageBox installs ShowSysMessage as the localisation's message
 * handler. It must be called before the language file is loaded, or load errors go to the default
 * handler instead.
 */
#include "localisation/translateform.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include "localisation/qtranslate.h"
#include "localisation/translate.h"
#include "platform/qtext.h"

namespace dovev {

namespace {

QString Translated(const QString& text)
{
    // An unset caption or tooltip comes back as it is, without a round trip through UTF-8 and the
    // language table.
    if (text.isEmpty())
        return text;
    return Tr(platform::ToUtf8(text));
}

QString TranslatedLines(const QString& text)
{
    // The caption is split at CR LF and each line is translated on its own; the joined result is
    // limited to 255 bytes.
    return platform::ToQString(TranslateStaticText(platform::ToUtf8(text)));
}

void TranslateTabTitles(QTabWidget* tabs)
{
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabText(i, Translated(tabs->tabText(i)));
}

void TranslateItems(QComboBox* combo)
{
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemText(i, Translated(combo->itemText(i)));
}

void TranslateColumnHeaders(QTreeView* view)
{
    QAbstractItemModel* model = view->model();
    // A view with no model has no header texts to translate.
    if (model == nullptr)
        return;
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        // The header text is read from the model and written back to it, so both the widget's own
        // header model and an attached one are covered.
        model->setHeaderData(column, Qt::Horizontal, Translated(caption));
    }
}

// The first kind that fits decides; the order matters where one kind derives from another
// (a static text is a label, but is translated line by line).
void TranslateComponent(QObject* component)
{
    if (auto* lines = qobject_cast<StaticText*>(component))
        lines->setText(TranslatedLines(lines->text()));
    else if (auto* label = qobject_cast<QLabel*>(component))
        label->setText(Translated(label->text()));
    else if (auto* button = qobject_cast<QPushButton*>(component)) {
        button->setText(Translated(button->text()));
        // A button with no tooltip keeps none, because Translated returns empty text untouched.
        button->setToolTip(Translated(button->toolTip()));
    } else if (auto* action = qobject_cast<QAction*>(component))
        action->setText(Translated(action->text()));
    else if (auto* group = qobject_cast<QGroupBox*>(component))
        group->setTitle(Translated(group->title()));
    else if (auto* check = qobject_cast<QCheckBox*>(component))
        check->setText(Translated(check->text()));
    else if (auto* tabs = qobject_cast<QTabWidget*>(component))
        TranslateTabTitles(tabs);
    else if (auto* edit = qobject_cast<QLineEdit*>(component))
        edit->setToolTip(Translated(edit->toolTip()));
    else if (auto* combo = qobject_cast<QComboBox*>(component))
        TranslateItems(combo);
    else if (auto* view = qobject_cast<QTreeView*>(component))
        TranslateColumnHeaders(view);
}

}  // namespace

void TranslateForm(QWidget* form)
{
    // The title is not a child object, so the walk below would not reach it.
    form->setWindowTitle(Translated(form->windowTitle()));
    // Depth first, each parent before its children: the order the window holds them.
    const QList<QObject*> components = form->findChildren<QObject*>();
    for (QObject* component : components)
        TranslateComponent(component);
}

void ShowSysMessage(std::string_view text, std::string_view title)
{
    // Both strings are read as Latin-1, one byte per character. The box has no parent when no
    // window is active, as at start-up.
    QMessageBox box(QMessageBox::Critical,
                    QString::fromLatin1(title.data(), qsizetype(title.size())),
                    QString::fromLatin1(text.data(), qsizetype(text.size())), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void UseSysMessageBox()
{
    // From here on, load errors open this box instead of going to standard error.
    SetSysMessageHandler(&ShowSysMessage);
}

}  // namespace dovev
