#include "viewers/impedit.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

#include "platform/qtext.h"
#include "ui/controls.h"
#include "ui/guard.h"
#include "ui/msgbox.h"
#include "viewers/textview.h"

namespace dovev {

TForm10::TForm10(std::string viewedFile, QStringList lines, QWidget* parent)
    : TModalForm(parent), ViewedFile(std::move(viewedFile)), lines_(std::move(lines))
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    connect(Memo1, &QPlainTextEdit::textChanged, this, Guarded([this] { Memo1Change(); }));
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

int TForm10::FormClose()
{
    if (!TextChanged || !AskYesNo(ConfirmSaveQuestion(ViewedFile)))
        return mrNo;
    if (!SaveViewedLines(ViewedFile, MemoLines()))
        ShowErrMsg(SaveFailedText(ViewedFile));
    return mrYes;
}

void TForm10::done(int)
{
    // Escape, the close box and closing from outside all end here, asked once.
    if (closing_ || !isVisible())
        return;
    closing_ = true;
    int result = mrNo;
    GuardedCall([&] { result = FormClose(); });
    TModalForm::done(result);
    closing_ = false;
}

}  // namespace dovev
