#include "TestPage.h"

#include "Image.h"
#include "ImageButton.h"
#include "StateImage.h"
#include "Theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kConforme = 10;
constexpr int kNonConforme = 11;
constexpr int kTesting = 12;
constexpr int kSupportConforme = 13;
constexpr int kSupportNonConforme = 14;
constexpr int kLoader = 15;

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

bool isSummary(TTestIndicator which)
{
    return which == TTestIndicator::CompressorSummary || which == TTestIndicator::SupportSummary;
}

// The checks whose values a row shows: the leak rows carry inflation, leak and deflation.
QList<TTestCheck> checksOf(TTestIndicator row)
{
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

TTestPage::TTestPage(QWidget* resultPage, TPumpLink* link, QObject* parent)
    : QObject(parent), FSequence(new TTestSequence(link, this, this))
{
    auto* layout = new QGridLayout(resultPage);
    layout->setContentsMargins(24, 16, 24, 16);
    lblTestWarning1 = makeLabel(resultPage, QStringLiteral("lblTestWarning1"),
                                QStringLiteral("Test en cours : veuillez rester à proximité du produit"), true);
    lblTestWarning1->setVisible(false);
    layout->addWidget(lblTestWarning1, 0, 0, 1, 6);
    lblTestProgress = makeLabel(resultPage, QStringLiteral("lblTestProgress"), QString(), false);
    layout->addWidget(lblTestProgress, 1, 0, 1, 6);
    for (int i = 0; i < TestIndicatorCount; ++i) {
        const TRow& row = kRows[i];
        const int column = i < 6 ? 0 : 3;
        const int line = 2 + (i < 6 ? i : i - 6);
        const bool summary = isSummary(row.indicator);
        layout->addWidget(makeLabel(resultPage, QLatin1String(row.label), QString::fromUtf8(row.caption), summary),
                          line, column);
        auto* picture = new TStateImage(resultPage);
        picture->setObjectName(QLatin1String(row.picture));
        picture->setFixedSize(summary ? QSize(48, 48) : QSize(28, 28));
        picture->setVisible(false);
        layout->addWidget(picture, line, column + 1);
        FPictures[int(row.indicator)] = picture;
        auto* value = makeLabel(resultPage, QLatin1String(row.picture) + QStringLiteral("Value"), QString(), false);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A measured value with the accepted ones can be long: it wraps within its column.
        value->setWordWrap(true);
        layout->addWidget(value, line, column + 2);
        FValues[int(row.indicator)] = value;
    }
    layout->setRowStretch(8, 1);
    layout->setColumnStretch(2, 1);
    layout->setColumnStretch(5, 1);
}

TTestPage::~TTestPage()
{
    // The sequence talks to this view until it goes.
    delete FSequence;
    FSequence = nullptr;
}

void TTestPage::SetConformityPicture(TStateImage* iImage, const QString& AValue, bool bGif, int nIndex)
{
    iImage->setVisible(true);
    if (bGif) {
        if (nIndex >= 0)
            iImage->SetImage(nIndex);
        return;
    }
    const bool conform = AValue == QLatin1String("1");
    const bool summary = iImage == FPictures[int(TTestIndicator::CompressorSummary)] ||
                         iImage == FPictures[int(TTestIndicator::SupportSummary)];
    if (summary)
        iImage->SetImage(conform ? kSupportConforme : kSupportNonConforme);
    else
        iImage->SetImage(conform ? kConforme : kNonConforme);
}

void TTestPage::setIndicator(TTestIndicator indicator, TIndicatorState state)
{
    TStateImage* picture = FPictures[int(indicator)];
    switch (state) {
    case TIndicatorState::Hidden:
        picture->setVisible(false);
        if (!isSummary(indicator)) {
            for (TTestCheck check : checksOf(indicator))
                FCheckTexts[int(check)].clear();
            refreshValue(indicator);
        }
        break;
    case TIndicatorState::Conform:
        SetConformityPicture(picture, QStringLiteral("1"), false, -1);
        break;
    case TIndicatorState::NotConform:
        SetConformityPicture(picture, QStringLiteral("0"), false, -1);
        break;
    case TIndicatorState::Animated:
        SetConformityPicture(picture, QString(), true, isSummary(indicator) ? kLoader : kTesting);
        break;
    }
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

void TTestPage::setBusy(bool busy)
{
    if (busy == bool(FBusy))
        return;
    if (busy)
        FBusy.emplace();
    else
        FBusy.reset();
}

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

void TTestPage::checkDone(TTestCheck check, const QString& measured, const QString& limit, bool conform)
{
    QString text = limit.isEmpty() ? measured : QStringLiteral("%1  (%2)").arg(measured, limit);
    if (!conform)
        text += QStringLiteral("  ✗");
    FCheckTexts[int(check)] = text;
    for (int i = 0; i < TestIndicatorCount; ++i)
        if (checksOf(TTestIndicator(i)).contains(check))
            refreshValue(TTestIndicator(i));
}

void TTestPage::refreshValue(TTestIndicator row)
{
    QStringList lines;
    for (TTestCheck check : checksOf(row))
        if (!FCheckTexts[int(check)].isEmpty())
            lines << FCheckTexts[int(check)];
    FValues[int(row)]->setText(lines.join(u'\n'));
}

QString TTestPage::text(const QString& key, const QString& french) const
{
    return OnText ? OnText(key, french) : french;
}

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
    const int64_t seconds = (maxRemainingMs + 999) / 1000;
    lblTestProgress->setText(text(QStringLiteral("StrTestProgress"), QStringLiteral("%1 : encore %2 min %3 s au plus"))
                                 .arg(name)
                                 .arg(seconds / 60)
                                 .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

void TTestPage::resultSaved(const QString& fileName, const QString& error)
{
    if (!error.isEmpty()) {
        showPlainMessage(error);
        return;
    }
    if (OnSaved)
        OnSaved(fileName);
}

void TTestPage::testFinished(TTestOutcome outcome)
{
    lblTestProgress->clear();
    if (OnFinished)
        OnFinished(outcome);
}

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

bool TTestInstructionPage::eventFilter(QObject* watched, QEvent* event)
{
    // The start button stays centred in its bar.
    if (watched == FButtonBar && event->type() == QEvent::Resize)
        FStartButton->move((FButtonBar->width() - FStartButton->width()) / 2,
                           (FButtonBar->height() - FStartButton->height()) / 2);
    return QWidget::eventFilter(watched, event);
}
