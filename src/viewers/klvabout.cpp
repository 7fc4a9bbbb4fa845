/*
 * The About dialog is a fixed-size grid holding a strip picture, the title, a clickable address,
 * the emblem, a motto and one OK button. The pictures are drawn in code, and the address text is
 * set from guideAddress_ on each activation. An event filter on three labels routes input.
 * Clicking the address, or pressing Return, Enter or Space on it, opens the address. A double
 * click on the strip picture steps through the three pictures, and one on the emblem opens the
 * encyclopedia address for the current language.
 */
#include "viewers/klvabout.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "platform/qtext.h"
#include "ui/controls.h"
#include "ui/guard.h"
#include "viewers/links.h"

namespace dovev {

namespace {

QFont LargerFont(QFont font)
{
    // For example, 9 pt becomes 12.15 pt.
    font.setPointSizeF(font.pointSizeF() * 1.35);
    font.setBold(true);
    return font;
}

}  // namespace

TForm7::TForm7(platform::TRunProcess run, std::string guideAddress, QWidget* parent)
    : TModalForm(parent), run_(std::move(run)), guideAddress_(std::move(guideAddress)),
      ImageList1(AboutStripPictures())
{
    setObjectName("Form7");
    setWindowTitle("О программе");
    // A fixed dialog without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    CreateControls();
    LayOut();
    // The dialog takes its layout's size hint and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm7::CreateControls()
{
    Image2 = MakeNamed<QLabel>("Image2");
    // The strip starts on the first picture, the chaotic attractor.
    Image2->setPixmap(ImageList1[0]);
    Image2->setFixedSize(64, 50);

    StaticText1 = MakeCaptioned<StaticText>("StaticText1",
                                            "DOVEV-программа для изучения\nдинамических систем");
    StaticText1->setFont(LargerFont(font()));
    StaticText1->setAlignment(Qt::AlignCenter);

    // The address looks and acts as a link; it takes the focus so that Enter opens it too.
    StaticText4 = MakeNamed<QLabel>("StaticText4");
    StaticText4->setAlignment(Qt::AlignCenter);
    QFont linkFont = font();
    linkFont.setUnderline(true);
    StaticText4->setFont(linkFont);
    QPalette linkPalette = StaticText4->palette();
    // The label takes the palette's link colour as its text colour, so it looks like a link while
    // staying plain text.
    linkPalette.setColor(QPalette::WindowText, linkPalette.color(QPalette::Link));
    StaticText4->setPalette(linkPalette);
    StaticText4->setCursor(Qt::PointingHandCursor);
    StaticText4->setFocusPolicy(Qt::StrongFocus);

    Image1 = MakeNamed<QLabel>("Image1");
    Image1->setPixmap(AboutEmblem());
    Image1->setFixedSize(64, 64);

    StaticText2 =
        MakeCaptioned<StaticText>("StaticText2", "Математика позволяет \nуправлять Вселенной ...");
    StaticText2->setFont(LargerFont(font()));
    StaticText2->setAlignment(Qt::AlignCenter);

    BitBtn1 = MakeCaptioned<QPushButton>("BitBtn1", "&ОК");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { done(mrOk); }));

    // These labels get no signals of their own; their clicks and keys reach eventFilter.
    for (QLabel* label : {Image2, Image1, StaticText4})
        label->installEventFilter(this);
}

void TForm7::LayOut()
{
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->addWidget(Image2, 0, 0, Qt::AlignTop);
    grid->addWidget(StaticText1, 0, 1);
    grid->addWidget(StaticText4, 1, 1);
    // The emblem spans the motto and button rows and sits at the bottom.
    grid->addWidget(Image1, 2, 0, 2, 1, Qt::AlignBottom);
    grid->addWidget(StaticText2, 2, 1);
    grid->addWidget(BitBtn1, 3, 1, Qt::AlignHCenter);
    grid->setRowMinimumHeight(1, 28);
    grid->setColumnMinimumWidth(1, 300);
}

void TForm7::FormActivate()
{
    // The address is filled on activation, not in the constructor, so a click before showing finds
    // it empty and opens nothing.
    StaticText4->setText(platform::ToQString(guideAddress_));
    BitBtn1->setFocus();
}

bool TForm7::eventFilter(QObject* watched, QEvent* event)
{
    bool handled = false;
    GuardedCall([&] {
        const QEvent::Type type = event->type();
        const bool activateKey =
            type == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                         static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter ||
                                         static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space);
        // A release of any mouse button counts as a click.
        if (watched == StaticText4 && (type == QEvent::MouseButtonRelease || activateKey)) {
            StaticText4Click();
            handled = true;
        } else if (watched == Image2 && type == QEvent::MouseButtonDblClick) {
            Image2DblClick();
            handled = true;
        } else if (watched == Image1 && type == QEvent::MouseButtonDblClick) {
            Image1DblClick();
            handled = true;
        }
    });
    // Handled events stop here; all others go to the base filter.
    return handled || TModalForm::eventFilter(watched, event);
}

void TForm7::StaticText4Click()
{
    // A blank or empty address opens nothing.
    const std::string link = platform::ToUtf8(StaticText4->text().trimmed());
    if (!link.empty())
        OpenLink(link, run_);
}

void TForm7::Image2DblClick()
{
    // The index wraps around: 0, 1, 2, then back to 0.
    pictureIndex_ = (pictureIndex_ + 1) % AboutStripCount;
    Image2->setPixmap(ImageList1[std::size_t(pictureIndex_)]);
}

void TForm7::Image1DblClick()
{
    // The address depends on the language mode at the moment of the double click.
    OpenLink(std::string(EncyclopediaAddress(LangMode())), run_);
}

}  // namespace dovev
