#pragma once
// The import/export dialog of the four exchange commands. The command sets the mode in the
// exchange fields and shows it; OK leaves the names and the title there.

#include <functional>
#include <string>
#include <vector>

#include "exchange/exchangeform.h"
#include "ui/modalform.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace dovev {

struct TCatalogueDir;

class TForm5 : public TModalForm {
    Q_OBJECT
public:
    TForm5(TExchangeFields& fields, const TCatalogueDir& dir, QWidget* parent = nullptr);

    // Shows a file in the text view window; without it the view button stays hidden.
    void SetViewTextFile(std::function<void(const std::string& path)> view);
    // Opens a web address with the desktop's handler.
    void SetOpenLink(std::function<void(const std::string& link)> open);

protected:
    void FormActivate() override;
    bool event(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildControls();
    void FormDeactivate();
    void InFileNameEditButtonClick();
    void OutFileNameEditButtonClick();
    void InFileNameEditAcceptFileName(const std::string& chosen);
    void InFileNameEditExit();
    void InFileNameEditEdited();
    void BitBtn1Click();
    void SpeedButton1Click();
    void StaticText1Click();

    void AcceptSeveralFiles(const std::vector<std::string>& chosen);
    void ShowSeveralSources(bool several);
    void UpdateViewButton(const std::string& source);
    bool AcceptSingle();
    bool AcceptSeveral();
    // The target proposed for a source: into the target folder used last in this mode, else
    // for imports the catalogue folder shown, for exports the catalogue root.
    std::string ProposedTarget(const std::string& source) const;

    std::string SourceText() const;
    std::string TargetText() const;
    void SetTargetText(const std::string& text);

    TExchangeFields& fields_;
    const TCatalogueDir& dir_;
    std::function<void(const std::string&)> viewTextFile_;
    std::function<void(const std::string&)> openLink_;
    TFileChoice sourceChooser_;
    TFileChoice targetChooser_;
    std::vector<std::string> severalSources_;  // chosen together; empty for one source

    QLabel* Label1 = nullptr;
    QLineEdit* InFileNameEdit = nullptr;
    QToolButton* InFileNameButton = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* OutFileNameEdit = nullptr;
    QToolButton* OutFileNameButton = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* StaticText1 = nullptr;
};

}  // namespace dovev
