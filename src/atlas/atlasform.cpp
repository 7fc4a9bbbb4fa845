/*
 * Shows the atlas file as a sortable, filterable table and runs its recomputation in the
 * background. LoadAtlas reads the file into rows_ and the catalogue's status into status_.
 * FillTable then builds one model row per atlas row, and the picture item in column 0 carries that
 * row's index in rows_ under RowRole. TAtlasProxy filters and sorts the model, so every lookup
 * from a visible row goes back through RowRole to rows_. A computation runs through job_; when it
 * finishes, its callbacks reload the file and refill the table, in that order.
 */
#include "atlas/atlasform.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <thread>

#include "analysis/equilibria.h"
#include "atlas/atlastext.h"
#include "atlas/thumbnail.h"
#include "klv/phaselayers.h"
#include "localisation/qtranslate.h"
#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "platform/qtext.h"
#include "sysdesc/exprprint.h"
#include "sysdesc/pathtext.h"
#include "ui/controls.h"
#include "ui/guard.h"
#include "ui/msgbox.h"

namespace dovev {

namespace {

// Stored only on the column 0 item. Sorting and filtering change a row's position in the proxy, so
// this index is the only link from a shown row back to rows_.
constexpr int RowRole = Qt::UserRole + 1;   // the row's index in rows_
// An invalid value here means "not computed", and lessThan puts such cells last in both
// directions. Texts are stored case-folded, and numbers are stored as doubles so they compare
// numerically.
constexpr int SortRole = Qt::UserRole + 2;  // a number, or a text; nothing sorts last
// Icons are 80×60 (a 4:3 frame), rows are 64 pixels high, and the picture column is 88 pixels
// wide.
constexpr int ThumbHeight = 60;

// A type as the file keeps it (EquilibriumTypeName), in the language of the window; a word
// of a newer program as it is.
std::string EquilibriumTypeText(const std::string& name)
{
    // A name the program does not know comes back empty, and the raw name is shown instead of
    // failing.
    const std::optional<TEquilibriumType> type = EquilibriumTypeOfName(name);
    return type ? EquilibriumKindText(*type) : name;
}

// A failed row's note as the window shows it: the note is kept in Russian, a reader's text
// followed by what it adds ("...: ...: ... (262 > 255)"), and each of its pieces is translated
// on its own, a closing "(...)" of numbers kept as it is.
std::string NoteText(const std::string& note)
{
    // Example: for "X: Y (1 > 2)" the first piece is "X"; the second is "Y (1 > 2)", which splits
    // into "Y" plus the tail " (1 > 2)". The result is T(X) + ": " + T(Y) + " (1 > 2)". A tail is
    // split off only when the piece ends with ')'. The last " (" found marks where it starts.
    std::string text;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = note.find(": ", start);
        // When no colon is left, a count of npos takes the rest of the note.
        std::string piece = note.substr(start, colon == std::string::npos ? colon : colon - start);
        std::string tail;
        if (const std::size_t open = piece.rfind(" (");
            open != std::string::npos && piece.ends_with(')')) {
            tail = piece.substr(open);
            piece.resize(open);
        }
        text += TranslateMsg(piece) + tail;
        if (colon == std::string::npos)
            return text;
        text += ": ";
        start = colon + 2;
    }
}

// The types of a row's equilibria, each once with how many have it ("седло-фокус × 14"), in the
// order they first come: a long list of alike points fits the cell.
QString EquilibriumTypesText(const std::vector<std::string>& names)
{
    // A linear search keeps the order in which each type first appears, which a map would lose.
    // Example: {"a","b","a"} gives "A × 2, B".
    std::vector<std::pair<std::string, int>> counted;
    for (const std::string& name : names) {
        const auto at = std::find_if(counted.begin(), counted.end(),
                                     [&name](const auto& entry) { return entry.first == name; });
        if (at == counted.end())
            counted.emplace_back(name, 1);
        else
            ++at->second;
    }
    QStringList types;
    for (const auto& [name, count] : counted)
        types << platform::ToQString(EquilibriumTypeText(name)) +
                     (count > 1 ? QString(" × %1").arg(count) : QString());
    return types.join(", ");
}

// The case-folded sort text makes "abc" and "ABC" sort together under lessThan's locale-aware
// compare.
QStandardItem* TextItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setData(text.toCaseFolded(), SortRole);
    return item;
}

