#pragma once
// The About window: the program's name, its motto, two pictures and the user guide's address.

#include <QPixmap>
#include <array>
#include <string>

#include "ui/modalform.h"
#include "viewers/aboutpics.h"
#include "viewers/openlink.h"

class QLabel;
class QPushButton;

namespace dovev {

class StaticText;

class TForm7 : public TModalForm {
    Q_OBJECT
public:
    // `guideAddress` is the user guide's (UserGuideAddress); links open through `run`.
    TForm7(platform::TRunProcess run, std::string guideAddress, QWidget* parent = nullptr);

protected:
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void LayOut();
    void StaticText4Click();
    void Image2DblClick();
    void Image1DblClick();

    platform::TRunProcess run_;
    std::string guideAddress_;
    std::array<QPixmap, AboutStripCount> ImageList1;
    int pictureIndex_ = 0;  // the picture Image2 shows, kept for the whole run

    QLabel* Image2 = nullptr;
    StaticText* StaticText1 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* Image1 = nullptr;
    StaticText* StaticText2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
};

}  // namespace dovev
