/*
 * Gathers a source file (or several), a target file or folder and a title for one exchange mode,
 * checks them and leaves them in the shared exchange fields. FormActivate resets the controls from
 * the mode's description and builds both file choosers from the folders remembered for that mode.
 * Choosing or leaving the source proposes a target when none is typed, and for exports fills the
 * title from the source's first line. Choosing several files switches to a batch state held in
 * severalSources_, where the target is a folder and the title is disabled. Deactivation writes the
 * last folders back into the fields, and OK closes only after AcceptSingle or AcceptSeveral
 * passes.
 */
#include "exchange/impdlg.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "catalogue/catlist.h"
#include "localisation/qtranslate.h"
#include "localisation/translate.h"
#include "platform/files.h"
#include "platform/qtext.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"
#include "ui/controls.h"
#include "ui/focus.h"
#include "ui/guard.h"
#include "ui/msgbox.h"

namespace dovev {

namespace {

// Kept untranslated here and passed through Tr each time they are shown.
constexpr std::string_view TitleLabelText = "Название системы";
constexpr std::string_view TitleHintText = "Укажите краткое описание системы";
constexpr std::string_view OkText = "Выполнить";
constexpr std::string_view CancelText = "Отказаться";
constexpr std::string_view TargetFolderLabelText = "Папка для выходных файлов";

// Several names as the source box shows them: each in quotes, without its folder.
std::string SeveralNamesText(const std::vector<std::string>& paths)
{
    // Example: {"a/x.ode", "b/y.ode"} gives "x.ode" and "y.ode", each in quotes and joined by one
    // space; only the first name has no space before its quote.
    std::string text;
    for (const std::string& path : paths)
        text += (text.empty() ? "\"" : " \"") + NameOfPath(path) + "\"";
    return text;
}

// A folder box text for several targets: the folder itself, or the folder of a file name.
std::string FolderOfTarget(const std::string& target)
{
    // An existing directory is kept as typed (trimmed); any other text is reduced by
    // FolderToRemember.
    const std::string trimmed = TrimStr(target);
    return platform::DirExists(trimmed) ? trimmed : FolderToRemember(trimmed);
}

}  // namespace

// fields and dir are held by reference, so both must outlive the dialog.
TForm5::TForm5(TExchangeFields& fields, const TCatalogueDir& dir, QWidget* parent)
    : TModalForm(parent), fields_(fields), dir_(dir)
{
    setObjectName("Form5");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    BuildControls();
    resize(531, 166);
}

// An empty function keeps the view button hidden, because UpdateViewButton tests it.
void TForm5::SetViewTextFile(std::function<void(const std::string&)> view)
{
    viewTextFile_ = std::move(view);
}

void TForm5::SetOpenLink(std::function<void(const std::string&)> open)
{
    openLink_ = std::move(open);
}

void TForm5::BuildControls()
{
    Label1 = MakeNamed<QLabel>("Label1");
    InFileNameEdit = MakeNamed<QLineEdit>("InFileNameEdit");
    InFileNameButton = MakeNamed<QToolButton>("InFileNameButton");
    SpeedButton1 = MakeNamed<QToolButton>("SpeedButton1");
    Label2 = MakeNamed<QLabel>("Label2");
    OutFileNameEdit = MakeNamed<QLineEdit>("OutFileNameEdit");
    OutFileNameButton = MakeNamed<QToolButton>("OutFileNameButton");
    Label3 = MakeNamed<QLabel>("Label3", Tr(TitleLabelText));
    Edit1 = MakeNamed<QLineEdit>("Edit1");
    BitBtn1 = MakeNamed<QPushButton>("BitBtn1", Tr(OkText));
    BitBtn2 = MakeNamed<QPushButton>("BitBtn2", Tr(CancelText));
    StaticText1 = MakeNamed<QLabel>("StaticText1");

    for (QToolButton* browse : {InFileNameButton, OutFileNameButton})
        browse->setText("...");
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SpeedButton1->setAutoRaise(true);
    // Stays hidden until UpdateViewButton finds a source the mode can show.
    SpeedButton1->hide();
    Label1->setBuddy(InFileNameEdit);
    Label2->setBuddy(OutFileNameEdit);
    Label3->setBuddy(Edit1);
    // As the default button, OK is triggered by Enter in any of the line edits.
    BitBtn1->setDefault(true);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    // The link takes the focus like a button, so that the keyboard can open it too.
    QFont linkFont = StaticText1->font();
    linkFont.setUnderline(true);
    StaticText1->setFont(linkFont);
    StaticText1->setForegroundRole(QPalette::Link);
    StaticText1->setCursor(Qt::PointingHandCursor);
    StaticText1->setFocusPolicy(Qt::StrongFocus);
    // Clicks and keys on the link and focus loss of the source box are handled in eventFilter.
    StaticText1->installEventFilter(this);
    InFileNameEdit->installEventFilter(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(InFileNameEdit, 0, 1);
    grid->addWidget(InFileNameButton, 0, 2);
    grid->addWidget(SpeedButton1, 0, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(OutFileNameEdit, 1, 1);
    grid->addWidget(OutFileNameButton, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit1, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StaticText1);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 3, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    // Column 3 keeps the view button's width while the button is hidden, so the source row does
    // not change size when it appears.
    grid->setColumnMinimumWidth(3, SpeedButton1->sizeHint().width());

    // In reading order: the view button ends the source's line, the link begins the last.
    setTabOrder(InFileNameEdit, InFileNameButton);
    setTabOrder(InFileNameButton, SpeedButton1);
    setTabOrder(SpeedButton1, OutFileNameEdit);
    setTabOrder(OutFileNameEdit, OutFileNameButton);
    setTabOrder(OutFileNameButton, Edit1);
    setTabOrder(Edit1, StaticText1);
    setTabOrder(StaticText1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    connect(InFileNameButton, &QToolButton::clicked, this,
            Guarded([this] { InFileNameEditButtonClick(); }));
    connect(OutFileNameButton, &QToolButton::clicked, this,
            Guarded([this] { OutFileNameEditButtonClick(); }));
    connect(InFileNameEdit, &QLineEdit::textEdited, this,
            Guarded([this] { InFileNameEditEdited(); }));
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    // Cancel stores no names, but hiding still runs FormDeactivate, so the folders are remembered
    // anyway.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    connect(SpeedButton1, &QToolButton::clicked, this, Guarded([this] { SpeedButton1Click(); }));
}

void TForm5::FormActivate()
{
    // m indexes the per-mode arrays of remembered source and target folders.
    const TExchangeMode mode = fields_.ExchangeMode;
    const TExchangeModeInfo& info = ModeInfo(mode);
    const std::size_t m = ModeIndex(mode);

    // Everything is reset on each showing, so a batch or a title from an earlier mode does not
    // carry over.
    severalSources_.clear();
    Edit1->clear();
    StaticText1->setToolTip(platform::ToQString(info.LinkUrl));
    SpeedButton1->hide();

    setWindowTitle(Tr(info.Caption));
    Label1->setText(Tr(info.SourceLabel));
    Label2->setText(Tr(info.TargetLabel));
    Label3->setText(Tr(TitleLabelText));
    Edit1->setEnabled(info.TitleEnabled);
    Edit1->setToolTip(info.TitleEnabled ? Tr(TitleHintText) : QString());
    StaticText1->setText(Tr(info.LinkCaption));
    if (!info.ViewHint.empty())
        SpeedButton1->setToolTip(Tr(info.ViewHint));

    const std::string catalogueDir = dir_.RootDir + dir_.SubDir;
    const auto chooser = [&](TFileChoice::TMode chooserMode, std::string_view title,
                             const TFilterSpec& filter, const std::string& lastDir) {
        TFileChoice choice;
        choice.Mode = chooserMode;
        choice.Title = Tr(title);
        choice.Filter = platform::ToQString(ChooserFilter(filter));
        choice.DefaultExt = platform::ToQString(ChooserDefaultExt(filter));
        choice.InitialDir = platform::ToQString(ChooserFolder(lastDir, catalogueDir));
        return choice;
    };
    sourceChooser_ = chooser(TFileChoice::fmOpen, info.SourceChooserTitle, info.SourceFilter,
                             fields_.Folders.LastSourceDir[m]);
    // Only imports let the chooser return several files, so the batch state can only arise in an
    // import.
    sourceChooser_.Multiple = IsImportMode(mode);
    targetChooser_ = chooser(TFileChoice::fmSave, info.TargetChooserTitle, info.TargetFilter,
                             fields_.Folders.LastTargetDir[m]);

    InFileNameEdit->clear();
    OutFileNameEdit->clear();
    BitBtn1->setDefault(true);
    if (info.SourceGetsFocus)
        InFileNameEdit->setFocus();
    // An export starts from the system selected in the catalogue, ready to go.
    if (!IsImportMode(mode) && !fields_.SelectedSystem.empty() &&
        platform::FileExists(fields_.SelectedSystem)) {
        InFileNameEdit->setText(platform::ToQString(fields_.SelectedSystem));
        InFileNameEditAcceptFileName(fields_.SelectedSystem);
        BitBtn1->setFocus();
    }
}

std::string TForm5::ProposedTarget(const std::string& source) const
{
    const TExchangeMode mode = fields_.ExchangeMode;
    // An import goes where the user looks, so that the list can show its row; an export
    // has no such place in the catalogue.
    const std::string folder =
        IsImportMode(mode) ? CatalogueDir(dir_.RootDir, dir_.SubDir) : dir_.RootDir;
    // The remembered target folder of this mode is passed first, and the catalogue folder (with a
    // trailing separator) as the fallback.
    return ProposeTargetFromChooser(mode, source, fields_.Folders.LastTargetDir[ModeIndex(mode)],
                                    AddBackslash(folder));
}

bool TForm5::event(QEvent* e)
{
    // Each time the window loses activation, the folders now in the boxes are remembered.
    if (e->type() == QEvent::WindowDeactivate)
        GuardedCall([this] { FormDeactivate(); });
    return TModalForm::event(e);
}

// Closing the dialog also ends its activation; the platform need not tell us.
void TForm5::hideEvent(QHideEvent* e)
{
    GuardedCall([this] { FormDeactivate(); });
    TModalForm::hideEvent(e);
}

bool TForm5::eventFilter(QObject* watched, QEvent* e)
{
    // Only a focus loss that FocusMovedForReal accepts proposes a target.
    if (watched == InFileNameEdit && e->type() == QEvent::FocusOut && FocusMovedForReal(e))
        GuardedCall([this] { InFileNameEditExit(); });
    if (watched == StaticText1) {
        const bool clicked = e->type() == QEvent::MouseButtonRelease;
        const bool keyed =
            e->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space ||
                                              static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                                              static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter);
        if (clicked || keyed) {
            GuardedCall([this] { StaticText1Click(); });
            // Consuming the event keeps the label from handling the same click or key again.
            return true;
        }
    }
    return TModalForm::eventFilter(watched, e);
}

void TForm5::FormDeactivate()
{
    const std::size_t m = ModeIndex(fields_.ExchangeMode);
    // In the batch state the box holds quoted names, so the first chosen file stands for the
    // source folder.
    const std::string source = severalSources_.empty() ? SourceText() : severalSources_.front();
    if (!TrimStr(source).empty())
        fields_.Folders.LastSourceDir[m] = FolderToRemember(source);
    if (!TrimStr(TargetText()).empty())
        fields_.Folders.LastTargetDir[m] = severalSources_.empty()
                                               ? FolderToRemember(TargetText())
                                               : AddBackslash(TrimStr(TargetText()));
}

void TForm5::InFileNameEditButtonClick()
{
    // Cancelling the chooser changes nothing.
    if (!DialogSeam().ChooseFile(sourceChooser_))
        return;
    if (sourceChooser_.FileNames.size() > 1) {
        std::vector<std::string> chosen;
        for (const QString& name : sourceChooser_.FileNames)
            chosen.push_back(platform::ToUtf8(name));
        AcceptSeveralFiles(chosen);
        return;
    }
    const std::string chosen = platform::ToUtf8(sourceChooser_.FileName);
    // Choosing one file leaves the batch state first, restoring the target label and the title.
    ShowSeveralSources(false);
    InFileNameEditAcceptFileName(chosen);
    InFileNameEdit->setText(platform::ToQString(chosen));
}

void TForm5::OutFileNameEditButtonClick()
{
    if (!DialogSeam().ChooseFile(targetChooser_))
        return;
    const std::string chosen = platform::ToUtf8(targetChooser_.FileName);
    // In the batch state a chosen file name is reduced to its folder.
    SetTargetText(severalSources_.empty() ? chosen : FolderOfTarget(chosen));
}

void TForm5::InFileNameEditAcceptFileName(const std::string& chosen)
{
    const TExchangeMode mode = fields_.ExchangeMode;
    // A target the user already typed or chose is never replaced.
    if (TrimStr(TargetText()).empty())
        SetTargetText(ProposedTarget(chosen));
    if (IsImportMode(mode))
        Edit1->setFocus();
    else
        Edit1->setText(platform::ToQString(ReadFirstLine(chosen)));
    UpdateViewButton(chosen);
}

void TForm5::InFileNameEditExit()
{
    // The box shows the chosen names, not one name to propose from.
    if (!severalSources_.empty())
        return;  // the box shows the names chosen, not a name to propose from
    const TExchangeMode mode = fields_.ExchangeMode;
    const std::string source = SourceText();
    if (!TrimStr(source).empty() && TrimStr(TargetText()).empty())
        SetTargetText(IsImportMode(mode) ? ProposedTarget(source)
                                         : ProposeTargetFromSource(mode, source));
    if (!IsImportMode(mode))
        Edit1->setText(platform::ToQString(ReadFirstLine(source)));
    UpdateViewButton(source);
}

// Typing into the box after choosing several files goes back to one source.
void TForm5::InFileNameEditEdited()
{
    // textEdited fires only on user edits, not on setText, so filling the box with the chosen
    // names does not end the batch state.
    if (!severalSources_.empty())
        ShowSeveralSources(false);
}

void TForm5::AcceptSeveralFiles(const std::vector<std::string>& chosen)
{
    // An existing target is reduced to a folder. An empty one gets the folder of the target
    // proposed for the first file; chosen is never empty, since it comes only from a choice of
    // more than one file.
    const std::string target = TargetText();
    if (!TrimStr(target).empty())
        SetTargetText(FolderOfTarget(target));
    if (TrimStr(TargetText()).empty())
        SetTargetText(DirOfPath(ProposedTarget(chosen.front())));
    // The list is stored before ShowSeveralSources(true), because only the false branch clears it.
    severalSources_ = chosen;
    ShowSeveralSources(true);
    InFileNameEdit->setText(platform::ToQString(SeveralNamesText(chosen)));
    BitBtn1->setFocus();
}

// Several sources go into a folder and take their file names as titles.
void TForm5::ShowSeveralSources(bool several)
{
    const TExchangeModeInfo& info = ModeInfo(fields_.ExchangeMode);
    // Leaving the batch state clears the list; the view button is not shown again here, but only
    // by a later UpdateViewButton.
    if (!several)
        severalSources_.clear();
    Label2->setText(Tr(several ? TargetFolderLabelText : info.TargetLabel));
    Edit1->setEnabled(info.TitleEnabled && !several);
    if (several) {
        Edit1->clear();
        SpeedButton1->hide();
    }
}

void TForm5::UpdateViewButton(const std::string& source)
{
    // Visible only when a viewer is set and the mode allows viewing this source.
    SpeedButton1->setVisible(viewTextFile_ && ViewButtonVisible(fields_.ExchangeMode, source));
}

void TForm5::BitBtn1Click()
{
    // When a check fails, the dialog stays open with its entries.
    if (severalSources_.empty() ? AcceptSingle() : AcceptSeveral())
        done(mrOk);
}

bool TForm5::AcceptSingle()
{
    const TExchangeMode mode = fields_.ExchangeMode;
    const std::string title = platform::ToUtf8(Edit1->text());
    // The verdict carries either an error text or a request to confirm overwriting.
    const TOkVerdict verdict = CheckExchangeEntries(mode, SourceText(), TargetText(), title);
    if (!verdict.Error.empty()) {
        ShowErrMsg(verdict.Error);
        return false;
    }
    // No is the default answer, so an accidental Enter does not overwrite.
    if (verdict.AskOverwrite && !AskYesNo(OverwriteText, mrNo))
        return false;
    fields_.ExchangeSource = SourceText();
    fields_.ExchangeTarget = TargetText();
    fields_.ExchangeTitle = ExchangeTitle(title);
    // Clearing the list tells the caller that this is a single exchange.
    fields_.ExchangeSources.clear();
    return true;
}

bool TForm5::AcceptSeveral()
{
    const TOkVerdict verdict =
        CheckBatchEntries(fields_.ExchangeMode, severalSources_, TargetText());
    if (!verdict.Error.empty()) {
        ShowErrMsg(verdict.Error);
        return false;
    }
    if (verdict.AskOverwrite && !AskYesNo(OverwriteSomeText, mrNo))
        return false;
    // The batch form: no single source and no title, the target is a folder, and the sources are
    // listed.
    fields_.ExchangeSource.clear();
    fields_.ExchangeTarget = TargetText();
    fields_.ExchangeTitle.clear();
    fields_.ExchangeSources = severalSources_;
    return true;
}

void TForm5::SpeedButton1Click()
{
    // Without a viewer the click does nothing; the button is hidden in that case anyway.
    if (viewTextFile_)
        viewTextFile_(SourceText());
}

void TForm5::StaticText1Click()
{
    if (openLink_)
        openLink_(std::string(ModeInfo(fields_.ExchangeMode).LinkUrl));
}

std::string TForm5::SourceText() const
{
    // Returned untrimmed; callers trim where emptiness matters.
    return platform::ToUtf8(InFileNameEdit->text());
}

std::string TForm5::TargetText() const
{
    return platform::ToUtf8(OutFileNameEdit->text());
}

void TForm5::SetTargetText(const std::string& text)
{
    OutFileNameEdit->setText(platform::ToQString(text));
}

}  // namespace dovev
