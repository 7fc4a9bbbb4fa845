/*
 * Drives the exchange window TForm5 and the exchange commands through Qt, with a TScriptedDialogs
 * seam answering the file choosers and message boxes in place of a user. ExchangeWindowTest builds
 * the form on a TExchangeFields and a TCatalogueDir whose folders lie in a QTemporaryDir, and it
 * records what the view button and the link would open. ExchangeCommandTest runs RunExchange and
 * fills the modal dialog from a zero-delay timer once it is up. CancelAt stops a several-file run
 * at a given file. The layout test checks control geometry in every mode and in both languages.
 */
#include "exchange/impdlg.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>

#include "exchange/exchangecmd.h"
#include "exchange/exchangemsgs.h"
#include "exchange_testutil.h"
#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "mainwindow/catstate.h"
#include "platform/atomicfile.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/textutil.h"
#include "ui/guard.h"
#include "ui/scripteddialogs.h"

namespace {

using namespace dovev;
using dovev::testing::In866;
namespace fs = std::filesystem;

// Short aliases for the four modes keep the case tables at one row per case.
constexpr TExchangeMode ImportOde = TExchangeMode::emImportOde;
constexpr TExchangeMode ExportOde = TExchangeMode::emExportOde;
constexpr TExchangeMode ImportDs = TExchangeMode::emImportDs;
constexpr TExchangeMode ExportDs = TExchangeMode::emExportDs;

// Qt and std::string conversions. Every expected text in the tables is UTF-8.
std::string Text(const QString& text)
{
    return text.toStdString();
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

using dovev::testing::ReadBytes;

class ExchangeWindowTest : public ::testing::Test {
protected:
    // The localisation file is never created. The layout test treats that case as the Russian
    // texts, which are the ones the tables expect.
    void SetUp() override
    {
        StartLocalisationFrom(Path("missing.LNG"));
        // Path("") is the temporary folder with a trailing separator. The sub folder must exist,
        // because the choosers open in it when no folder is remembered.
        dir_.RootDir = Path("");
        dir_.SubDir = std::string("sub") + PathSep;
        fs::create_directory(Path("sub"));
        // The viewer and link hooks only record their arguments, so nothing outside the test is
        // opened.
        form_.SetViewTextFile([this](const std::string& path) { viewed_.push_back(path); });
        form_.SetOpenLink([this](const std::string& link) { opened_.push_back(link); });
    }

    static constexpr char PathSep = '/';
    std::string Path(const std::string& name) const
    {
        // Names use '/' on every platform, so the expected paths can be written as plain strings.
        return tmp_.path().toStdString() + PathSep + name;
    }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }

    template <typename T>
    T* Find(const char* name)
    {
        // A missing widget is reported by its object name. Callers dereference the result
        // directly.
        T* widget = form_.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* Source() { return Find<QLineEdit>("InFileNameEdit"); }
    QLineEdit* Target() { return Find<QLineEdit>("OutFileNameEdit"); }
    QLineEdit* Title() { return Find<QLineEdit>("Edit1"); }
    QToolButton* ViewButton() { return Find<QToolButton>("SpeedButton1"); }

    // The form is hidden before it is shown again, so its show-time setup reruns with the new mode
    // even if it was already visible.
    void Show(TExchangeMode mode)
    {
        form_.hide();
        fields_.ExchangeMode = mode;
        form_.show();
    }
    // Picks `path` with the source box's browse button.
    void ChooseSource(const std::string& path)
    {
        // The path is queued as the seam's next chooser answer, and the button click then consumes
        // it.
        seam_.ChooseNext(Q(path));
        Find<QToolButton>("InFileNameButton")->click();
    }
    void LeaveSource()
    {
        // A focus-out event sent straight to the source box stands in for tabbing away, which is
        // what triggers the source-box proposal.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(Source(), &leave);
    }
    void Fill(const std::string& source, const std::string& target, const std::string& title)
    {
        Source()->setText(Q(source));
        Target()->setText(Q(target));
        Title()->setText(Q(title));
    }
    std::string LastMessage() const
    {
        return seam_.Shown.empty() ? std::string() : Text(seam_.Shown.back().Text);
    }

    // The order of these members matters. seam_ must exist before useSeam_ installs it, and
    // fields_ and dir_ before form_, which is built on them. Members are destroyed in reverse
    // order, so form_ goes before the objects it was given.
    QTemporaryDir tmp_;
    TScriptedDialogs seam_;
    TUseDialogSeam useSeam_{seam_};
    TExchangeFields fields_;
    TCatalogueDir dir_;
    TForm5 form_{fields_, dir_};
    std::vector<std::string> viewed_;
    std::vector<std::string> opened_;
};

TEST_F(ExchangeWindowTest, EachModeSetsUpItsTextsChoosersAndFocus)
{
    const struct {
        TExchangeMode mode;
        const char* caption;
        const char* label1;
        const char* label2;
        bool titleEnabled;
        const char* link;
        const char* urlPart;
        const char* sourceTitle;
        const char* sourceFilter;
        const char* targetTitle;
        const char* targetExt;
        bool severalSources;
    } modes[] = {
        {ImportOde, "Импорт из файла ODE", "Имя исходного файла .ODE", "Имя выходного файла .EQN",
         true, "Что такое файлы *.ODE", "xppodes", "Имя файла .ODE для импорта ...",
         "Файлы ODE *.ODE|*.ODE| Все файлы *.*|*.*", "Сохранить в файле .EQN", "EQN", true},
        {ExportOde, "Экспорт в файл ODE", "Имя исходного файла .EQN", "Имя выходного файла .ODE",
         false, "Что такое файлы *.ODE", "xppodes", "Имя файла .EQN для экспорта ...",
         "Динамическая система *.EQN|*.EQN|Все файлы *.*|*.*", "Сохранить в файле .ODE", "ODE",
         false},
        {ImportDs, "Импорт из файла Dynamics Solver", "Имя исходного файла .DS",
         "Имя выходного файла .EQN", true, "Что такое файлы *.DS", "ds.html",
         "Имя исходного файла .DS", "Файлы Dynamics Solver *.DS|*.DS| Все файлы *.*|*.*",
         "Сохранить в файле .EQN", "EQN", true},
        {ExportDs, "Экспорт в файл Dynamics Solver", "Имя исходного файла .EQN",
         "Имя выходного файла .DS", false, "Что такое файлы *.DS", "ds.html",
         "Имя файла .EQN для экспорта ...", "Динамическая система *.EQN|*.EQN|Все файлы *.*|*.*",
         "Сохранить в файле .DS", "DS", false},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.caption);
        Show(m.mode);
        // Entries typed under the previous showing must be gone after the second Show.
        Fill("left.ode", "over.EQN", "from before");
        Show(m.mode);  // set up afresh each time it is shown
        EXPECT_EQ(Text(form_.windowTitle()), m.caption);
        EXPECT_EQ(Text(Find<QLabel>("Label1")->text()), m.label1);
        EXPECT_EQ(Text(Find<QLabel>("Label2")->text()), m.label2);
        EXPECT_EQ(Text(Find<QLabel>("Label3")->text()), "Название системы");
        EXPECT_EQ(Title()->isEnabled(), m.titleEnabled);
        EXPECT_EQ(Title()->toolTip().isEmpty(), !m.titleEnabled);
        EXPECT_TRUE(Source()->text().isEmpty());
        EXPECT_TRUE(Target()->text().isEmpty());
        EXPECT_TRUE(Title()->text().isEmpty());
        EXPECT_TRUE(ViewButton()->isHidden());
        // Only the modes without a title give the source box the focus.
        EXPECT_EQ(form_.focusWidget() == Source(), !m.titleEnabled);
        auto* link = Find<QLabel>("StaticText1");
        EXPECT_EQ(Text(link->text()), m.link);
        EXPECT_NE(Text(link->toolTip()).find(m.urlPart), std::string::npos);

        // Both browse buttons are clicked with no answer queued. The seam records each
        // TFileChoice, and nothing is filled in.
        seam_.Choosers.clear();
        Find<QToolButton>("InFileNameButton")->click();
        Find<QToolButton>("OutFileNameButton")->click();
        ASSERT_EQ(seam_.Choosers.size(), 2u);
        const TFileChoice& source = seam_.Choosers[0];
        EXPECT_EQ(source.Mode, TFileChoice::fmOpen);
        EXPECT_EQ(Text(source.Title), m.sourceTitle);
        EXPECT_EQ(Text(source.Filter), m.sourceFilter);
        // With no folder remembered, the source chooser opens in the catalogue sub folder. Several
        // sources can be chosen only in the import modes.
        EXPECT_EQ(Text(source.InitialDir), Path("sub/"));
        EXPECT_EQ(source.Multiple, m.severalSources);
        const TFileChoice& target = seam_.Choosers[1];
        EXPECT_EQ(target.Mode, TFileChoice::fmSave);
        EXPECT_EQ(Text(target.Title), m.targetTitle);
        EXPECT_EQ(Text(target.DefaultExt), m.targetExt);
        EXPECT_EQ(target.FilterIndex, 0);
        EXPECT_TRUE(target.FileName.isEmpty());

        // The focus is moved off the edits before a left-button release is sent to the link label.
        // The opened_ hook then records the URL the link asked for.
        Find<QLabel>("StaticText1")->setFocus();
        QMouseEvent click(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(link, &click);
        ASSERT_FALSE(opened_.empty());
        EXPECT_NE(opened_.back().find(m.urlPart), std::string::npos);
    }
}

TEST_F(ExchangeWindowTest, TheSourceProposesATargetThatIsNeverTypedOver)
{
    Show(ImportOde);
    // A proposal made through the chooser goes to the catalogue sub folder, not the source's
    // folder. "A.B.ODE" becomes "A.EQN" because two dotted parts are dropped. Once a source is
    // set, the view button shows and passes that source to the viewer.
    ChooseSource("/work/A.B.ODE");
    EXPECT_EQ(Text(Source()->text()), "/work/A.B.ODE");
    EXPECT_EQ(Text(Target()->text()), Path("sub/A.EQN"));  // the catalogue folder shown
    EXPECT_FALSE(ViewButton()->isHidden());
    ViewButton()->click();
    EXPECT_EQ(viewed_, std::vector<std::string>{"/work/A.B.ODE"});

    // Once the user has typed a target, neither a new chooser answer nor leaving the source box
    // replaces it.
    Target()->setText("mine.EQN");
    ChooseSource("/work/osc.ode");
    LeaveSource();
    EXPECT_EQ(Text(Target()->text()), "mine.EQN");

    // Show clears the typed-over state. In an import, leaving the source box puts the proposal in
    // the catalogue sub folder, whereas ProposeTargetFromSource alone would keep the source's
    // folder.
    Show(ImportDs);
    Source()->setText("/work/osc.ds");
    LeaveSource();
    EXPECT_EQ(Text(Target()->text()), Path("sub/osc.EQN")) << "not beside the source";
    EXPECT_FALSE(ViewButton()->isHidden());
    // A blank source hides the view button again.
    Source()->setText("  ");
    LeaveSource();
    EXPECT_TRUE(ViewButton()->isHidden());

    // The export modes show the title of the system and never the view button.
    const std::string eqn = Write("lorenz.EQN", In866("Аттрактор Лоренца") + "\r\n1\r\n");
    // Both export paths, the chooser and leaving the source box, fill the title from the system's
    // first line, decoded from code page 866.
    Show(ExportDs);
    ChooseSource(eqn);
    EXPECT_EQ(Text(Title()->text()), "Аттрактор Лоренца");
    EXPECT_EQ(Text(Target()->text()), Path("lorenz.DS"));
    EXPECT_TRUE(ViewButton()->isHidden());
    Show(ExportOde);
    Source()->setText(Q(eqn));
    LeaveSource();
    EXPECT_EQ(Text(Title()->text()), "Аттрактор Лоренца");
    EXPECT_EQ(Text(Target()->text()), Path("lorenz.ODE"));
    EXPECT_TRUE(ViewButton()->isHidden());
}

TEST_F(ExchangeWindowTest, AnExportStartsFromTheSystemSelectedInTheCatalogue)
{
    // The selected system lies in sub/, yet the expected targets are at the top of the temporary
    // folder.
    const std::string eqn = Write("sub/lorenz.EQN", In866("Аттрактор Лоренца") + "\r\n1\r\n");
    const struct {
        TExchangeMode mode;
        std::string selected;
        std::string source, target, title;
    } cases[] = {
        {ExportOde, eqn, eqn, Path("lorenz.ODE"), "Аттрактор Лоренца"},
        {ExportDs, eqn, eqn, Path("lorenz.DS"), "Аттрактор Лоренца"},
        {ExportOde, "", "", "", ""},                    // no system row selected
        {ExportOde, Path("sub/gone.EQN"), "", "", ""},  // its file went meanwhile
        {ImportOde, eqn, "", "", ""},                   // an import reads no system
    };
    for (const auto& c : cases) {
        fields_.SelectedSystem = c.selected;
        Show(c.mode);
        EXPECT_EQ(Text(Source()->text()), c.source) << c.selected;
        EXPECT_EQ(Text(Target()->text()), c.target) << c.selected;
        EXPECT_EQ(Text(Title()->text()), c.title) << c.selected;
    }
}

TEST_F(ExchangeWindowTest, TheChoosersReopenInTheFoldersUsedLastPerMode)
{
    fs::create_directory(Path("a"));
    fs::create_directory(Path("b"));
    const std::string source = Write("a/x.ode", "x'=-x\n");
    Show(ImportOde);
    Fill(source, Path("b/x.EQN"), "T");
    Find<QPushButton>("BitBtn1")->click();
    // A successful OK stores the source and target folders, each with a trailing separator, in
    // slot 0. For ImportOde these are "a/" and "b/".
    EXPECT_EQ(form_.result(), mrOk);
    EXPECT_EQ(fields_.Folders.LastSourceDir[0], Path("a/"));
    EXPECT_EQ(fields_.Folders.LastTargetDir[0], Path("b/"));

    // ImportDs keeps folders of its own, which are still empty, so its choosers open in the
    // catalogue sub folder while ImportOde's reopen in a/ and b/.
    for (TExchangeMode mode : {ImportOde, ImportDs}) {
        Show(mode);
        seam_.Choosers.clear();
        Find<QToolButton>("InFileNameButton")->click();
        Find<QToolButton>("OutFileNameButton")->click();
        const bool remembered = mode == ImportOde;
        EXPECT_EQ(Text(seam_.Choosers[0].InitialDir), remembered ? Path("a/") : Path("sub/"));
        EXPECT_EQ(Text(seam_.Choosers[1].InitialDir), remembered ? Path("b/") : Path("sub/"));
    }
    // A proposal from the chooser goes to the remembered target folder.
    Show(ImportOde);
    // A chooser proposal uses the remembered target folder in preference to the catalogue sub
    // folder.
    ChooseSource("/work/osc.ode");
    EXPECT_EQ(Text(Target()->text()), Path("b/osc.EQN"));
}

TEST_F(ExchangeWindowTest, OkChecksTheEntriesInOrderAndAsksBeforeOverwriting)
{
    const std::string source = Write("osc.ode", "x'=-x\n");
    const std::string existing = Write("osc.EQN", "old");
    const struct {
        TExchangeMode mode;
        std::string source, target, title;
        const char* message;
    } refusals[] = {
        {ImportOde, " ", "", "", "Не задан исходный файл"},
        {ImportOde, Path("none.ode"), "", "T", "Не найден исходный файл"},
        {ExportOde, source, "  ", "", "Не задан выходной файл"},
        {ImportDs, source, Path("new.EQN"), "", "Не задано название системы"},
    };
    // Every refusal shows an error box and leaves the form open for correction.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.message);
        Show(r.mode);
        Fill(r.source, r.target, r.title);
        Find<QPushButton>("BitBtn1")->click();
        EXPECT_EQ(LastMessage(), r.message);
        EXPECT_EQ(seam_.Shown.back().Type, mtError);
        EXPECT_TRUE(form_.isVisible());
    }

    Show(ImportOde);
    Fill(source, existing, "Осциллятор");
    // Answering No to the overwrite question keeps the form open and passes nothing on, so
    // ExchangeTarget stays empty.
    seam_.AnswerNext(mrNo);
    Find<QPushButton>("BitBtn1")->click();
    EXPECT_EQ(LastMessage(), "Выходной файл существует.Переписать?");
    EXPECT_TRUE(form_.isVisible());
    EXPECT_TRUE(fields_.ExchangeTarget.empty());

    // Yes closes the form with mrOk and copies the entries into fields_, with the title converted
    // to code page 866.
    seam_.AnswerNext(mrYes);
    Find<QPushButton>("BitBtn1")->click();
    EXPECT_FALSE(form_.isVisible());
    EXPECT_EQ(form_.result(), mrOk);
    EXPECT_EQ(fields_.ExchangeSource, source);
    EXPECT_EQ(fields_.ExchangeTarget, existing);
    EXPECT_EQ(fields_.ExchangeTitle, In866("Осциллятор"));

    // An export needs no title; the names are kept as they stand.
    Show(ExportOde);
    // The check trims the names, but fields_ receives them untrimmed.
    Fill(existing + " ", " " + Path("out.ode"), "");
    Find<QPushButton>("BitBtn1")->click();
    EXPECT_EQ(form_.result(), mrOk);
    EXPECT_EQ(fields_.ExchangeSource, existing + " ");
    EXPECT_EQ(fields_.ExchangeTarget, " " + Path("out.ode"));
}

// The exchange commands, the dialog answered as a user would.
class ExchangeCommandTest : public ExchangeWindowTest {
protected:
    // Fills the dialog once it is up and presses OK (Cancel when OK does not close it).
    TExchangeOutcome Run(TExchangeMode mode, std::function<void()> fill)
    {
        // The dialog runs modally inside RunExchange, so a zero-delay timer does the filling once
        // the dialog's event loop is running. If OK leaves the form open, because of a refusal or
        // a No, reject ends the run instead of letting it wait forever.
        QTimer::singleShot(0, &form_, [this, fill] {
            fill();
            if (form_.isVisible())
                Find<QPushButton>("BitBtn1")->click();
            if (form_.isVisible())
                form_.reject();
        });
        // The last member of the bundle is left default-constructed.
        return RunExchange(mode, {fields_, sys_, form_, edit_, {}});
    }
    TDynSys sys_;
    std::vector<std::string> editorCaptions_;
    // The editor hook records each caption and defers to editorAnswer_, which by default declines
    // the edit.
    TEditSystemFn edit_ = [this](TDynSys& sys, const std::string& caption) {
        editorCaptions_.push_back(caption);
        return editorAnswer_(sys);
    };
    std::function<bool(TDynSys&)> editorAnswer_ = [](TDynSys&) { return false; };
};

TEST_F(ExchangeCommandTest, EachCommandReportsSuccessAndFailure)
{
    std::string manyVars;
    // 26 variables, v1 to v26, are expected to be refused as too many.
    for (int k = 1; k <= 26; ++k)
        manyVars += "v" + std::to_string(k) + "'=1\n";
    const std::string good = Write("osc.ode", "x'=-a*x\npar a=2\n");
    const std::string many = Write("many.ode", manyVars);
    const std::string notDs = Write("plain.ds", "[Other]\nx=1\n");
    const std::string badEqn = Write("bad.EQN", "title\r\nnot a number\r\n");
    const struct {
        TExchangeMode mode;
        std::string source, target;
        std::string message;
        TMsgType type;
        bool refresh;
    } cases[] = {
        {ImportOde, good, Path("osc.EQN"), "Импорт выполнен", mtInformation, true},
        {ImportOde, many, Path("many.EQN"), "Слишком много переменных", mtError, false},
        {ImportDs, notDs, Path("plain.EQN"), "Кажется,исходный файл-это не файл Dynamics Solver",
         mtError, false},
        {ExportOde, Path("osc.EQN"), Path("osc.ode2"), "Экспорт выполнен", mtInformation, false},
        {ExportOde, badEqn, Path("bad.ode"), "Неверный исходный файл", mtError, false},
        {ExportDs, Path("osc.EQN"), Path("osc.DS"),
         "Экспорт выполнен, создан файл " + Path("osc.DS"), mtInformation, false},
        {ExportDs, badEqn, Path("bad.DS"), "Неверный исходный файл", mtError, false},
    };
    // Cases 4 and 6 export from osc.EQN, which case 1 writes, so the order of the rows matters.
    // Each run shows exactly one box, only the successful ODE import asks for a refresh, the
    // target exists only on success, and no temporary file is left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        seam_.Shown.clear();
        const TExchangeOutcome outcome =
            Run(c.mode, [&] { Fill(c.source, c.target, "Осциллятор"); });
        ASSERT_EQ(seam_.Shown.size(), 1u);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(seam_.Shown.back().Type, c.type);
        EXPECT_EQ(outcome.Refresh, c.refresh);
        EXPECT_EQ(fs::exists(c.target), c.type == mtInformation);
        EXPECT_TRUE(dovev::testing::NamesStartingWith(tmp_.path().toStdString(),
                                                      dovev::platform::kTmpConvert)
                        .empty());
    }
    // The imported file starts with the title in code page 866 followed by CR LF.
    const std::string title = In866("Осциллятор") + "\r\n";
    EXPECT_EQ(ReadBytes(Path("osc.EQN")).substr(0, title.size()), title);
}

