/*
 * Builds and drives the two pages of the pump history. The instruction page shows a progress bar
 * and stop button while an upload runs; the result page shows the header durations, a timeline and
 * a filtered, sortable table of events. An upload runs BeginDownload, then AddEvent per event
 * until it returns true, then CompleteDownload, which builds the rows and timeline and saves a
 * file; AbortDownload gives up instead. FHistoryList and FHeaderTrame are the state that the
 * table, timeline, saving and export all read. Texts pass through OnText with French defaults, and
 * Retranslate applies them again.
 */
#include "HistoryPage.h"

#include "FileIo.h"
#include "HistoryTimeline.h"
#include "Image.h"
#include "ImageButton.h"
#include "Log.h"
#include "Theme.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

using namespace Theme;

namespace {

// A header value as a whole number of hours or events, safe for any value the
// frame may carry (NaN and out-of-range values are pinned).
int TruncHeader(long double value)
{
    // Infinities give 0 as well, not a limit. Finite values truncate toward zero, so 12.9 gives 12
    // and -0.5 gives 0.
    if (!std::isfinite(double(value)))
        return 0;
    const long double t = std::trunc(value);
    // A finite value beyond int range is clamped, so 3e9 gives INT_MAX.
    if (t > INT_MAX)
        return INT_MAX;
    if (t < INT_MIN)
        return INT_MIN;
    return int(t);
}

} // namespace

THistoryPage::THistoryPage(QObject* parent) : QObject(parent)
{
    BuildInstructionPage();
    BuildResultPage();
}

void THistoryPage::BuildInstructionPage()
{
    auto* page = new QWidget;
    FInstructionPage = page;
    page->setObjectName(QStringLiteral("tsHistoric"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 12, 24, 24);
    FInstructionPicture = MakeImage(page, QStringLiteral("imgHistoric"), QStringLiteral(":/pages/historic.svg"), true);
    layout->addWidget(FInstructionPicture, 1);
    layout->addStretch(0);
    // Stays hidden until BeginDownload shows it with the progress bar.
    FWaitLine = MakeWaitLabel(page, QStringLiteral("lblWaitHistoric"),
                              QStringLiteral("Veuillez patienter, téléchargement de l'historique en cours"), 16);
    FWaitLine->hide();
    layout->addWidget(FWaitLine);
    FProgress = new QProgressBar(page);
    FProgress->setObjectName(QStringLiteral("pbHistoric"));
    FProgress->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #DEDEDE; border-radius: 4px; "
                                            "background: white; height: 22px; text-align: center; color: #626262; }"
                                            "QProgressBar::chunk { background: #18A8C8; border-radius: 3px; }"));
    FProgress->hide();
    layout->addWidget(FProgress);
    // A long upload can be given up: nothing of it is kept.
    FStopButton = new QPushButton(page);
    FStopButton->setObjectName(QStringLiteral("btnStopHistory"));
    FStopButton->setAutoDefault(false);
    FStopButton->hide();
    // The button only emits stopRequested. The page changes nothing until AbortDownload is called.
    connect(FStopButton, &QPushButton::clicked, this, &THistoryPage::stopRequested);
    layout->addWidget(FStopButton, 0, Qt::AlignRight);
}

