/*
 * The details window shows a read-only, fixed-pitch summary of one system with the links of its
 * comment lines below it. The constructor only builds and lays out the controls. Each FormActivate
 * rebuilds the text and the link list from the referenced sys_ and fields_, so both must outlive
 * the window. Selecting a link enables the go button. A double click, Enter or that button opens
 * the selected link through run_.
 */
#include "viewers/detunit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/codepage1251.h"
#include "platform/qtext.h"
#include "ui/controls.h"
#include "ui/guard.h"

namespace dovev {

namespace {

constexpr int MinWidth = 370;
constexpr int MinHeight = 300;
// The link list has a fixed height, so all the window's extra height goes to the text, which has
// stretch 1.
constexpr int LinkListHeight = 84;

}  // namespace

TForm6::TForm6(TDynSys& sys, const TDetailsFields& fields, platform::TRunProcess run,
               QWidget* parent)
    : TModalForm(parent), sys_(sys), fields_(fields), run_(std::move(run))
{
    setObjectName("Form6");
    setWindowTitle("Просмотр сведений о динамической системе");
    setMinimumSize(MinWidth, MinHeight);
    resize(620, 540);
    CreateControls();
    LayOut();
}

void TForm6::CreateControls()
{
    Memo1 = MakeNamed<QPlainTextEdit>("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFont(FixedPitchFont());
    // Without wrapping, the 80-character rule and the padded footer labels keep their columns.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    Label1 = MakeCaptioned<QLabel>("Label1", "Ссылки");
    ListBox1 = MakeNamed<QListWidget>("ListBox1");
    ListBox1->setFixedHeight(LinkListHeight);
    Label1->setBuddy(ListBox1);

    BitBtn2 = MakeCaptioned<QPushButton>("BitBtn2", "переход по ссылке");
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    BitBtn1 = MakeCaptioned<QPushButton>("BitBtn1", "Завершить");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // Enter closes the window unless the link list has taken it as an activation.
    BitBtn1->setDefault(true);

    connect(ListBox1, &QListWidget::itemSelectionChanged, this,
            Guarded([this] { ListBox1Click(); }));
    // A double click or Enter on a link.
    connect(ListBox1, &QListWidget::itemActivated, this, Guarded([this] { ListBox1DblClick(); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(); }));
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { done(mrOk); }));
}

void TForm6::LayOut()
{
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addWidget(Label1);
    layout->addWidget(ListBox1);
    layout->addLayout(buttons);
    setTabOrder(Memo1, ListBox1);
    setTabOrder(ListBox1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn1);
}

void TForm6::setVisible(bool visible)
{
    // Centred on the screen the first time; later, once it has been left, on its owner
    // (the dialog's own placement, which a position of ours would switch off).
    if (visible && !shownBefore_) {
        // The parent's screen is used when there is one, otherwise the primary screen; with
        // neither, the window is not moved.
        const QScreen* screen =
            parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame(QPoint(0, 0), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    } else if (visible) {
        setAttribute(Qt::WA_Moved, false);
    }
    // Hiding never resets the flag, so centring happens on the first showing only.
    shownBefore_ = shownBefore_ || visible;
    TModalForm::setVisible(visible);
}

void TForm6::FormActivate()
{
    // The text is built afresh on every activation and may normalise sys_.
    const TDetailsText text = BuildDetailsText(sys_, fields_);
    ListBox1->clear();
    for (const std::string& link : text.Links)
        ListBox1->addItem(platform::ToQString(link));
    QStringList lines;
    for (const std::string& line : text.Lines)
        lines.append(platform::ToQString(line));
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    Memo1->moveCursor(QTextCursor::Start);
    // The list has just been refilled with nothing selected, so going to a link waits for a
    // selection.
    BitBtn2->setEnabled(false);
}

void TForm6::ListBox1Click()
{
    // A current item can exist without being selected, for example after a Ctrl+click deselects
    // it, and that case keeps the button off.
    BitBtn2->setEnabled(ListBox1->currentItem() != nullptr &&
                        ListBox1->currentItem()->isSelected());
}

void TForm6::ListBox1DblClick()
{
    const QListWidgetItem* item = ListBox1->currentItem();
    if (item && item->isSelected())
        OpenLink(platform::ToUtf8(item->text()), run_);
}

void TForm6::BitBtn2Click()
{
    // The button follows the same selected-item rule as a double click.
    ListBox1DblClick();
}

}  // namespace dovev
