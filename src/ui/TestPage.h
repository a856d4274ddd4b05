#pragma once

#include "TestSequence.h"
#include "TestSummary.h"
#include "Theme.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class TImageButton;
class TPumpLink;
class TStateImage;

// The result page of the guided test and the view of its sequence: the
// warning line, a progress line (phase, time spent and time it may still take)
// with the stop button, the two verdict pictures and the eight check rows, each
// with its picture and the measured value beside the limit in words; once a
// run ends with its verdicts, the summary of every check (failed ones first)
// and the way on to the report. Owns the sequence. UI thread only.
class TTestPage : public QObject, public ITestSequenceView
{
public:
    // Fills `resultPage` (which must have no layout yet) with the rows. `link`
    // carries the test (not owned).
    TTestPage(QWidget* resultPage, TPumpLink* link, QObject* parent = nullptr);
    ~TTestPage() override;

    TTestSequence* Sequence() const { return FSequence; }
    // The picture of a row or verdict, by indicator.
    TStateImage* Picture(TTestIndicator which) const { return FPictures[int(which)]; }
    // The measured value and limit shown beside a row (empty until decided).
    QLabel* Value(TTestIndicator which) const { return FValues[int(which)]; }
    QLabel* lblTestWarning1 = nullptr;
    QLabel* lblTestProgress = nullptr;
    // Stops the running test (shown while one runs).
    QPushButton* StopButton() const { return FStopButton; }
    // The checks of the ended run, and the verdict line and button above and below it.
    QTreeWidget* Summary() const { return FSummary; }
    QLabel* Verdict() const { return FVerdict; }
    QPushButton* ReportButton() const { return FReportButton; }
    // The summary's rows as shown, in their order.
    const QList<TTestCheckText>& SummaryRows() const { return FSummaryRows; }

    // A new run starts: the summary of the last one goes, the clock starts.
    void RunStarted();
    // Writes the texts the page makes again in the window's language.
    void Retranslate();

    // Shows `iImage` and either the animation `nIndex` (bGif; nothing more when
    // negative) or the conform / not conform picture for `AValue` "1" / other,
    // the summary pictures using their own pair.
    void SetConformityPicture(TStateImage* iImage, const QString& AValue, bool bGif, int nIndex);

    // The text of a translation key of the window's language (the French text
    // as given when unset).
    std::function<QString(const QString& key, const QString& french)> OnText;
    // What the window does for the sequence.
    std::function<void()> OnShowResultPage;
    std::function<void(const QString& key)> OnMessageKey;
    std::function<void(const QString& text)> OnPlainMessage;
    std::function<void(bool enabled)> OnStartEnabled;
    std::function<void(const QString& fileName)> OnSaved;
    std::function<void(TTestOutcome outcome)> OnFinished;
    // The stop button (the window asks and stops the run).
    std::function<void()> OnStopRequested;
    // The button under the summary: on to the report page.
    std::function<void()> OnGoToReport;

    // ITestSequenceView
    void setIndicator(TTestIndicator indicator, TIndicatorState state) override;
    void showResultPage() override;
    void showMessage(const QString& key) override;
    void showPlainMessage(const QString& text) override;
    void setBusy(bool busy) override;
    void setTestWarningVisible(bool visible) override;
    void setStartEnabled(bool enabled) override;
    void checkDone(TTestCheck check, const QString& measured, const QString& limit, bool conform) override;
    void phaseChanged(TTestPhase phase, int64_t maxRemainingMs) override;
    void resultSaved(const QString& fileName, const QString& error) override;
    void testFinished(TTestOutcome outcome) override;

private:
    void refreshValue(TTestIndicator row);
    QString text(const QString& key, const QString& french) const;
    TTestCheckText describe(TTestCheck check) const;
    void showProgress();
    void showSummary();

    TTestSequence* FSequence = nullptr;
    TStateImage* FPictures[TestIndicatorCount] = {};
    QLabel* FValues[TestIndicatorCount] = {};
    QLabel* FCaptions[TestIndicatorCount] = {};
    bool FDecided[TestCheckCount] = {};
    bool FConform[TestCheckCount] = {};
    QString FMeasured[TestCheckCount];
    bool FRunning[TestIndicatorCount] = {};
    std::optional<TBusyCursor> FBusy;
    QPushButton* FStopButton = nullptr;
    QLabel* FVerdict = nullptr;
    QTreeWidget* FSummary = nullptr;
    QPushButton* FReportButton = nullptr;
    QList<TTestCheckText> FSummaryRows;
    QTimer* FElapsedTimer = nullptr;
    int64_t FStartMs = 0;    // virtual clock at the start of the run
    int64_t FPhaseEndMs = 0; // virtual clock by which the run ends at the latest
    QString FPhaseName;
    bool FSummaryShown = false;
};

// The test section's first page: the picture telling the technician how to put
// the pump in test mode, and the start button centred below it. UI thread only.
class TTestInstructionPage : public QWidget
{
public:
    explicit TTestInstructionPage(QWidget* parent = nullptr);

    TImageButton* StartButton() const { return FStartButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FButtonBar = nullptr;
    TImageButton* FStartButton = nullptr;
};