void THistoryPage::BuildResultPage()
{
    auto* page = new QWidget;
    FResultPage = page;
    page->setObjectName(QStringLiteral("tsHistoricResult"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    auto* band = new QFrame(page);
    band->setObjectName(QStringLiteral("pnlHistoricBand"));
    band->setStyleSheet(CardStyle(band->objectName()));
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(14, 8, 14, 8);
    bandLayout->setSpacing(18);
    // Builds one caption-over-value column in the band; BeginDownload overwrites the value text
    // with the header's hours.
    const auto duration = [&](QLabel*& value, const QString& valueName, const QString& captionName,
                              const QString& caption) {
        auto* box = new QVBoxLayout;
        auto* title = MakeLabel(band, captionName, caption, 12, true, Blue);
        title->setWordWrap(true);
        box->addWidget(title);
        value = new QLabel(QStringLiteral("43 h"), band);
        value->setObjectName(valueName);
        value->setFont(BoldFont(QStringLiteral("Tahoma"), 23));
        value->setStyleSheet(QStringLiteral("color: #626262;"));
        box->addWidget(value);
        bandLayout->addLayout(box, 1);
    };
    duration(FTotalTime, QStringLiteral("lblDureeTotalDeFonctionnement"), QStringLiteral("lblCaptionTotalTime"),
             QStringLiteral("Durée totale de fonctionnement"));
    duration(FTimeSinceMaintenance, QStringLiteral("lblDureeDepuisMaintenance"),
             QStringLiteral("lblCaptionSinceMaintenance"), QStringLiteral("Durée depuis maintenance"));
    duration(FTimeSinceReset, QStringLiteral("lblTimeSinceReset"), QStringLiteral("lblCaptionSinceReset"),
             QStringLiteral("Durée depuis reset"));
    // The buttons keep the names their pictures are listed under in the language files.
    const auto button = [&](TImageButton*& b, const QString& name, const QString& captionName, const QString& caption) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        b = MakeImageButton(band, name);
        b->setFixedSize(56, 56);
        box->addWidget(b, 0, Qt::AlignHCenter);
        box->addWidget(MakeLabel(band, captionName, caption, 11, true, Grey), 0, Qt::AlignHCenter);
        bandLayout->addLayout(box);
    };
    button(FRefreshButton, QStringLiteral("ImageButton2"), QStringLiteral("lblCaptionRefresh"),
           QStringLiteral("Actualiser"));
    button(FExportButton, QStringLiteral("ImgButtonHistoricExport"), QStringLiteral("lblCaptionExport"),
           QStringLiteral("Export"));
    button(FResetButton, QStringLiteral("ImgButtonHistoricReset"), QStringLiteral("lblCaptionReset"),
           QStringLiteral("Reset"));
    // No action resets the pump's counter from here: the button stays hidden.
    FResetButton->hide();
    FResetButton->setEnabled(false);
    band->findChild<QLabel*>(QStringLiteral("lblCaptionReset"))->hide();
    connect(FRefreshButton, &TImage::clicked, this, &THistoryPage::refreshRequested);
    // A lambda, because Export returns a result the signal has no use for.
    connect(FExportButton, &TImage::clicked, this, [this]() { Export(); });
    layout->addWidget(band);

    FTimeline = new THistoryTimeline(page);
    // The timeline's texts go through the same translation as the page's.
    FTimeline->OnText = [this](const QString& key, const QString& french) { return Text(key, french); };
    layout->addWidget(FTimeline);
    // A range chosen on the timeline selects the table rows whose hours fall inside it.
    connect(FTimeline, &THistoryTimeline::selectionChanged, this, &THistoryPage::SelectHours);

    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(0, 0, 0, 0);
    FTypeFilterLabel =
        MakeLabel(page, QStringLiteral("lblHistoryFilter"), QStringLiteral("Afficher :"), 12, true, Grey);
    FTypeFilter = new QComboBox(page);
    FTypeFilter->setObjectName(QStringLiteral("cbHistoryFilter"));
    // Each item's data is the event type it shows, -1 for all. The item order must match
    // filterTexts in Retranslate.
    for (int type :
         {-1, int(TEventType::Alarm), int(TEventType::Mode), int(TEventType::angle), int(TEventType::ref_support)})
        FTypeFilter->addItem(QString(), type);
    FTypeFilterLabel->setBuddy(FTypeFilter);
    filterRow->addWidget(FTypeFilterLabel);
    filterRow->addWidget(FTypeFilter);
    filterRow->addStretch(1);
    layout->addLayout(filterRow);
    // The chosen item's data, not its row, is passed on, so the filter follows the type whatever
    // the texts.
    connect(FTypeFilter, &QComboBox::currentIndexChanged, this,
            [this](int index) { setTypeFilter(FTypeFilter->itemData(index).toInt()); });

    FHistoryModel = new THistoryModel(this);
    FShownRows = new QSortFilterProxyModel(this);
    FShownRows->setSourceModel(FHistoryModel);
    // Filtering uses TypeRole, which setTypeFilter matches against an anchored type number.
    FShownRows->setSortRole(THistoryModel::SortRole);
    FShownRows->setFilterRole(THistoryModel::TypeRole);
    FTree = new QTreeView(page);
    FTree->setObjectName(QStringLiteral("HistoryTree"));
    FTree->setModel(FShownRows);
    FTree->setRootIsDecorated(false);
    FTree->setUniformRowHeights(true);
    FTree->setAlternatingRowColors(true);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setStyleSheet(
        QStringLiteral("QTreeView { border: 1px solid #DEDEDE; alternate-background-color: #F4F9FB; color: #404040; }"
                       "QHeaderView::section { background: #626262; color: white; font-weight: bold; border: none; "
                       "border-right: 1px solid #7A7A7A; padding-left: 6px; }"));
    QHeaderView* header = FTree->header();
    header->setFixedHeight(25);
    header->setSectionsMovable(true);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(THistoryModel::ColAlarm, QHeaderView::Stretch);
    // One width per column, in column order: the loop reads ColumnCount entries.
    const int widths[] = {60, 150, 394, 180, 80, 80, 120};
    for (int c = 0; c < THistoryModel::ColumnCount; ++c)
        header->resizeSection(c, widths[c]);
    // At the window's smallest the alarms keep room for their title; the
    // table scrolls sideways instead.
    header->setMinimumSectionSize(64);
    // The dates only once they are known (an upload received here).
    FTree->setColumnHidden(THistoryModel::ColDate, true);
    // Listed as built (newest first) until the technician sorts by a column.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabled after the indicator is set to -1, so turning sorting on does not sort by the first
    // column.
    FTree->setSortingEnabled(true);
    // The current row puts the timeline cursor at its hours, and -1 when there is none.
    connect(FTree->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        FTimeline->setCursorTime(current.isValid() ? current.data(THistoryModel::HoursRole).toInt() : -1);
    });
    layout->addWidget(FTree, 1);
    // Needs every widget of both pages, the instruction page's stop button included, so the
    // constructor must build that page first.
    Retranslate();
}

