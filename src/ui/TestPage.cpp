/*
 * Builds the test result grid on a widget the caller supplies, and serves as the view of a test
 * sequence it creates and deletes. The sequence reports indicator states, phases, decided checks,
 * the save result and the outcome. The page turns these into pictures, value lines, a progress
 * line and, after a completed run, a summary table with failures first. Per-check state (FDecided,
 * FConform, FMeasured) is reset by RunStarted and read by refreshValue and showSummary, while
 * FRunning marks the rows whose check is running. A timer redraws the progress line between phase
 * changes, and everything the window must do goes through On* callbacks, each skipped when unset.
 */
#include "TestPage.h"

#include "Clock.h"
#include "Image.h"
#include "ImageButton.h"
#include "KelmorTest.h"
#include "StateImage.h"
#include "Theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Entries of the state picture collection: a conform and not-conform pair for check rows, the
// "Support" pair for the two verdicts, and the two animated entries.
constexpr int kConforme = 10;
constexpr int kNonConforme = 11;
constexpr int kTesting = 12;
constexpr int kSupportConforme = 13;
constexpr int kSupportNonConforme = 14;
constexpr int kLoader = 15;

// One grid row: which indicator it is, plus the object names and caption used to build its
// widgets.
struct TRow
{
    TTestIndicator indicator;
    const char* label;   // object name of the caption
    const char* caption; // French caption, replaced by the language file
    const char* picture; // object name of the picture
};

// Compressor column, then support column; the first of each is the verdict.
const TRow kRows[TestIndicatorCount] = {
    {TTestIndicator::CompressorSummary, "lblCompressorConformity", "Compresseur", "ImgCompressorConformity"},
    {TTestIndicator::SoftVersion, "lblSoftVersionTestConformity", "Version logiciel", "ImgSoftVersionTestConformity"},
    {TTestIndicator::CompParamVersion, "lblCompParamVersionTestConformity", "Paramètrage compresseur",
     "ImgCompParamVersionTestConformity"},
    {TTestIndicator::Distributor, "lblDistributorTestConformity", "Positionnement distributeur",
     "ImgDistributorTestConformity"},
    {TTestIndicator::Pump, "lblPumpTestConformity", "Pompe", "ImgPumpTestConformity"},
    {TTestIndicator::CompressorLeak, "lblLeakConformity", "Fuite compresseur", "ImgLeakConformity"},
    {TTestIndicator::SupportSummary, "lblSupportConformity", "Support", "imgSupportConformity"},
    {TTestIndicator::MatCom, "lblMatComTestConformity", "Liaison support", "ImgMatComTestConformity"},
    {TTestIndicator::MatParamVersion, "lblMatParamVersionTestConformity", "Paramètrage support",
     "ImgMatParamVersionTestConformity"},
    {TTestIndicator::SupportLeak, "lblLeakSupportConformity", "Fuite support", "imgLeakSupportConformity"},
};

// The two verdict rows show no values and get larger pictures, so several methods treat them
// apart.
bool isSummary(TTestIndicator which)
{
    return which == TTestIndicator::CompressorSummary || which == TTestIndicator::SupportSummary;
}

// The checks whose values a row shows: the leak rows carry inflation, leak and deflation.
QList<TTestCheck> checksOf(TTestIndicator row)
{
    // Both summaries fall to default and own no checks. checkDone uses this mapping in reverse to
    // find the rows that show a check, so Inflate, Leak and Deflate refresh both leak rows.
    switch (row) {
    case TTestIndicator::SoftVersion:
        return {TTestCheck::Software};
    case TTestIndicator::CompParamVersion:
        return {TTestCheck::CompressorSettings};
    case TTestIndicator::Distributor:
        return {TTestCheck::Distributor};
    case TTestIndicator::Pump:
        return {TTestCheck::Pump};
    case TTestIndicator::CompressorLeak:
    case TTestIndicator::SupportLeak:
        return {TTestCheck::Inflate, TTestCheck::Leak, TTestCheck::Deflate};
    case TTestIndicator::MatCom:
        return {TTestCheck::MattressLink};
    case TTestIndicator::MatParamVersion:
        return {TTestCheck::MattressSettings};
    default:
        return {};
    }
}

// A caption or value of the result rows: bold and larger for the two verdicts.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, bool bold)
{
    return Theme::MakeLabel(parent, name, text, bold ? 15 : 12, bold);
}

} // namespace

