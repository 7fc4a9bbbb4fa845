#pragma once
// The text file view/edit window. One is made for each file shown (ViewTextFile) and
// destroyed when it closes; its close result is mrYes when the user saved changes (with
// "Файл › Сохранить" or by confirming at the close), mrNo otherwise.

#include <QStringList>
#include <optional>
#include <string>

#include "platform/bytetext.h"
#include "ui/modalform.h"

class QAction;
class QMenu;
class QPlainTextEdit;

namespace dovev {

class TForm10 : public TModalForm {
    Q_OBJECT
public:
    // `lines` are the file's lines as read once for this showing, in `codePage`, the code
    // page they are written back in.
    TForm10(std::string viewedFile, QStringList lines, platform::TByteCodePage codePage,
            QWidget* parent = nullptr);

    void done(int result) override;

protected:
    void FormActivate() override;

private:
    void Memo1Change();
    void MenuItem2Click();
    // The close result, or nothing when the user chose to go on editing.
    std::optional<int> FormClose();
    QStringList MemoLines() const;
    bool Save();

    std::string ViewedFile;
    QStringList lines_;
    platform::TByteCodePage codePage_;
    bool TextChanged = false;
    bool saved_ = false;  // the user's changes were written at least once
    bool closing_ = false;

    QMenu* MenuItem1 = nullptr;    // "Файл"
    QAction* MenuItem2 = nullptr;  // "Сохранить", Ctrl+S
    QPlainTextEdit* Memo1 = nullptr;
};

}  // namespace dovev