TEST_F(ExchangeCommandTest, AnImportSelectsItsRowAndReadsItIntoTheWorkingRecord)
{
    const std::string source = Write("osc.ode", "x'=-a*x\npar a=2\n");
    const TExchangeOutcome outcome =
        Run(ImportOde, [&] { Fill(source, Path("sub/new osc.EQN"), "Осциллятор"); });
    EXPECT_TRUE(outcome.Refresh);
    // SelectCaption is the target's name without folder or extension, and it keeps the blank. The
    // working record receives the imported system: parameter a becomes c1 and x becomes Y1.
    EXPECT_EQ(outcome.SelectCaption, "new osc");
    EXPECT_EQ(sys_.EqCount, 1);
    EXPECT_EQ(std::string(sys_.Eq[1]), "-c1*Y1");
    EXPECT_TRUE(editorCaptions_.empty());

    seam_.Shown.clear();
    EXPECT_FALSE(Run(ImportOde, [&] { form_.reject(); }).Refresh);  // cancelled: nothing done
    EXPECT_TRUE(seam_.Shown.empty());
}

TEST_F(ExchangeCommandTest, AnImportWithErrorsIsOfferedToTheEditor)
{
    // The catalogue has no delays: DELAY stays and the check fails.
    const std::string source = Write("t.ode", "x'=-x*delay(x,1)\n");
    const std::string target = Path("t.EQN");

    // Answers are queued in the order the boxes appear: first the result box is acknowledged, then
    // the offer to edit is declined.
    seam_.AnswerNext(mrOk);
    seam_.AnswerNext(mrNo);
    Run(ImportOde, [&] { Fill(source, target, "T"); });
    ASSERT_EQ(seam_.Shown.size(), 2u);
    EXPECT_EQ(LastMessage(),
              "Описание системы содержит ошибки. Попробуем отредактировать уравнения?");
    EXPECT_TRUE(editorCaptions_.empty());

    // The editor mends the equation: what it keeps replaces the import.
    editorAnswer_ = [](TDynSys& sys) {
        sys.Eq[1] = "-Y1*X";
        return true;
    };
    // On the second run the target already exists, so the overwrite question comes first, ahead of
    // the result box and the edit question.
    seam_.AnswerNext(mrYes);  // overwrite
    seam_.AnswerNext(mrOk);
    seam_.AnswerNext(mrYes);  // edit
    const TExchangeOutcome outcome = Run(ImportOde, [&] { Fill(source, target, "T"); });
    // The editor caption joins a fixed text, a dash and the target's file name.
    EXPECT_EQ(editorCaptions_,
              std::vector<std::string>{"Редактирование описания динамической системы-t.EQN"});
    EXPECT_EQ(outcome.SelectCaption, "t");
    TDynSys back;
    std::uint8_t code = 99;
    ReadEqnFile(target, back, code);
    EXPECT_EQ(code, rcOk);
    EXPECT_EQ(std::string(back.Eq[1]), "-Y1*X");

    // An editor save that fails is reported with the file's name.
    editorAnswer_ = [](TDynSys& sys) {
        // With no equations the editor's save fails, and the last box names the target file.
        sys.EqCount = 0;  // nothing to write
        return true;
    };
    seam_.Shown.clear();
    seam_.AnswerNext(mrYes);
    seam_.AnswerNext(mrOk);
    seam_.AnswerNext(mrYes);
    Run(ImportOde, [&] { Fill(source, target, "T"); });
    EXPECT_EQ(LastMessage(), "Ошибка при сохранении системы " + target);
}