void THistoryPage::Retranslate()
{
    FStopButton->setText(Text(QStringLiteral("StrHistoryStopButton"), QStringLiteral("&Arrêter le téléchargement")));
    FStopButton->setToolTip(Text(QStringLiteral("StrHistoryStopTip"),
                                 QStringLiteral("Abandonne le téléchargement : rien n'est enregistré (Échap)")));
    FRefreshButton->setToolTip(
        Text(QStringLiteral("StrHintHistoryRefresh"), QStringLiteral("Relance le téléchargement de l'historique")));
    FExportButton->setToolTip(Text(QStringLiteral("StrHintHistoryExport"),
                                   QStringLiteral("Enregistre une copie de l'historique dans le dossier choisi")));
    FHistoryModel->setHeaderTexts({Text(QStringLiteral("StrHistoryColNumber"), QStringLiteral("#")),
                                   Text(QStringLiteral("StrHistoryColTime"), QStringLiteral("Temps (h)")),
                                   Text(QStringLiteral("StrHistoryColAlarm"), QStringLiteral("Alarme")),
                                   Text(QStringLiteral("StrHistoryColMode"), QStringLiteral("Mode")),
                                   Text(QStringLiteral("StrHistoryColAngle"), QStringLiteral("Angle")),
                                   Text(QStringLiteral("StrHistoryColSupport"), QStringLiteral("Support")),
                                   Text(QStringLiteral("StrHistoryColDate"), QStringLiteral("Date estimée"))});
    FHistoryModel->setDateHint(
        Text(QStringLiteral("StrHistoryDateHint"),
             QStringLiteral("La pompe ne compte que ses heures de fonctionnement : l'événement a eu lieu à cette "
                            "date ou avant, si la pompe a été arrêtée entre-temps")));
    FTypeFilterLabel->setText(Text(QStringLiteral("StrHistoryFilter"), QStringLiteral("&Afficher :")));
    // Room for the text as written, its mnemonic mark included.
    FTypeFilterLabel->setMinimumWidth(FTypeFilterLabel->fontMetrics().horizontalAdvance(FTypeFilterLabel->text()));
    const QString filterTexts[] = {
        Text(QStringLiteral("StrHistoryFilterAll"), QStringLiteral("Tous les événements")),
        Text(QStringLiteral("StrHistoryFilterAlarm"), QStringLiteral("Alarmes")),
        Text(QStringLiteral("StrHistoryFilterMode"), QStringLiteral("Modes")),
        Text(QStringLiteral("StrHistoryFilterAngle"), QStringLiteral("Angles")),
        Text(QStringLiteral("StrHistoryFilterSupport"), QStringLiteral("Changements de support"))};
    // The box has the five items added in the constructor, one per entry of filterTexts.
    for (int i = 0; i < FTypeFilter->count(); ++i)
        FTypeFilter->setItemText(i, filterTexts[i]);
    FTimeline->Retranslate();
}