// An absent value gets empty text and no SortRole, so it sorts last. Example: 2.0634571 shows as
// "2.0635".
QStandardItem* NumberItem(const std::optional<double>& value)
{
    // Five significant digits on the screen; the file keeps every digit, and the tip shows them.
    auto* item = new QStandardItem(value ? QString::number(*value, 'g', 5) : QString());
    if (value)
        item->setToolTip(QString::fromStdString(ShortestRealText(*value)));
    if (value)
        item->setData(*value, SortRole);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// An empty list gives an empty string, which Lambda1Item checks to leave the tip alone.
QString Lines(const std::vector<std::string>& lines)
{
    QStringList joined;
    for (const std::string& line : lines)
        joined << platform::ToQString(line);
    return joined.join("\n");
}

// The kind, with the reason of a failure and where the row's numbers disagree with it.
QStandardItem* KindItem(const TAtlasRow& row)
{
    // A not-computed kind would otherwise sort by its shown text; clearing SortRole sends it to
    // the end instead.
    QStandardItem* item = TextItem(platform::ToQString(AttractorKindText(row.Kind)));
    if (row.Kind == TAttractorKind::akNotComputed)
        item->setData(QVariant(), SortRole);
    QStringList tip;
    if (!row.Note.empty())
        tip << platform::ToQString(NoteText(row.Note));
    // " (?)" is added after TextItem has set SortRole, so the marker does not change where the row
    // sorts.
    const std::vector<std::string> contradictions = RowContradictions(row);
    if (!contradictions.empty()) {
        tip << Tr("Противоречие:") + " " + Lines(contradictions);
        item->setText(item->text() + " (?)");
        item->setForeground(QColor(0xb0, 0, 0));
    }
    item->setToolTip(tip.join("\n"));
    return item;
}

// λ1 with every digit and how it was computed.
QStandardItem* Lambda1Item(const TAtlasRow& row)
{
    // The method is appended under the full-digit value. When λ1 is absent, the tip holds only the
    // method.
    QStandardItem* item = NumberItem(row.Lambda1);
    const QString method = Lines(MethodDescription(row.Lambda1Method));
    if (!method.isEmpty())
        item->setToolTip(item->toolTip().isEmpty() ? method : item->toolTip() + "\n" + method);
    return item;
}

}  // namespace

// The rows the filter lets through, in the order of the column clicked; a cell not computed
// goes last whichever way the column sorts.
class TAtlasProxy : public QSortFilterProxyModel {
public:
    // Holds a reference to the form's rows_. LoadAtlas assigns a new vector to that same object,
    // so the reference stays valid for the form's life.
    TAtlasProxy(const std::vector<TAtlasRow>& rows, QObject* parent)
        : QSortFilterProxyModel(parent), rows_(rows)
    {
        setSortRole(SortRole);
    }
    void SetFilter(TAtlasFilter filter)
    {
        filter_ = std::move(filter);
        // Re-runs filterAcceptsRow for every source row with the new filter.
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override
    {
        const QModelIndex index = sourceModel()->index(sourceRow, 0);
        // Reads column 0 because only the picture item carries RowRole. A model row whose index
        // falls outside rows_ is hidden rather than read.
        const int row = index.data(RowRole).toInt();
        return row >= 0 && std::size_t(row) < rows_.size() &&
               filter_.Matches(rows_[std::size_t(row)]);
    }
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const QVariant a = left.data(SortRole), b = right.data(SortRole);
        const bool ascending = sortOrder() == Qt::AscendingOrder;
        // Both invalid compares as equal. When exactly one is invalid, a valid a is "less" in
        // ascending order. In descending order the invalid one is "less", and Qt's reversal then
        // puts it last. Either way, uncomputed cells end at the bottom.
        if (!a.isValid() || !b.isValid())
            return a.isValid() == ascending && a.isValid() != b.isValid();
        // Mixed or text values fall through to a locale-aware comparison of their text.
        if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double)
            return a.toDouble() < b.toDouble();
        return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
    }

private:
    const std::vector<TAtlasRow>& rows_;
    TAtlasFilter filter_;
};

