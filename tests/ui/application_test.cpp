/*
 * Checks that an exception escaping an event handler, whether the event was sent or posted, ends
 * in an error box and the program goes on. Also checks that TWaitCursor removes its override
 * cursor when an exception leaves its scope. TScriptedDialogs, installed with TUseDialogSeam,
 * records each box instead of showing it.
 */
#include "ui/application.h"

#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>
#include <stdexcept>

#include "ui/scripteddialogs.h"
#include "ui/waitcursor.h"

namespace {

using namespace dovev;

// An event handler that fails the way a command on a broken file might.
class Thrower : public QObject {
public:
    // Counts User events: the first throws a standard exception, the second throws a plain int,
    // and the third succeeds.
    int handled = 0;
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++handled;
        if (handled == 1)
            throw std::runtime_error("disk read error");
        if (handled == 2)
            throw 42;
        return true;
    }
};

TEST(ApplicationTest, ExceptionFromAHandlerShowsAnErrorBoxAndTheProgramGoesOn)
{
    TScriptedDialogs dialogs;
    TUseDialogSeam seam(dialogs);
    Thrower target;
    QEvent event(QEvent::User);
    // A send whose handler threw reports false; only the third send returns the handler's true.
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
    EXPECT_TRUE(QCoreApplication::sendEvent(&target, &event));
    EXPECT_EQ(target.handled, 3);
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[0].Type, mtError);
    EXPECT_EQ(dialogs.Shown[0].Caption, QString::fromUtf8("DOVEV - ошибка!"));
    EXPECT_EQ(dialogs.Shown[0].Text, "disk read error");
    // A thrown value with no message gets this fixed text.
    EXPECT_EQ(dialogs.Shown[1].Text, QString::fromUtf8("Непредвиденная ошибка"));
}

TEST(ApplicationTest, PostedEventThatThrowsDoesNotEndTheEventLoop)
{
    TScriptedDialogs dialogs;
    TUseDialogSeam seam(dialogs);
    Thrower target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    // One turn of the loop delivers all three events; the throws between them do not stop the
    // delivery.
    QCoreApplication::processEvents();
    EXPECT_EQ(target.handled, 3);
    EXPECT_EQ(dialogs.Shown.size(), 2u);
}

TEST(WaitCursorTest, RestoredAlsoWhenTheActionThrows)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        TWaitCursor hourglass;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("fault");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