// The sequence gets this page both as its view and as its QObject parent; the destructor deletes
// it explicitly.
TTestPage::TTestPage(QWidget* resultPage, TPumpLink* link, QObject* parent)
    : QObject(parent), FSequence(new TTestSequence(link, this, this))
{
    // Grid rows: 0 holds the warning, 1 the progress line and stop button, 2 to 7 the check rows,
    // 8 the verdict text, 9 the summary table and 10 the report button.
    auto* layout = new QGridLayout(resultPage);
    layout->setContentsMargins(24, 16, 24, 16);
    lblTestWarning1 = makeLabel(resultPage, QStringLiteral("lblTestWarning1"),
                                QStringLiteral("Test en cours : veuillez rester à proximité du produit"), true);
    lblTestWarning1->setVisible(false);
    layout->addWidget(lblTestWarning1, 0, 0, 1, 6);
    lblTestProgress = makeLabel(resultPage, QStringLiteral("lblTestProgress"), QString(), false);
    lblTestProgress->setWordWrap(true);
    layout->addWidget(lblTestProgress, 1, 0, 1, 5);
    FStopButton = new QPushButton(resultPage);
    FStopButton->setObjectName(QStringLiteral("btnStopTest"));
    FStopButton->setAutoDefault(false);
    FStopButton->setVisible(false);
    QObject::connect(FStopButton, &QPushButton::clicked, this, [this]() {
        if (OnStopRequested)
            OnStopRequested();
    });
    layout->addWidget(FStopButton, 1, 5, Qt::AlignRight);
    for (int i = 0; i < TestIndicatorCount; ++i) {
        const TRow& row = kRows[i];
        const int column = i < 6 ? 0 : 3;
        const int line = 2 + (i < 6 ? i : i - 6);
        const bool summary = isSummary(row.indicator);
        // The widgets are stored by indicator value rather than table position, and the rest of
        // the page reads them by that value.
        FCaptions[int(row.indicator)] =
            makeLabel(resultPage, QLatin1String(row.label), QString::fromUtf8(row.caption), summary);
        layout->addWidget(FCaptions[int(row.indicator)], line, column);
        auto* picture = new TStateImage(resultPage);
        picture->setObjectName(QLatin1String(row.picture));
        picture->setFixedSize(summary ? QSize(72, 48) : QSize(28, 28));
        // The pictures are drawn larger than their place: scaled whole into it,
        // a running check's animation included (not cut to its corners).
        picture->setStretch(true);
        picture->setProportional(true);
        picture->setVisible(false);
        layout->addWidget(picture, line, column + 1);
        FPictures[int(row.indicator)] = picture;
        // For example, the Pump row's value label is named "ImgPumpTestConformityValue".
        auto* value = makeLabel(resultPage, QLatin1String(row.picture) + QStringLiteral("Value"), QString(), false);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A measured value with the accepted ones can be long: it wraps within its column.
        value->setWordWrap(true);
        layout->addWidget(value, line, column + 2);
        FValues[int(row.indicator)] = value;
    }

    // What the ended run found, check by check: it stays until the next run.
    FVerdict = makeLabel(resultPage, QStringLiteral("lblTestVerdict"), QString(), true);
    FVerdict->setWordWrap(true);
    FVerdict->setVisible(false);
    layout->addWidget(FVerdict, 8, 0, 1, 6);
    FSummary = new QTreeWidget(resultPage);
    FSummary->setObjectName(QStringLiteral("tblTestSummary"));
    FSummary->setColumnCount(4);
    FSummary->setRootIsDecorated(false);
    FSummary->setUniformRowHeights(true);
    FSummary->setSelectionBehavior(QAbstractItemView::SelectRows);
    FSummary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FSummary->header()->setStretchLastSection(false);
    FSummary->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FSummary->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    FSummary->setVisible(false);
    layout->addWidget(FSummary, 9, 0, 1, 6);
    FReportButton = new QPushButton(resultPage);
    FReportButton->setObjectName(QStringLiteral("btnTestToReport"));
    FReportButton->setVisible(false);
    QObject::connect(FReportButton, &QPushButton::clicked, this, [this]() {
        if (OnGoToReport)
            OnGoToReport();
    });
    layout->addWidget(FReportButton, 10, 0, 1, 6, Qt::AlignRight);
    // The summary row takes the spare height, and the two value columns share the spare width.
    layout->setRowStretch(9, 1);
    layout->setColumnStretch(2, 1);
    layout->setColumnStretch(5, 1);

    // The one-second tick is given in clock time and converted to a real timer interval, so the
    // elapsed count follows TClock::now.
    FElapsedTimer = new QTimer(this);
    FElapsedTimer->setInterval(TClock::realInterval(1000));
    QObject::connect(FElapsedTimer, &QTimer::timeout, this, &TTestPage::showProgress);
    // The button texts and table headers are set here for the first time.
    Retranslate();
}