// atlasPath_ is built from root_ after root_ has been moved in; this works because root_ is
// declared before atlasPath_.
TAtlasForm::TAtlasForm(std::string catalogueRoot, TAtlasActions actions, QWidget* parent)
    : TModalForm(parent), root_(std::move(catalogueRoot)), atlasPath_(DefaultAtlasPath(root_)),
      actions_(std::move(actions))
{
    setObjectName("FormAtlas");
    setWindowTitle("Атлас каталога");
    setMinimumSize(500, 300);

    auto* filterLabel = MakeCaptioned<QLabel>("LabelFilter", "&Условие:");
    EditFilter = MakeNamed<QLineEdit>("EditFilter");
    EditFilter->setPlaceholderText(platform::ToQString(
        "kind = " + AttractorKindText(TAttractorKind::akChaotic) + " and dim < 2.1"));
    filterLabel->setBuddy(EditFilter);
    LabelFilterError = MakeNamed<QLabel>("LabelFilterError");
    LabelFilterError->setStyleSheet("color: #b00000");
    LabelCount = MakeNamed<QLabel>("LabelCount");
    LabelStatus = MakeNamed<QLabel>("LabelStatus");

    model_ = new QStandardItemModel(0, cnCount, this);
    // Must follow the order of TColumn, since each header's index is the column number.
    const char* headers[cnCount] = {
        "",   "Название",    "Папка",      "Порядок",        "Аттрактор",
        "λ1", "Размерность", "Равновесия", "Типы равновесий"};
    for (int c = 0; c < cnCount; ++c)
        model_->setHorizontalHeaderItem(c, new QStandardItem(Tr(headers[c])));
    // λ is no letter of the code pages the language table goes through: never translated.
    model_->horizontalHeaderItem(cnLambda1)->setText(QString::fromUtf8("λ1"));
    // Must come after rows_ exists and before the view gets the model; the proxy reads rows_ on
    // every filter call.
    proxy_ = new TAtlasProxy(rows_, this);
    proxy_->setSourceModel(model_);

    GridAtlas = MakeNamed<QTableView>("GridAtlas");
    GridAtlas->setModel(proxy_);
    GridAtlas->setSortingEnabled(true);
    // The table starts sorted by title, ascending.
    GridAtlas->sortByColumn(cnTitle, Qt::AscendingOrder);
    GridAtlas->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridAtlas->setSelectionMode(QAbstractItemView::SingleSelection);
    GridAtlas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the buttons; the arrows walk the table.
    GridAtlas->setTabKeyNavigation(false);
    GridAtlas->setIconSize(QSize(ThumbHeight * 4 / 3, ThumbHeight));
    GridAtlas->verticalHeader()->setDefaultSectionSize(ThumbHeight + 4);
    GridAtlas->verticalHeader()->hide();
    GridAtlas->setColumnWidth(cnPicture, ThumbHeight * 4 / 3 + 8);
    GridAtlas->setColumnWidth(cnTitle, 240);
    GridAtlas->setColumnWidth(cnFolder, 150);
    // The kind column is 130 wide and the other numeric columns are 85.
    for (const int column : {cnOrder, cnKind, cnLambda1, cnDimension, cnEquilibria})
        GridAtlas->setColumnWidth(column, column == cnKind ? 130 : 85);
    GridAtlas->setColumnWidth(cnTypes, 240);
    GridAtlas->horizontalHeader()->setStretchLastSection(true);

    BtnKlv = MakeCaptioned<QPushButton>("BtnKlv", "Исследование");
    BtnCompute = MakeCaptioned<QPushButton>("BtnCompute", "Пересчитать");
    BtnClose = MakeCaptioned<QPushButton>("BtnClose", "Закрыть");

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(EditFilter, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LabelCount, 1);
    buttons->addWidget(BtnKlv);
    buttons->addWidget(BtnCompute);
    buttons->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(LabelFilterError);
    layout->addWidget(GridAtlas, 1);
    layout->addWidget(LabelStatus);
    layout->addLayout(buttons);
    resize(1100, 640);

    // The filter is re-parsed on every keystroke.
    connect(EditFilter, &QLineEdit::textChanged, this, Guarded([this] { EditFilterChange(); }));
    connect(GridAtlas, &QTableView::doubleClicked, this,
            Guarded([this](const QModelIndex& index) { GridAtlasDblClick(index.row()); }));
    // The current row decides whether "Исследование" is enabled.
    connect(GridAtlas->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateButtons(); });
    connect(BtnKlv, &QPushButton::clicked, this, Guarded([this] { BtnKlvClick(); }));
    connect(BtnCompute, &QPushButton::clicked, this, Guarded([this] { BtnComputeClick(); }));
    connect(BtnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // Progress arrives in batches, and only the last step of each is shown. Its Total and Done
    // drive the bar, which leaves the busy state set in StartComputation.
    job_.OnBatch = [this](std::vector<TAtlasProgressStep> steps) {
        if (!progress_)
            return;
        const TAtlasProgressStep& last = steps.back();
        progress_->setMaximum(last.Total);
        progress_->setValue(last.Done);
        progress_->setLabelText(
            platform::ToQString(TranslateMsg("Вычисляется атлас каталога:") + "\n" + last.Path));
    };
    // The window is restored first. Then the file the job wrote is re-read, the table rebuilt from
    // the new rows_ and the job's counts reported; FillTable must follow LoadAtlas because it
    // reads rows_.
    job_.OnFinished = [this](bool) {
        EndComputation();
        LoadAtlas();
        FillTable();
        ShowComputed();
    };
    // The button and focus are restored before the job's error is rethrown to whoever invokes this
    // callback.
    job_.OnFailed = [this](std::exception_ptr error) {
        EndComputation();
        std::rethrow_exception(error);
    };
}

