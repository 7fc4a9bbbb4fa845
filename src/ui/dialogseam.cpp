/*
 * Keeps the installed seam in a function-local pointer, falls back to the Qt implementation when
 * none is installed, and puts the "description|pattern" filters into Qt's form. TUseDialogSeam
 * objects nest: each remembers the seam in use when it was made and restores it when destroyed, so
 * they must end in the reverse order of their making.
 */
#include "ui/dialogseam.h"

#include "localisation/qtranslate.h"
#include "localisation/translate.h"
#include "platform/atomicfile.h"
#include "platform/qtext.h"
#include "ui/msgbox.h"
#include "ui/qtdialogs.h"

namespace dovev {

namespace {

TDialogSeam*& CurrentSeam()
{
    // Null means no seam is installed; it is a reference so that TUseDialogSeam can assign it.
    static TDialogSeam* seam = nullptr;
    return seam;
}

QString QtPatterns(const QString& patterns)
{
    QStringList out;
    for (const QString& pattern : patterns.split(';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        // "*.EQN; *.*" gives "*.EQN *.eqn *".
        if (trimmed == "*.*") {
            out << "*";
            continue;
        }
        out << trimmed;
        // No copy is added when the pattern is already lower case, so "*.csv" is not listed twice.
        if (trimmed.toLower() != trimmed)
            out << trimmed.toLower();
    }
    return out.join(' ');
}

}  // namespace

TDialogSeam& DialogSeam()
{
    static TQtDialogs qtDialogs;
    return CurrentSeam() ? *CurrentSeam() : qtDialogs;
}

TUseDialogSeam::TUseDialogSeam(TDialogSeam& seam) : previous_(CurrentSeam())
{
    CurrentSeam() = &seam;
}

TUseDialogSeam::~TUseDialogSeam()
{
    CurrentSeam() = previous_;
}

QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split('|');
    QStringList entries;
    // Parts are read in pairs, and a last description with no pattern is dropped:
    // "Data|*.csv|All|*.*" gives "Data (*.csv);;All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i].trimmed() + " (" + QtPatterns(parts[i + 1]) + ")";
    return entries.join(";;");
}

void SaveCsvFile(const QString& suggested, std::string_view bytes)
{
    TFileChoice choice;
    choice.Mode = TFileChoice::fmSave;
    choice.Title = Tr("Сохранить данные");
    choice.Filter = Tr("Данные CSV") + "|*.csv";
    choice.DefaultExt = "csv";
    choice.FileName = suggested;
    // A cancelled chooser writes nothing and shows no box.
    if (!DialogSeam().ChooseFile(choice))
        return;
    const std::string path = platform::ToUtf8(choice.FileName);
    if (!platform::WriteFileAtomic(path, bytes))
        ShowErrMsg(TranslateMsg("Не удалось записать файл") + " " + path);
}

}  // namespace dovev