// Rebuilds every text made through OnText: button texts, headers, check value lines, the summary
// when a completed run shows one, and the progress line while a run is timed. Row captions are
// left as built.
void TTestPage::Retranslate()
{
    FStopButton->setText(text(QStringLiteral("StrTestStopButton"), QStringLiteral("&Arrêter le test")));
    FStopButton->setToolTip(text(QStringLiteral("StrTestStopTip"),
                                 QStringLiteral("Arrête le test : le compresseur est éteint et quitte le mode test "
                                                "(Échap)")));
    FReportButton->setText(text(QStringLiteral("StrTestToReport"), QStringLiteral("Continuer vers le &rapport")));
    FSummary->setHeaderLabels({text(QStringLiteral("StrSumColCheck"), QStringLiteral("Contrôle")),
                               text(QStringLiteral("StrSumColValue"), QStringLiteral("Mesure")),
                               text(QStringLiteral("StrSumColLimit"), QStringLiteral("Limite")),
                               text(QStringLiteral("StrSumColVerdict"), QStringLiteral("Verdict"))});
    for (int i = 0; i < TestIndicatorCount; ++i)
        if (!isSummary(TTestIndicator(i)))
            refreshValue(TTestIndicator(i));
    if (FSummaryShown)
        showSummary();
    if (FElapsedTimer->isActive())
        showProgress();
}

// Forgets every check's verdict and value, and brings back the captions and values that
// showSummary hid. A hidden picture reappears only when the sequence sets its indicator.
void TTestPage::RunStarted()
{
    for (int i = 0; i < TestCheckCount; ++i) {
        FDecided[i] = false;
        FConform[i] = false;
        FMeasured[i].clear();
    }
    FSummaryShown = false;
    FSummaryRows.clear();
    for (int i = 0; i < TestIndicatorCount; ++i) {
        FCaptions[i]->show();
        FValues[i]->show();
    }
    FSummary->clear();
    FSummary->setVisible(false);
    FVerdict->setVisible(false);
    FReportButton->setVisible(false);
    FStartMs = TClock::now();
    // Zero means no deadline yet, so showProgress shows the phase name without a remaining time.
    FPhaseEndMs = 0;
    FPhaseName = text(QStringLiteral("StrPhaseDetecting"), QStringLiteral("Détection du mode test"));
    FStopButton->setVisible(true);
    FStopButton->setEnabled(true);
    FElapsedTimer->start();
    showProgress();
}

TTestPage::~TTestPage()
{
    // The sequence talks to this view until it goes.
    delete FSequence;
    FSequence = nullptr;
}

// Verdict pictures are recognised by comparing pointers with the two summary entries of FPictures.
// For example, "0" on a check row shows entry 11, and "1" on a verdict shows entry 13.
void TTestPage::SetConformityPicture(TStateImage* iImage, const QString& AValue, bool bGif, int nIndex)
{
    iImage->setVisible(true);
    if (bGif) {
        if (nIndex >= 0)
            iImage->SetImage(nIndex);
        return;
    }
    // Any value but exactly "1" counts as not conform, the empty string included.
    const bool conform = AValue == QLatin1String("1");
    const bool summary = iImage == FPictures[int(TTestIndicator::CompressorSummary)] ||
                         iImage == FPictures[int(TTestIndicator::SupportSummary)];
    if (summary)
        iImage->SetImage(conform ? kSupportConforme : kSupportNonConforme);
    else
        iImage->SetImage(conform ? kConforme : kNonConforme);
}

