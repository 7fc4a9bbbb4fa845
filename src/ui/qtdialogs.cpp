#include "ui/qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <map>

namespace dovev {

namespace {

QMessageBox::Icon IconOf(TMsgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtInformation:
        return QMessageBox::Information;
    case mtError:
        return QMessageBox::Critical;
    case mtConfirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The standard button whose role (accept, reject, yes, no) suits a result, so that Enter
// and Escape act as the user expects.
QMessageBox::StandardButton StandardButtonOf(int result)
{
    switch (result) {
    case mrYes:
        return QMessageBox::Yes;
    case mrNo:
        return QMessageBox::No;
    case mrCancel:
        return QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

}  // namespace

int TQtDialogs::ShowMessageBox(const TMessageBox& box)
{
    QMessageBox dialog(IconOf(box.Type), box.Caption, box.Text, QMessageBox::NoButton,
                       QApplication::activeWindow());
    std::map<QAbstractButton*, int> results;
    for (const TMsgButton& button : box.Buttons) {
        QPushButton* shown = dialog.addButton(StandardButtonOf(button.Result));
        shown->setText(button.Caption);
        results[shown] = button.Result;
    }
    dialog.exec();
    const auto chosen = results.find(dialog.clickedButton());
    return chosen == results.end() ? mrCancel : chosen->second;
}

bool TQtDialogs::ChooseFile(TFileChoice& choice)
{
    QFileDialog dialog(QApplication::activeWindow(), choice.Title, choice.InitialDir,
                       QtFileFilter(choice.Filter));
    const bool saving = choice.Mode == TFileChoice::fmSave;
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving            ? QFileDialog::AnyFile
                       : choice.Multiple ? QFileDialog::ExistingFiles
                                         : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(choice.DefaultExt);
    dialog.setViewMode(QFileDialog::Detail);
    const QStringList filters = dialog.nameFilters();
    if (choice.FilterIndex >= 0 && choice.FilterIndex < filters.size())
        dialog.selectNameFilter(filters[choice.FilterIndex]);
    if (!choice.FileName.isEmpty())
        dialog.selectFile(choice.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    choice.FileNames = dialog.selectedFiles();
    choice.FileName = choice.FileNames.constFirst();
    choice.FilterIndex = int(filters.indexOf(dialog.selectedNameFilter()));
    return true;
}

}  // namespace dovev