TAtlasForm::~TAtlasForm()
{
    // The job's callbacks capture this, so the job is abandoned while the form's members still
    // exist.
    job_.Abandon();
}

void TAtlasForm::FormActivate()
{
    // The file is re-read on each activation. An offer to compute is made only when the atlas is
    // missing or stale and no job runs.
    LoadAtlas();
    FillTable();
    if (status_.UpToDate() || job_.Running())
        return;
    const std::string question =
        status_.Missing ? TranslateMsg("Атлас каталога ещё не вычислен. Вычислить его сейчас?")
                        : TranslateMsg("Атлас каталога устарел. Вычислить заново изменённые "
                                       "системы?");
    // Yes writes the atlas: Enter alone must not.
    if (AskYesNo(question, mrNo))
        StartComputation();
}

void TAtlasForm::LoadAtlas()
{
    // A missing file reads as Ok with no rows, so the error line appears only for a file that
    // cannot be read or does not parse. The next valid filter edit clears that line.
    const TAtlasRead read = ReadAtlasFile(atlasPath_);
    rows_ = read.Ok ? read.Rows : std::vector<TAtlasRow>{};
    status_ = AtlasStatus(root_, atlasPath_, options_);
    if (!read.Ok)
        LabelFilterError->setText(
            platform::ToQString(TranslateMsg("Файл атласа не прочитан:") + " " + read.Error));
}

void TAtlasForm::FillTable()
{
    // Rebuilds the whole model; each call rereads every thumbnail from disk.
    const std::string thumbDir = ThumbnailDirOf(atlasPath_);
    model_->removeRows(0, model_->rowCount());
    // Counted over all rows, not just the filtered ones, for the count line.
    contradictory_ =
        static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const TAtlasRow& row) {
            return !RowContradictions(row).empty();
        }));
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const TAtlasRow& row = rows_[i];
        QList<QStandardItem*> items;
        auto* picture = new QStandardItem;
        // No thumbnail name, or a file that does not load, leaves the picture cell empty.
        if (!row.Thumbnail.empty()) {
            const QPixmap pixmap(platform::ToQString(SystemFilePath(thumbDir, row.Thumbnail)));
            if (!pixmap.isNull())
                picture->setData(pixmap.scaledToHeight(ThumbHeight, Qt::SmoothTransformation),
                                 Qt::DecorationRole);
        }
        // The index is set even without a picture, because the proxy and the lookups read it from
        // this cell.
        picture->setData(int(i), RowRole);
        items << picture;
        items << TextItem(platform::ToQString(row.Title));
        items << TextItem(platform::ToQString(row.Folder()));
        // An order of 0 is treated as unknown: the cell is blank and sorts last.
        items << NumberItem(row.Order > 0 ? std::optional<double>(row.Order) : std::nullopt);
        items << KindItem(row);
        items << Lambda1Item(row);
        items << NumberItem(row.Dimension);
        items << NumberItem(row.EquilibriumCount ? std::optional<double>(*row.EquilibriumCount)
                                                 : std::nullopt);
        QStandardItem* typeItem = TextItem(EquilibriumTypesText(row.EquilibriumTypes));
        // Without a count the types were not computed, so the cell sorts last even when its text
        // is empty.
        if (!row.EquilibriumCount)
            typeItem->setData(QVariant(), SortRole);
        items << typeItem;
        model_->appendRow(items);
    }
    ShowCount();
    UpdateButtons();
}