// Cancels the progress window once it reaches file `at`.
class CancelAt : public QObject {
public:
    // The filter is installed application-wide in the constructor and removed in the destructor,
    // so it watches only while the object lives.
    explicit CancelAt(int at) : at_(at) { qApp->installEventFilter(this); }
    ~CancelAt() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* progress = qobject_cast<QProgressDialog*>(watched);
        // Only the first progress window shown gets hooked, so the value hook is connected just
        // once.
        if (e->type() == QEvent::Show && progress && !hooked_) {
            hooked_ = true;
            auto* bar = progress->findChild<QProgressBar*>();
            connect(bar, &QProgressBar::valueChanged, progress, [this, progress](int value) {
                // With at_ 2 the bar reaches 2 after two files, so "a" and "b" are converted and
                // "c" and "d" are reported as not processed.
                if (value == at_)
                    progress->cancel();
            });
        }
        // Returning false lets every event go on to its target unchanged.
        return false;
    }

private:
    int at_;
    bool hooked_ = false;
};

TEST_F(ExchangeCommandTest, SeveralFilesAreImportedUntilTheUserStops)
{
    fs::create_directory(Path("out"));
    QStringList sources;
    for (const char* name : {"a.ode", "b.ode", "c.ode", "d.ode"})
        sources << Q(Write(name, "x'=-x\n"));
    seam_.ChooseNextFiles(sources);
    CancelAt cancel(2);
    const TExchangeOutcome outcome = Run(ImportOde, [&] {
        // Choosing several files shows them as quoted bare names, disables the title, and relabels
        // the target box as a folder. Each target is named after its source, and each system is
        // titled after its file.
        Find<QToolButton>("InFileNameButton")->click();
        EXPECT_EQ(Text(Source()->text()), "\"a.ode\" \"b.ode\" \"c.ode\" \"d.ode\"");
        EXPECT_FALSE(Title()->isEnabled());
        EXPECT_EQ(Text(Find<QLabel>("Label2")->text()), "Папка для выходных файлов");
        Target()->setText(Q(Path("out")));
    });
    EXPECT_TRUE(outcome.Refresh);
    EXPECT_EQ(outcome.SelectCaption, "a");
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(Path("out")))
        made.push_back(entry.path().filename().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"a.EQN", "b.EQN"}));
    ASSERT_EQ(seam_.Shown.size(), 1u);
    EXPECT_EQ(LastMessage(), "Результаты импорта:\na.ode: Импорт выполнен\nb.ode: Импорт выполнен"
                             "\nc.ode: не обработан (прервано)\nd.ode: не обработан (прервано)");
    // The system is titled after its file.
    EXPECT_EQ(ReadBytes(Path("out/b.EQN")).substr(0, 3), "b\r\n");
}

