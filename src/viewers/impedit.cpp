#include "viewers/impedit.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

#include "localisation/translate.h"
#include "platform/qtext.h"
#include "ui/controls.h"
#include "ui/guard.h"
#include "ui/msgbox.h"
#include "viewers/textview.h"

namespace dovev {

namespace {

// The confirmation box with a third button, "Отмена": mrYes, mrNo, or mrCancel also when the
// box is closed. Enter answers No: Yes overwrites the file.
int AskYesNoCancel(std::string_view text)
{
    TMessageBox box = MakeMessageBox(mtConfirmation, text);
    box.DefaultResult = mrNo;
    box.Buttons.push_back({mrCancel, platform::ToQString(CancelCaption())});
    return DialogSeam().ShowMessageBox(box);
}

}  // namespace

TForm10::TForm10(std::string viewedFile, QStringList lines, platform::TByteCodePage codePage,
                 QWidget* parent)
    : TModalForm(parent), ViewedFile(std::move(viewedFile)), lines_(std::move(lines)),
      codePage_(codePage)
{
    setObjectName("Form10");
    setWindowTitle("Просмотр/редактирование - ");
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(300, 200);
    resize(600, 300);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    Memo1 = MakeNamed<QPlainTextEdit>("Memo1");
    Memo1->setFont(FixedPitchFont());
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* bar = MakeNamed<QMenuBar>("MainMenu1");
    MenuItem1 = AddNamedMenu(bar, "MenuItem1", "&Файл");
    MenuItem2 = AddNamedAction(MenuItem1, "MenuItem2", "&Сохранить");
    MenuItem2->setShortcut(QKeySequence::Save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(bar);
    layout->addWidget(Memo1);
    connect(Memo1, &QPlainTextEdit::textChanged, this, Guarded([this] { Memo1Change(); }));
    connect(MenuItem2, &QAction::triggered, this, Guarded([this] { MenuItem2Click(); }));
}

void TForm10::FormActivate()
{
    // Filled once per showing: the file was read when the window was made, so the user's
    // edits are never dropped by a later activation.
    Memo1->hide();
    Memo1->setPlainText(lines_.join(QLatin1Char('\n')));
    TextChanged = false;
    setWindowTitle(platform::ToQString(ViewTitle(ViewedFile)));
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->show();
    Memo1->setFocus();
}

void TForm10::Memo1Change()
{
    TextChanged = true;
}

QStringList TForm10::MemoLines() const
{
    // Block by block, so that every character stays as typed (the plain text would turn
    // no-break spaces into blanks). A text of one empty line is an empty file.
    QStringList lines;
    const QTextDocument* doc = Memo1->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    if (lines.size() == 1 && lines.front().isEmpty())
        lines.clear();
    return lines;
}

bool TForm10::Save()
{
    if (!SaveViewedLines(ViewedFile, MemoLines(), codePage_)) {
        ShowErrMsg(SaveFailedText(ViewedFile));
        return false;
    }
    TextChanged = false;
    saved_ = true;
    return true;
}

void TForm10::MenuItem2Click()
{
    if (TextChanged)
        Save();
}

std::optional<int> TForm10::FormClose()
{
    if (TextChanged) {
        // Yes saves, No gives the changes up, Cancel (or closing the question) goes back to
        // them: a slip of the hand must not cost the user's edits.
        switch (AskYesNoCancel(ConfirmSaveQuestion(ViewedFile))) {
        case mrYes:
            // A failed save has been reported; the file is as it was, and the window closes
            // as the user asked.
            Save();
            return mrYes;
        case mrNo:
            break;
        default:
            return std::nullopt;
        }
    }
    return saved_ ? mrYes : mrNo;
}

void TForm10::done(int)
{
    // Escape, the close box and closing from outside all end here, asked once.
    if (closing_ || !isVisible())
        return;
    closing_ = true;
    std::optional<int> result = mrNo;
    GuardedCall([&] { result = FormClose(); });
    if (result)
        TModalForm::done(*result);
    closing_ = false;
}

}  // namespace dovev