void TAtlasForm::EditFilterChange()
{
    const std::string text = EditFilter->text().toStdString();
    // ErrorPosition counts characters, not bytes of this UTF-8 text, so it matches what the user
    // sees.
    TAtlasFilter filter = TAtlasFilter::Parse(text);
    if (filter.Ok())
        LabelFilterError->clear();
    else
        LabelFilterError->setText(platform::ToQString(TranslateMsg("Ошибка в условии, знак") + " " +
                                                      std::to_string(filter.ErrorPosition()) +
                                                      ": " + filter.Error()));
    // A filter that does not parse leaves the table as it was, so that typing does not blank it.
    if (filter.Ok())
        proxy_->SetFilter(std::move(filter));
    ShowCount();
    UpdateButtons();
}

void TAtlasForm::ShowCount()
{
    // Example: Systems 10, Current 6, Absent 1 give "устарело: 3". Zero counts are left out.
    std::string text = TranslateMsg("Систем:") + " " + std::to_string(proxy_->rowCount()) + " / " +
                       std::to_string(rows_.size());
    const auto add = [&text](const char* what, int count) {
        if (count > 0)
            text += "; " + TranslateMsg(what) + " " + std::to_string(count);
    };
    add("не вычислено:", status_.Absent);
    add("устарело:", status_.Systems - status_.Current - status_.Absent);
    add("противоречивых:", contradictory_);
    LabelCount->setText(platform::ToQString(text));
}

void TAtlasForm::UpdateButtons()
{
    BtnKlv->setEnabled(CurrentRow() != nullptr);
}

std::vector<const TAtlasRow*> TAtlasForm::ShownRows() const
{
    std::vector<const TAtlasRow*> shown;
    for (int r = 0; r < proxy_->rowCount(); ++r)
        shown.push_back(&rows_[std::size_t(proxy_->index(r, 0).data(RowRole).toInt())]);
    return shown;
}

const TAtlasRow* TAtlasForm::CurrentRow() const
{
    const QModelIndex index = GridAtlas->currentIndex();
    if (!index.isValid())
        return nullptr;
    // The current index is a proxy index; column 0 of its row holds the RowRole that leads to
    // rows_.
    return &rows_[std::size_t(proxy_->index(index.row(), 0).data(RowRole).toInt())];
}

void TAtlasForm::GridAtlasDblClick(int row)
{
    // The view's row is a proxy row; a row outside the proxy, or no Select action, does nothing.
    if (row < 0 || row >= proxy_->rowCount() || !actions_.Select)
        return;
    const TAtlasRow& chosen = rows_[std::size_t(proxy_->index(row, 0).data(RowRole).toInt())];
    // When the main window cannot find the system, the atlas stays open; only a success closes it
    // with mrOk.
    if (!actions_.Select(chosen)) {
        ShowInfoMsg(TranslateMsg("Не удалось обнаружить выбранную систему.") + "\n" +
                    TranslateMsg("Возможно, файл занят или удален ..."));
        return;
    }
    done(mrOk);
}

void TAtlasForm::BtnKlvClick()
{
    const TAtlasRow* row = CurrentRow();
    if (!row) {
        ShowInfoMsg(TranslateMsg("Выберите систему для исследования"));
        return;
    }
    if (actions_.OpenInKlv)
        actions_.OpenInKlv(SystemFilePath(root_, row->Path));
}