void THistoryPage::setTypeFilter(int eventType)
{
    // Any negative type is treated as -1, so -5 finds the "all events" item.
    const int index = FTypeFilter->findData(eventType < 0 ? -1 : eventType);
    // When the box is not yet on this type, only the box changes here. Its signal calls back in
    // with the same type, which then applies the filter once.
    if (index >= 0 && index != FTypeFilter->currentIndex()) {
        FTypeFilter->setCurrentIndex(index); // comes back here through the signal
        return;
    }
    // Anchored so that type 1 does not match 10 or 12; an empty expression shows every row.
    FShownRows->setFilterRegularExpression(eventType < 0 ? QRegularExpression()
                                                         : QRegularExpression(QStringLiteral("^%1$").arg(eventType)));
    // The rows of the timeline's selection stay selected among those shown.
    if (FTimeline->hasSelection())
        SelectHours(FTimeline->selectionFrom(), FTimeline->selectionTo());
}

void THistoryPage::SelectHours(qint32 from, qint32 to)
{
    QItemSelectionModel* selection = FTree->selectionModel();
    // An empty range, from greater than to, clears the table's selection.
    if (from > to) {
        selection->clearSelection();
        return;
    }
    QItemSelection rows;
    const int count = FShownRows->rowCount();
    const int lastColumn = FShownRows->columnCount() - 1;
    int runStart = -1;
    int first = -1;
    // Runs one step past the last row so a run reaching the end is closed too. For example, hours
    // 5,7,9,20 with range 6..10 select rows 1 to 2 as one block, and first becomes 1.
    for (int r = 0; r <= count; ++r) {
        bool inside = false;
        if (r < count) {
            const int hours = FShownRows->index(r, 0).data(THistoryModel::HoursRole).toInt();
            inside = hours >= from && hours <= to;
        }
        if (inside && runStart < 0)
            runStart = r;
        if (!inside && runStart >= 0) {
            rows.select(FShownRows->index(runStart, 0), FShownRows->index(r - 1, lastColumn));
            if (first < 0)
                first = runStart;
            runStart = -1;
        }
    }
    // Replaces the previous selection. When no row matched, the empty selection clears it.
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
    if (first >= 0) {
        const QModelIndex index = FShownRows->index(first, 0);
        // Moves the current row without touching the selection. Through currentRowChanged, this
        // also moves the timeline cursor to that row's hours.
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        FTree->scrollTo(index, QAbstractItemView::PositionAtTop);
    }
}

void THistoryPage::setUploadTime(const QDateTime& time)
{
    FUploadTime = time;
    // The clock pairs the upload time with the header's total hours, so the header must already be
    // the one for this history.
    FHistoryModel->setClock(FUploadTime, TruncHeader(FHeaderTrame[0]));
    FTree->setColumnHidden(THistoryModel::ColDate, !FUploadTime.isValid());
}

void THistoryPage::ShowInstructions()
{
    FInstructionPicture->show();
    FWaitLine->hide();
    FProgress->hide();
    FStopButton->hide();
}

void THistoryPage::BeginDownload(const THistoryHeader& header)
{
    FDownloading = true;
    FDownloaded = false;
    // Header entry 9 is the announced event count; a negative count is taken as 0.
    FHistoryTotal = std::max(0, TruncHeader(header[9]));
    FHeaderTrame = header;

    // The previous history leaves the screen: nothing of it may pass for the new one,
    // and it can be neither exported nor refreshed while the new one comes.
    FHistoryList.clear();
    FHistoryModel->setRows({});
    FLastHistoryFileName.clear();
    FRefreshButton->setEnabled(false);
    FExportButton->setEnabled(false);

    // At least 1, so an empty history still gets a range and not the busy indicator.
    FProgress->setRange(0, std::max(FHistoryTotal, 1));
    FProgress->setValue(0);
    FInstructionPicture->hide();
    FProgress->show();
    FWaitLine->show();
    FStopButton->show();

    FTotalTime->setText(QString::number(TruncHeader(header[0])) + QStringLiteral(" h"));
    FTimeSinceMaintenance->setText(QString::number(TruncHeader(header[1])) + QStringLiteral(" h"));
    FTimeSinceReset->setText(QString::number(TruncHeader(header[2])) + QStringLiteral(" h"));
    WriteLog(QStringLiteral("Historique annoncé : %1 événements").arg(FHistoryTotal));

    // No event will come to complete an empty history: it is complete now.
    if (FHistoryTotal == 0)
        FProgress->setValue(FProgress->maximum());
}

