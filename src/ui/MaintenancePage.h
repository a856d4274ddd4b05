#pragma once

#include "KelmorOrders.h"
#include "Maintenance.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class TKelmorTest;
class TPumpLink;

// The maintenance page ("tsMaintenance") of the main window: the pump's
// versions beside the newest files of the update folder, the parameter tables
// (a diff against a file, the write, then a read-back of every address), the
// four user counters and the firmware. Every operation waits for test mode
// first (the engine takes the first byte after a firmware frame as the pump's
// answer, so no monitoring frame may be on the way) and shows the
// technician's manipulation with the time left. Changes are offered only when
// the window says so (an authorised technician or a power user), each after a
// confirmation that says what will change; a value that did not stick, a lost
// link or a stop is never shown as a success.
//
// The page owns the engine while an operation runs and hands it to the window
// (OnBegin / OnEnd), which routes the received bytes to it through the pump
// session. Operations block their caller, processing events. UI thread only.
class TMaintenancePage : public QWidget
{
    Q_OBJECT
public:
    enum class TOutcome
    {
        None,    // nothing done yet
        Running, // an operation runs
        Success,
        Failure,
    };

    explicit TMaintenancePage(TPumpLink* link, QWidget* parent = nullptr);
    ~TMaintenancePage() override;

    // ---- what the window provides
    // The text of a message key in the window's language (French by default).
    std::function<QString(const QString& key, const QString& french)> OnText;
    // An operation starts with this engine (received bytes must reach it) / ends.
    std::function<void(TKelmorTest* engine)> OnBegin;
    std::function<void()> OnEnd;
    // Asks the technician; true to go on. By default a question box.
    std::function<bool(const QString& text)> OnConfirm;
    // The action the question being asked names on its button ("Write 12
    // parameters"); the other button cancels and is the default.
    const QString& ConfirmActionText() const { return FConfirmAction; }
    // Asks for a file to open; empty when none. By default a file dialog.
    std::function<QString(const QString& title, const QString& folder, const QString& filter)> OnChooseFile;
    // One usage statistic per operation: the action and its detail.
    std::function<void(const QString& action, const QString& detail)> OnStat;
    // One log line per operation: what (file and version) and the verdict, in French.
    std::function<void(const QString& what, const QString& verdict)> OnLog;

    // The folder of the downloaded update files; the newest ones are proposed.
    void setUpdateFolder(const QString& folder);
    // Whether changing the pump is offered (parameters, counters, firmware).
    void setWritesAllowed(bool allowed);
    bool WritesAllowed() const { return FWritesAllowed; }
    // Writes again the texts made by code, after a change of language.
    void Retranslate();
    // The link dropped: the operation in progress fails.
    void PumpLost();
    // Stops the operation in progress at its next safe point (never a table half written).
    void Stop();
    bool Busy() const { return FEngine != nullptr; }

    // ---- operations (also the buttons' actions); true on success
    bool ReadVersions();
    bool CompareParameters();
    bool WriteParameters();
    bool ReadCounters();
    bool WriteCounters();
    bool SendFirmware();

    // The parameter file: the newest of the kind is proposed; any other can be chosen.
    // Kinds: 0 the compressor, 1 to 5 the mattress prefixes (Maintenance::mattressPrefixes).
    void setParameterKind(int kind);
    void setParameterFile(const QString& fileName);
    void setFirmwareFile(const QString& fileName);
    QString ParameterFile() const { return FParamFile; }
    QString FirmwareFile() const { return FFirmwareFile; }
    eNature ParameterNature() const { return FParamKind == 0 ? eCompresseur : eSupport; }
    // The counters' values to write (USER_1 to USER_4).
    void setCounterValue(int counter, int value);
    int CounterValue(int counter) const;

    // ---- what the page shows
    TOutcome Outcome() const { return FOutcome; }
    QString ResultText() const;
    QString GuideText() const;
    const QList<Maintenance::TVersionRow>& VersionRows() const { return FVersionRows; }
    const Maintenance::TPumpVersions& PumpVersions() const { return FVersions; }
    // Every row of the last diff (unchanged ones too) / the rows shown.
    const QList<Maintenance::TParamRow>& DiffRows() const { return FDiffRows; }
    QTableWidget* VersionTable() const { return FVersionTable; }
    QTableWidget* DiffTable() const { return FDiffTable; }
    QCheckBox* ShowUnchanged() const { return FShowUnchanged; }
    QTabWidget* Tabs() const { return FTabs; }
    // The tab whose operation gave the verdict shown (-1 before any): the
    // verdict shows on that tab only.
    int ResultTab() const { return FResultTab; }
    bool ResultShown() const;
    // A readable name of a mattress parameter file prefix ("VKLM6_MA_MAX_V" gives "MAX").
    static QString MattressKindName(const QString& prefix);
    // Whether the counters were read from the pump (their fields are empty before).
    bool CountersKnown() const { return FCountersKnown; }
    QProgressBar* Progress() const { return FProgress; }

private:
    // A text made of a message key and its values, so it can be written again in another language.
    struct TText
    {
        QString key;
        QString french;
        QStringList args;
        QList<QStringList> lines; // more lines, each a key, its French, then its values
    };
    QString text(const QString& key, const QString& french) const;
    QString render(const TText& t) const;
    void build();
    QWidget* buildVersionsTab();
    QWidget* buildParametersTab();
    QWidget* buildCountersTab();
    QWidget* buildFirmwareTab();
    void fillVersionTable();
    void fillDiffTable();
    void updateButtons();
    void proposeFiles();
    void showParamFile();

