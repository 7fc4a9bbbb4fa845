#include "ui/qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>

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

// A title bar holds the window's icon and up to three buttons besides the caption, and
// window managers draw its text bold; Qt's own allowance for them is too small for most.
constexpr int TitleBarRoom = 160;

}  // namespace

int TitledBoxWidth(const QString& caption)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) + TitleBarRoom;
}

std::unique_ptr<QMessageBox> MakeQtMessageBox(const TMessageBox& box, QWidget* parent,
                                              std::map<QAbstractButton*, int>& results)
{
    auto dialog = std::make_unique<QMessageBox>(IconOf(box.Type), box.Caption, box.Text,
                                                QMessageBox::NoButton, parent);
    for (const TMsgButton& button : box.Buttons) {
        QPushButton* shown = dialog->addButton(StandardButtonOf(button.Result));
        shown->setText(button.Caption);
        results[shown] = button.Result;
        if (button.Result == box.DefaultResult)
            dialog->setDefaultButton(shown);
    }
    // The box sizes itself to its layout: a row of nothing but width keeps the caption whole.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
        grid->addItem(new QSpacerItem(TitledBoxWidth(box.Caption), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return dialog;
}

int TQtDialogs::ShowMessageBox(const TMessageBox& box)
{
    std::map<QAbstractButton*, int> results;
    const std::unique_ptr<QMessageBox> dialog =
        MakeQtMessageBox(box, QApplication::activeWindow(), results);
    dialog->exec();
    const auto chosen = results.find(dialog->clickedButton());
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