bool THistoryPage::AddEvent(const THistoryTrame& event, int counter)
{
    // The first event of a sequence starts the list again, so a resent sequence does not append to
    // earlier events.
    if (counter == 1)
        FHistoryList.clear();
    // Capped at the maximum, so more events than announced keep the bar full.
    FProgress->setValue(std::min(FProgress->value() + 1, FProgress->maximum()));
    FHistoryList.append(event);
    // Counters are 1-based: with 12 announced events, the twelfth call returns true.
    return counter == FHistoryTotal;
}

QString THistoryPage::CompleteDownload()
{
    // Completion time is used for both the file name and the estimated dates.
    FUploadTime = QDateTime::currentDateTime();
    FLastHistoryFileName = MakeHistoricFilename(FUploadTime);
    // The table and timeline are filled before saving, so they show the history even when saving
    // fails.
    UpdateHistory();
    bool saved = true;
    try {
        SaveHistory(FLastHistoryFileName, FHistoryList, FHeaderTrame);
        WriteLog(QStringLiteral("Historique enregistré : ") + FLastHistoryFileName);
    } catch (const TFileError& e) {
        saved = false;
        WriteLog(QStringLiteral("Historique non enregistré : ") + QString::fromUtf8(e.what()));
        if (OnMessage)
            OnMessage(Text(QStringLiteral("StrHistorySaveFailed"),
                           QStringLiteral("L'historique n'a pas pu être enregistré : %1"))
                          .arg(QString::fromUtf8(e.what())));
        // Cleared so that export proposes a fresh name and the caller receives an empty name.
        FLastHistoryFileName.clear();
    }
    // Both buttons come back whether or not the file was saved.
    FDownloaded = true;
    FDownloading = false;
    FRefreshButton->setEnabled(true);
    FExportButton->setEnabled(true);
    return saved ? FLastHistoryFileName : QString();
}

void THistoryPage::AbortDownload()
{
    // Does nothing when no download is running.
    if (!FDownloading)
        return;
    FDownloading = false;
    // Only refresh comes back. Export stays disabled because BeginDownload cleared the shown
    // history.
    FRefreshButton->setEnabled(true);
    ShowInstructions();
}

void THistoryPage::UpdateHistory()
{
    // Painting is suspended while the rows, clock and date column change, so the table redraws
    // once.
    FTree->setUpdatesEnabled(false);
    FHistoryModel->setRows(BuildHistoryRows(FHistoryList, FHeaderTrame));
    FHistoryModel->setClock(FUploadTime, TruncHeader(FHeaderTrame[0]));
    FTree->setColumnHidden(THistoryModel::ColDate, !FUploadTime.isValid());
    FTree->setUpdatesEnabled(true);
    // The timeline is built from the same events and header as the table.
    FTimeline->setData(BuildTimeline(FHistoryList, FHeaderTrame));
}

bool THistoryPage::Export()
{
    // Without a callback, or with an empty answer, nothing is written and the result is false.
    const QString fileName = OnAskExportFileName ? OnAskExportFileName(ExportProposal()) : QString();
    if (fileName.isEmpty())
        return false;
    // The chosen folder is remembered for the next proposal, even if this save then fails.
    FExportFolder = QFileInfo(fileName).absolutePath();
    try {
        SaveHistory(fileName, FHistoryList, FHeaderTrame);
    } catch (const TFileError& e) {
        if (OnMessage)
            OnMessage(Text(QStringLiteral("StrHistorySaveFailed"),
                           QStringLiteral("L'historique n'a pas pu être enregistré : %1"))
                          .arg(QString::fromUtf8(e.what())));
        return false;
    }
    WriteLog(QStringLiteral("Historique exporté : ") + fileName);
    emit exported(fileName);
    return true;
}

QString THistoryPage::ExportProposal() const
{
    QString folder = FExportFolder;
    // A remembered folder that no longer exists falls back to the user's documents folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Proposes the name of the last saved file, or a new name from the current time when none was
    // saved.
    const QString name = FLastHistoryFileName.isEmpty()
                             ? QFileInfo(MakeHistoricFilename(QDateTime::currentDateTime())).fileName()
                             : QFileInfo(FLastHistoryFileName).fileName();
    return QDir(folder).filePath(name);
}

QString THistoryPage::Text(const QString& key, const QString& french) const
{
    // Without a translator, the French text is used as is.
    return OnText ? OnText(key, french) : french;
}
