#pragma once
// The text file view/edit window. One is made for each file shown (ViewTextFile) and
// destroyed when it closes; its close result is mrYes when the user confirmed saving the
// changes, mrNo otherwise.

#include <QStringList>
#include <string>

#include "ui/modalform.h"

class QPlainTextEdit;

namespace dovev {

class TForm10 : public TModalForm {
    Q_OBJECT
public:
    // `lines` are the file's lines as read once for this showing.
    TForm10(std::string viewedFile, QStringList lines, QWidget* parent = nullptr);

    void done(int result) override;

protected:
    void FormActivate() override;

private:
    void Memo1Change();
    int FormClose();
    QStringList MemoLines() const;

    std::string ViewedFile;
    QStringList lines_;
    bool TextChanged = false;
    bool closing_ = false;

    QPlainTextEdit* Memo1 = nullptr;
};

}  // namespace dovev