    // Operation frame: prepare (what the log and the statistic will say),
    // begin (engine made and handed over), the wait for test mode, end (engine
    // handed back and freed), then the verdict, logged with its statistic.
    void prepare(const QString& what, const QString& action, const QString& detail);
    bool begin();
    bool awaitTestMode(QString& error);
    void end();
    void succeed(const TText& t, const QString& verdict);
    void fail(const TText& t, const QString& verdict);
    void cancelled();
    // The failure of an operation that lost the link, was stopped, never saw
    // test mode or got no answer (`error` for the log).
    void failOperation(bool testMode, const QString& error);
    void setRunning(const QString& key, const QString& french);
    void showResult();
    // Progress of `done` of `total`, with the time left from the pace so far.
    void progress(int done, int total, const QString& key = QString(), const QString& french = QString(),
                  const QStringList& extra = {});
    bool keepGoing() const;
    // Asks before a write; false when the technician declines or the pump was
    // lost meanwhile, with the operation already ended.
    // Asks before a write; `action` names it on the button that goes ahead.
    bool confirmWrite(const TText& t, const TText& action);
    bool readCounterValues(QList<int>& values, QString& error);
    // What is wrong with a firmware image as a message line (key, French,
    // values); empty when it is whole.
    QStringList firmwareProblem(const QByteArray& content) const;
    // Loads the chosen parameter file; a refused one is the operation's verdict.
    bool loadParameters(class TParamFile& table);
    // The rows of the last diff once the pump holds the file, but for `mismatches`.
    void afterWrite(const QList<Maintenance::TParamRow>& mismatches);

    TPumpLink* FLink;
    std::unique_ptr<TKelmorTest> FEngine;
    QString FUpdateFolder;
    bool FWritesAllowed = false;
    bool FDropped = false;
    bool FStopped = false;
    QString FConfirmAction;
    qint64 FProgressStart = 0;
    QString FWhat;   // for the log: what is done, with file and version
    QString FAction; // the usage statistic's action
    QString FDetail; // its detail (the file), the verdict added

    TOutcome FOutcome = TOutcome::None;
    int FResultTab = -1;
    bool FCountersKnown = false;
    TText FResult;
    TText FGuide;
    TText FProgressText;

    Maintenance::TPumpVersions FVersions;
    bool FVersionsRead = false;
    QList<Maintenance::TVersionRow> FVersionRows;
    int FParamKind = 0;
    QString FParamFile;
    QString FDiffFile; // the file the diff was made with
    QList<Maintenance::TParamRow> FDiffRows;
    QString FFirmwareFile;

    QTabWidget* FTabs = nullptr;
    QPushButton* FReadVersionsButton = nullptr;
    QLabel* FMattressType = nullptr;
    QTableWidget* FVersionTable = nullptr;
    QComboBox* FParamKindBox = nullptr;
    QLabel* FParamFileLabel = nullptr;
    QPushButton* FParamOtherButton = nullptr;
    QPushButton* FCompareButton = nullptr;
    QPushButton* FWriteButton = nullptr;
    QCheckBox* FShowUnchanged = nullptr;
    QLabel* FDiffSummary = nullptr;
    QTableWidget* FDiffTable = nullptr;
    QList<QSpinBox*> FCounters;
    QPushButton* FCountersReadButton = nullptr;
    QPushButton* FCountersWriteButton = nullptr;
    QLabel* FFirmwareFileLabel = nullptr;
    QPushButton* FFirmwareOtherButton = nullptr;
    QPushButton* FFirmwareButton = nullptr;
    QLabel* FGuideLabel = nullptr;
    QProgressBar* FProgress = nullptr;
    QLabel* FProgressLabel = nullptr;
    QLabel* FResultLabel = nullptr;
    QPushButton* FStopButton = nullptr;
};