void TAtlasForm::BtnComputeClick()
{
    // The status is re-read because the catalogue may have changed since activation. An atlas that
    // is already up to date just says so and starts no job.
    status_ = AtlasStatus(root_, atlasPath_, options_);
    if (status_.UpToDate()) {
        LabelStatus->setText(Tr("Атлас в порядке: все системы вычислены, пересчитывать нечего."));
        ShowCount();
        return;
    }
    StartComputation();
}

void TAtlasForm::StartComputation()
{
    // Only one job at a time.
    if (job_.Running())
        return;
    // The dialog is made once and reused. With no auto reset or close it stays up until
    // EndComputation hides it. Its Cancel only asks the job to stop through its stop token.
    if (!progress_) {
        progress_ = new QProgressDialog(this);
        progress_->setObjectName("ProgressAtlas");
        progress_->setWindowTitle(Tr("Атлас каталога"));
        progress_->setCancelButtonText(Tr("Отказаться"));
        progress_->setWindowModality(Qt::WindowModal);
        progress_->setAutoReset(false);
        progress_->setAutoClose(false);
        progress_->setMinimumDuration(0);
        connect(progress_, &QProgressDialog::canceled, this, [this] { job_.Stop(); });
    }
    progress_->setLabelText(Tr("Вычисляется атлас каталога:"));
    // A range of 0..0 shows a busy bar until the first batch sets the maximum.
    progress_->setRange(0, 0);
    progress_->show();
    LabelStatus->clear();
    // The button that disables itself must not hand the focus to "Закрыть", where a Space
    // would close the window.
    if (focusWidget() == BtnCompute)
        GridAtlas->setFocus();
    BtnCompute->setEnabled(false);
    // hardware_concurrency may report 0, and the job always gets at least one thread.
    const int threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    // The worker writes its result here, and ShowComputed reads it on the window thread after the
    // job ends. The lambda captures copies of root, path and options, so the worker reads none of
    // the form's members.
    auto update = std::make_shared<TAtlasUpdate>();
    update_ = update;
    job_.Start([root = root_, path = atlasPath_, options = options_, threads,
                update](std::stop_token stop, TProgress<TAtlasProgressStep>& progress) {
        *update = UpdateAtlas(
            root, path, options, threads, WritePortraitPng,
            [&progress](const TAtlasProgressStep& step) { progress.Add(step); }, stop);
        // An error UpdateAtlas reports becomes an exception of the job's function rather than a
        // normal finish.
        if (!update->Error.empty())
            throw std::runtime_error(update->Error);
    });
}

void TAtlasForm::EndComputation()
{
    BtnCompute->setEnabled(true);
    if (progress_)
        progress_->hide();
    // The progress window gives the focus back to what had it; never leave it on "Закрыть".
    if (QWidget* focus = focusWidget(); !focus || focus == BtnClose)
        GridAtlas->setFocus();
}

// What the last computation did, in the line under the table.
void TAtlasForm::ShowComputed()
{
    // No pending result means nothing to report since the last call.
    if (!update_)
        return;
    // Example: "Атлас вычислен: вычислено систем 12, со сбоем 1". "Остановлено" is used when the
    // user cancelled. Failed and removed counts are added only when above zero.
    std::string text = TranslateMsg(update_->Stopped ? "Остановлено:" : "Атлас вычислен:") + " " +
                       TranslateMsg("вычислено систем") + " " + std::to_string(update_->Computed);
    if (update_->Failed > 0)
        text += ", " + TranslateMsg("со сбоем") + " " + std::to_string(update_->Failed);
    if (update_->Removed > 0)
        text += ", " + TranslateMsg("удалено строк") + " " + std::to_string(update_->Removed);
    LabelStatus->setText(platform::ToQString(text));
    update_.reset();
}

void TAtlasForm::WaitForComputation()
{
    job_.Wait();
}

void RunAtlasCommand(const std::string& catalogueRoot, const TAtlasActions& actions,
                     QWidget* parent)
{
    // The form lives on the stack, so its destructor abandons any running job once exec returns.
    // TranslateForm runs before exec so the window first appears already translated.
    TAtlasForm form(catalogueRoot, actions, parent);
    TranslateForm(&form);
    form.exec();
}

}  // namespace dovev
