#pragma once
// The one seam between the windows and the modal boxes and file choosers they open. The
// program runs with the Qt implementation; tests install a scripted one that answers the
// questions and keeps what was shown, so that no test ever opens a real modal box.

#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

namespace dovev {

// Modal results, as every window of the program returns them.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrNotShown = 3;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// The kind of a box, which decides its icon.
enum TMsgType { mtWarning, mtInformation, mtError, mtConfirmation };

struct TMsgButton {
    int Result = mrOk;  // what choosing the button returns
    QString Caption;
};

struct TMessageBox {
    TMsgType Type = mtInformation;
    QString Caption;  // the window title
    QString Text;
    std::vector<TMsgButton> Buttons;
    // The Result of the button that Enter chooses; 0: the first button's. A question whose
    // Yes writes or deletes makes No the default, so that a hasty Enter costs nothing.
    int DefaultResult = 0;
};

// A file chooser's settings, kept by the window that owns it between uses, as a dialog
// component would keep them: the name and filter chosen last are proposed the next time.
struct TFileChoice {
    enum TMode { fmOpen, fmSave };
    TMode Mode = fmOpen;
    QString Title;
    QString Filter;       // "description|pattern|description|pattern..."
    int FilterIndex = 0;  // 0-based entry of Filter chosen; updated on a choice
    QString InitialDir;
    QString DefaultExt;  // without its dot; added to a name typed without an extension
    QString FileName;    // proposed; on a choice, the full path chosen
    // An open chooser that takes several files at once; on a choice, every file chosen (the
    // first is FileName too).
    bool Multiple = false;
    QStringList FileNames;
};

class TDialogSeam {
public:
    virtual ~TDialogSeam() = default;
    // Shows the box modally; the Result of the button chosen, mrCancel when the box was
    // closed without one.
    virtual int ShowMessageBox(const TMessageBox& box) = 0;
    // Shows the chooser modally; true and `choice` updated when the user chose a file.
    virtual bool ChooseFile(TFileChoice& choice) = 0;
};

// The seam in use: the Qt implementation unless a TUseDialogSeam says otherwise.
TDialogSeam& DialogSeam();

// Puts `seam` in use for its lifetime (tests), then restores the one before.
class TUseDialogSeam {
public:
    explicit TUseDialogSeam(TDialogSeam& seam);
    ~TUseDialogSeam();
    TUseDialogSeam(const TUseDialogSeam&) = delete;
    TUseDialogSeam& operator=(const TUseDialogSeam&) = delete;

private:
    TDialogSeam* previous_;
};

// Asks where to save a CSV file, proposing `suggested`, and writes `bytes` there in one step;
// a file that cannot be written is said in a box.
void SaveCsvFile(const QString& suggested, std::string_view bytes);

// A filter of "description|pattern" pairs in the chooser's own form: "description (patterns)"
// joined by ";;". "*.*" means every file; a pattern with letters also matches them in lower
// case, since a file system that minds case would hide "lorenz.eqn" from "*.EQN".
QString QtFileFilter(const QString& filter);

}  // namespace dovev