// Hidden also clears the decided flag and value of every check the row shows, so the row's value
// line empties on the refresh below.
void TTestPage::setIndicator(TTestIndicator indicator, TIndicatorState state)
{
    TStateImage* picture = FPictures[int(indicator)];
    switch (state) {
    case TIndicatorState::Hidden:
        picture->setVisible(false);
        if (!isSummary(indicator)) {
            for (TTestCheck check : checksOf(indicator)) {
                FDecided[int(check)] = false;
                FMeasured[int(check)].clear();
            }
        }
        break;
    case TIndicatorState::Conform:
        SetConformityPicture(picture, QStringLiteral("1"), false, -1);
        break;
    case TIndicatorState::NotConform:
        SetConformityPicture(picture, QStringLiteral("0"), false, -1);
        break;
    case TIndicatorState::Animated:
        // Verdict pictures animate with the loader entry, and check rows with the Testing entry.
        SetConformityPicture(picture, QString(), true, isSummary(indicator) ? kLoader : kTesting);
        break;
    }
    // The flag is set before the refresh so that the value line can add its "running" text.
    FRunning[int(indicator)] = state == TIndicatorState::Animated;
    if (!isSummary(indicator))
        refreshValue(indicator);
}

void TTestPage::showResultPage()
{
    if (OnShowResultPage)
        OnShowResultPage();
}

void TTestPage::showMessage(const QString& key)
{
    if (OnMessageKey)
        OnMessageKey(key);
}

void TTestPage::showPlainMessage(const QString& text)
{
    if (OnPlainMessage)
        OnPlainMessage(text);
}

// FBusy holds a TBusyCursor only while busy. A call repeating the current state does nothing, so
// calls are not counted: one false ends any number of trues.
void TTestPage::setBusy(bool busy)
{
    if (busy == bool(FBusy))
        return;
    if (busy)
        FBusy.emplace();
    else
        FBusy.reset();
}

// Hiding the warning also empties the progress line.
void TTestPage::setTestWarningVisible(bool visible)
{
    lblTestWarning1->setVisible(visible);
    if (!visible)
        lblTestProgress->clear();
}

void TTestPage::setStartEnabled(bool enabled)
{
    if (OnStartEnabled)
        OnStartEnabled(enabled);
}

// Stores the check's verdict and value, then refreshes every row that shows this check.
void TTestPage::checkDone(TTestCheck check, const QString& measured, const QString& /*limit*/, bool conform)
{
    // The limit is written in words from the same limits the sequence judged by.
    FDecided[int(check)] = true;
    FConform[int(check)] = conform;
    FMeasured[int(check)] = measured;
    for (int i = 0; i < TestIndicatorCount; ++i)
        if (checksOf(TTestIndicator(i)).contains(check))
            refreshValue(TTestIndicator(i));
}

// The mattress type is taken from the sequence's result only when both FSequence and its Engine()
// are non-null; otherwise TestSummary::Describe gets an empty type.
TTestCheckText TTestPage::describe(TTestCheck check) const
{
    const QString matType = FSequence && FSequence->Engine() ? FSequence->Result().matType : QString();
    return TestSummary::Describe(check, FMeasured[int(check)], matType, FConform[int(check)],
                                 [this](const QString& key, const QString& french) { return text(key, french); });
}

// Each decided check of the row becomes "value  (limit)", with "  ✗" added when it is not conform,
// and a running row adds one more line. For example, a leak row with Inflate passed, Leak failed
// and a check still running shows three lines, the second one marked. The italic colour applies
// only while the row runs and none of its checks is decided.
void TTestPage::refreshValue(TTestIndicator row)
{
    QStringList lines;
    bool anyDecided = false;
    for (TTestCheck check : checksOf(row)) {
        if (!FDecided[int(check)])
            continue;
        anyDecided = true;
        const TTestCheckText t = describe(check);
        QString line = QStringLiteral("%1  (%2)").arg(t.value, t.limit);
        if (!t.conform)
            line += QStringLiteral("  ✗");
        lines << line;
    }
    // A check that runs says so in words: its picture alone may still be loading.
    if (FRunning[int(row)])
        lines << text(QStringLiteral("StrCheckRunning"), QStringLiteral("contrôle en cours…"));
    QLabel* value = FValues[int(row)];
    value->setText(lines.join(u'\n'));
    value->setStyleSheet(FRunning[int(row)] && !anyDecided ? QStringLiteral("color: #18A8C8; font-style: italic;")
                                                           : QString());
}

QString TTestPage::text(const QString& key, const QString& french) const
{
    return OnText ? OnText(key, french) : french;
}