// A several-file run that fails (out of memory, most likely) ends with one error box through
// the command's guard; its question before the first file was still answered.
TEST_F(ExchangeCommandTest, ASeveralFileRunThatFailsEndsWithOneErrorBox)
{
    // Neither source file exists; the work function never opens one. It asks goOn about the first
    // file and then throws bad_alloc, which GuardedCall turns into a single error box. The
    // progress window must be gone afterwards, so that no modal widget is left.
    const std::vector<std::string> sources{Path("a.ode"), Path("b.ode")};
    bool firstAnswer = false;
    GuardedCall([&] {
        RunBatchWithProgress(&form_, sources, [&](const TBatchGoOn& goOn) -> TBatchResult {
            firstAnswer = goOn(0);
            throw std::bad_alloc();
        });
    });
    EXPECT_TRUE(firstAnswer);
    ASSERT_EQ(seam_.Shown.size(), 1u);
    EXPECT_EQ(seam_.Shown[0].Type, mtError);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

namespace {

// Every named control shows its whole text and none lies over another, in every mode and
// in both languages. With DOVEV_SHOT_DIR set, each look is also saved as a picture.
TEST(ExchangeWindowLayout, EveryModeFitsItsTextsInBothLanguages)
{
    QTemporaryDir tmp;
    for (const bool english : {false, true}) {
        // Each language is loaded before the form is built and translated, so every mode is laid
        // out with that language's texts.
        StartLocalisationFrom(english ? std::string(DOVEV_ENGLISH_LNG)
                                      : tmp.path().toStdString() + "/missing.LNG");
        TExchangeFields fields;
        TCatalogueDir dir;
        dir.RootDir = tmp.path().toStdString() + "/";
        TForm5 form(fields, dir);
        form.SetViewTextFile([](const std::string&) {});
        TranslateForm(&form);
        for (TExchangeMode mode : {ImportOde, ExportOde, ImportDs, ExportDs}) {
            SCOPED_TRACE(std::string(english ? "en " : "ru ") + ModeInfo(mode).Caption.data());
            fields.ExchangeMode = mode;
            form.show();
            // A source is filled in and the view button is made visible in the import modes, so
            // the busiest layout of each mode is the one measured.
            form.findChild<QLineEdit*>("InFileNameEdit")->setText("/work/osc.ode");
            form.findChild<QToolButton*>("SpeedButton1")->setVisible(IsImportMode(mode));
            // Pending events are processed so that the layout and visibility are settled before
            // the geometry is read.
            QApplication::processEvents();
            std::vector<QWidget*> controls;
            for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w->isVisible())
                    controls.push_back(w);
            for (QWidget* w : controls) {
                const std::string name = Text(w->objectName());
                // Labels and push buttons must be at least as wide as their size hint, or their
                // text would be cut. Every visible direct child must also lie inside the form and
                // overlap no other.
                if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)) {
                    EXPECT_GE(w->width(), w->sizeHint().width()) << name;
                }
                EXPECT_TRUE(form.rect().contains(w->geometry())) << name;
                for (QWidget* other : controls) {
                    if (other != w) {
                        EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                            << name << " " << Text(other->objectName());
                    }
                }
            }
            // Pictures are saved only when DOVEV_SHOT_DIR is set, one file per language and mode
            // number.
            if (const char* shots = std::getenv("DOVEV_SHOT_DIR"))
                form.grab().save(QString("%1/exchange-%2-%3.png")
                                     .arg(shots, english ? "en" : "ru")
                                     .arg(int(mode)));
            form.hide();
        }
    }
    // The missing-file localisation is restored, which is the state SetUp starts from, so tests
    // that run afterwards see the same texts.
    StartLocalisationFrom(tmp.path().toStdString() + "/missing.LNG");
}

}  // namespace
