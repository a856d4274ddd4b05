#pragma once

#include "HistoryView.h"
#include "KelmorHistory.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QSortFilterProxyModel;
class QPushButton;
class QTreeView;
class QWidget;
class THistoryTimeline;
class TImage;
class TImageButton;

// The history section: its instruction and wait page (the picture asking the
// technician to start the upload on the pump, then the progress bar) and its
// result page (the three durations, "Actualiser", "Export", "Reset" and the
// tree of events since the pump's last reset). It keeps the history being
// received and saves it to its file once complete. UI thread only.
class THistoryPage : public QObject
{
    Q_OBJECT

public:
    // `parent` owns the two pages (their widgets are parentless until placed).
    explicit THistoryPage(QObject* parent = nullptr);

    QWidget* InstructionPage() const { return FInstructionPage; }
    QWidget* ResultPage() const { return FResultPage; }

    // The instruction picture again, the wait line and progress bar hidden.
    void ShowInstructions();

    // A history header: a new download of `header[9]` events starts; the
    // progress bar and the durations show it.
    void BeginDownload(const THistoryHeader& header);
    // Event `counter` (1 for the first of an upload) arrives; true when it is
    // the last one announced.
    bool AddEvent(const THistoryTrame& event, int counter);
    // Ends the download: the tree, then the automatic file (told through
    // OnMessage when it cannot be written). Answers the file, empty if unsaved.
    QString CompleteDownload();
    // Ends a download the link cut: nothing is saved, the instructions return.
    void AbortDownload();

    // Rebuilds the tree from the events held.
    void UpdateHistory();

    // Asks for a file name (OnAskExportFileName, offered ExportProposal()) and
    // saves the history there; the chosen folder becomes ExportFolder().
    // False when cancelled or the save failed (told).
    bool Export();
    // The file offered to "Export": the history file's own name in the last
    // export folder (the user's documents before any export).
    QString ExportProposal() const;
    const QString& ExportFolder() const { return FExportFolder; }
    void setExportFolder(const QString& folder) { FExportFolder = folder; }

    // Every text of the page in the window's language (OnText): the tree's
    // column headers, the tooltips.
    void Retranslate();

    bool Downloading() const { return FDownloading; }
    bool Downloaded() const { return FDownloaded; }
    int Total() const { return FHistoryTotal; }
    const THistoryHeader& Header() const { return FHeaderTrame; }
    const THistoryList& Events() const { return FHistoryList; }
    THistoryList& Events() { return FHistoryList; }
    const QString& LastFileName() const { return FLastHistoryFileName; }
    QString CellText(int row, int column) const { return FHistoryModel->vstGetText(row, column); }

    // The picture above the table, and the table as shown (sorted, filtered).
    THistoryTimeline* Timeline() const { return FTimeline; }
    QSortFilterProxyModel* ShownRows() const { return FShownRows; }
    QTreeView* Tree() const { return FTree; }
    // Shows only the rows made by events of type `eventType` (a TEventType
    // code), or every row when negative.
    void setTypeFilter(int eventType);
    // Selects the rows of the hours `from` to `to` and brings the first into
    // view (what a selection on the timeline does); none when from > to.
    void SelectHours(qint32 from, qint32 to);
    // The moment of the upload shown, which dates the rows (none for a history
    // that was not received here).
    const QDateTime& UploadTime() const { return FUploadTime; }
    void setUploadTime(const QDateTime& time);

    // The file dialog of "Export", offered `proposal`: answers the chosen name,
    // empty when cancelled.
    std::function<QString(const QString& proposal)> OnAskExportFileName;
    // An error to show the technician.
    std::function<void(const QString& text)> OnMessage;
    // The text of a translation key of the window (the French text when unset).
    std::function<QString(const QString& key, const QString& french)> OnText;

signals:
    // "Actualiser": the technician wants to start a new upload.
    void refreshRequested();
    // The stop button under the upload's progress.
    void stopRequested();
    // The history was exported to `fileName`.
    void exported(const QString& fileName);

private:
    void BuildInstructionPage();
    void BuildResultPage();
    QString Text(const QString& key, const QString& french) const;

    bool FDownloading = false;
    bool FDownloaded = false;
    int FHistoryTotal = 0;
    THistoryHeader FHeaderTrame{};
    THistoryList FHistoryList;
    QString FLastHistoryFileName;
    QString FExportFolder;

    QWidget* FInstructionPage = nullptr;
    TImage* FInstructionPicture = nullptr;
    QLabel* FWaitLine = nullptr;
    QProgressBar* FProgress = nullptr;
    QPushButton* FStopButton = nullptr;

    QWidget* FResultPage = nullptr;
    QLabel* FTotalTime = nullptr;
    QLabel* FTimeSinceMaintenance = nullptr;
    QLabel* FTimeSinceReset = nullptr;
    TImageButton* FRefreshButton = nullptr;
    TImageButton* FExportButton = nullptr;
    TImageButton* FResetButton = nullptr;
    QTreeView* FTree = nullptr;
    THistoryModel* FHistoryModel = nullptr;
    THistoryTimeline* FTimeline = nullptr;
    QSortFilterProxyModel* FShownRows = nullptr;
    QComboBox* FTypeFilter = nullptr;
    QLabel* FTypeFilterLabel = nullptr;
    QDateTime FUploadTime;
};