// The deadline is absolute in clock time: at now 1000 with maxRemainingMs 90000, FPhaseEndMs
// becomes 91000.
void TTestPage::phaseChanged(TTestPhase phase, int64_t maxRemainingMs)
{
    QString name;
    switch (phase) {
    case TTestPhase::Detecting:
        name = text(QStringLiteral("StrPhaseDetecting"), QStringLiteral("Détection du mode test"));
        break;
    case TTestPhase::Versions:
        name = text(QStringLiteral("StrPhaseVersions"), QStringLiteral("Versions"));
        break;
    case TTestPhase::Distributor:
        name = text(QStringLiteral("StrPhaseDistributor"), QStringLiteral("Positionnement distributeur"));
        break;
    case TTestPhase::Pump:
        name = text(QStringLiteral("StrPhasePump"), QStringLiteral("Pompe"));
        break;
    case TTestPhase::Inflate:
        name = text(QStringLiteral("StrPhaseInflate"), QStringLiteral("Gonflage"));
        break;
    case TTestPhase::Leak:
        name = text(QStringLiteral("StrPhaseLeak"), QStringLiteral("Fuite"));
        break;
    case TTestPhase::Deflate:
        name = text(QStringLiteral("StrPhaseDeflate"), QStringLiteral("Dégonflage"));
        break;
    }
    FPhaseName = name;
    FPhaseEndMs = TClock::now() + maxRemainingMs;
    showProgress();
}

// Remaining time rounds up and elapsed time rounds down, both floored at zero. For example, 90500
// ms left gives (90500 + 999) / 1000 = 91 s, which shows as "1 min 31 s". The elapsed part is
// added only while the timer runs.
void TTestPage::showProgress()
{
    const auto minutesSeconds = [](int64_t seconds) {
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    };
    const int64_t now = TClock::now();
    const int64_t elapsed = std::max<int64_t>(0, now - FStartMs) / 1000;
    QString line;
    if (FPhaseEndMs > 0) {
        const int64_t seconds = (std::max<int64_t>(0, FPhaseEndMs - now) + 999) / 1000;
        line = text(QStringLiteral("StrTestProgress"), QStringLiteral("%1 : encore %2 min %3 s au plus"))
                   .arg(FPhaseName)
                   .arg(seconds / 60)
                   .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    } else {
        line = FPhaseName;
    }
    if (FElapsedTimer->isActive())
        line +=
            QStringLiteral("  ·  ") + text(QStringLiteral("StrTestElapsed"), QStringLiteral("test en cours depuis %1"))
                                          .arg(minutesSeconds(elapsed));
    lblTestProgress->setText(line);
}

// A non-empty error goes out as a plain message, and OnSaved is then not called.
void TTestPage::resultSaved(const QString& fileName, const QString& error)
{
    if (!error.isEmpty()) {
        showPlainMessage(error);
        return;
    }
    if (OnSaved)
        OnSaved(fileName);
}

// Only a completed run gets the summary, and an interrupted one gets the stopped notice. Any other
// outcome leaves the progress line empty, and OnFinished is called in every case.
void TTestPage::testFinished(TTestOutcome outcome)
{
    FElapsedTimer->stop();
    FStopButton->setVisible(false);
    lblTestProgress->clear();
    if (outcome == TTestOutcome::Completed) {
        FSummaryShown = true;
        showSummary();
    } else if (outcome == TTestOutcome::Interrupted) {
        lblTestProgress->setText(text(QStringLiteral("StrTestStopped"),
                                      QStringLiteral("Test arrêté : le compresseur a quitté le mode test, aucun "
                                                     "résultat n'est enregistré.")));
    }
    if (OnFinished)
        OnFinished(outcome);
}

// Decided checks are described and put in TestSummary::FailedFirst order. Undecided ones follow in
// grey, and FSummaryRows keeps only the decided rows.
void TTestPage::showSummary()
{
    QList<TTestCheckText> rows;
    QList<TTestCheck> notRun;
    for (int i = 0; i < TestCheckCount; ++i) {
        if (FDecided[i])
            rows << describe(TTestCheck(i));
        else
            notRun << TTestCheck(i);
    }
    FSummaryRows = TestSummary::FailedFirst(rows);
    int failed = 0;
    for (const TTestCheckText& row : FSummaryRows)
        failed += row.conform ? 0 : 1;

    FSummary->clear();
    const QString pass = text(QStringLiteral("StrSumPass"), QStringLiteral("Conforme"));
    const QString fail = text(QStringLiteral("StrSumFail"), QStringLiteral("✗ Non conforme"));
    const QColor failColour(0xC0, 0x39, 0x2B);
    const QColor passColour(0x2E, 0x8B, 0x57);
    for (const TTestCheckText& row : FSummaryRows) {
        auto* item = new QTreeWidgetItem(FSummary, {row.name, row.value, row.limit, row.conform ? pass : fail});
        if (!row.conform) {
            QFont bold = FSummary->font();
            bold.setBold(true);
            for (int c = 0; c < 4; ++c) {
                item->setForeground(c, failColour);
                item->setFont(c, bold);
            }
        } else {
            item->setForeground(3, passColour);
        }
    }
    // The checks the run did not reach, after the others.
    const QString skipped = text(QStringLiteral("StrSumNotRun"), QStringLiteral("non réalisé"));
    // A check the run did not reach is described with no value and no type, only for its name and
    // limit.
    for (TTestCheck check : notRun) {
        const TTestCheckText t =
            TestSummary::Describe(check, QString(), QString(), false,
                                  [this](const QString& key, const QString& french) { return text(key, french); });
        auto* item = new QTreeWidgetItem(FSummary, {t.name, QStringLiteral("—"), t.limit, skipped});
        for (int c = 0; c < 4; ++c)
            item->setForeground(c, QColor(0x80, 0x80, 0x80));
    }

    // Pass or fail comes from the sequence's two verdicts, while the number printed is counted
    // from the summary rows.
    const bool compressor = FSequence->CompressorConform();
    const bool support = FSequence->SupportConform();
    QString verdict;
    if (compressor && support)
        verdict = text(QStringLiteral("StrSumAllPass"), QStringLiteral("Test terminé : le produit est conforme."));
    else
        verdict = text(QStringLiteral("StrSumSomeFail"),
                       QStringLiteral("Test terminé : le produit n'est pas conforme (%1 contrôle(s) en échec, en "
                                      "tête de liste)."))
                      .arg(failed);
    FVerdict->setText(verdict);
    FVerdict->setStyleSheet(QStringLiteral("color: %1;")
                                .arg(compressor && support ? QStringLiteral("#2E8B57") : QStringLiteral("#C0392B")));
    FVerdict->setVisible(true);
    FSummary->setVisible(true);
    FReportButton->setVisible(true);
    FReportButton->setDefault(true);
    // The summary carries every check with its value, limit and verdict: the
    // rows leave it the room, the two verdict pictures stay above it.
    for (int i = 0; i < TestIndicatorCount; ++i)
        if (!isSummary(TTestIndicator(i))) {
            FCaptions[i]->hide();
            FPictures[i]->hide();
            FValues[i]->hide();
        }
}

// The stacked widget holds one page. The bar has no layout, so the start button is placed by hand
// in eventFilter.
TTestInstructionPage::TTestInstructionPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsTest"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("stkTestPages"));
    auto* instruction = new QWidget(pages);
    instruction->setObjectName(QStringLiteral("tsTestTest"));
    auto* instructionLayout = new QVBoxLayout(instruction);
    instructionLayout->addWidget(Theme::MakeImage(instruction, QStringLiteral("imgTestInstruction"),
                                                  QStringLiteral(":/pages/test_instruction.svg"), true),
                                 1);
    FButtonBar = new QWidget(instruction);
    FButtonBar->setObjectName(QStringLiteral("pnlStartTest"));
    FButtonBar->setFixedHeight(64);
    FButtonBar->installEventFilter(this);
    // Named as its pictures are listed in the language files.
    FStartButton = Theme::MakeImageButton(FButtonBar, QStringLiteral("ImageButtonStartTest"));
    FStartButton->setFixedSize(220, 52);
    instructionLayout->addWidget(FButtonBar);
    pages->addWidget(instruction);
    layout->addWidget(pages);
}

// For example, a 600 by 64 bar with the 220 by 52 button moves the button to (190, 6).
bool TTestInstructionPage::eventFilter(QObject* watched, QEvent* event)
{
    // The start button stays centred in its bar.
    if (watched == FButtonBar && event->type() == QEvent::Resize)
        FStartButton->move((FButtonBar->width() - FStartButton->width()) / 2,
                           (FButtonBar->height() - FStartButton->height()) / 2);
    return QWidget::eventFilter(watched, event);
}
