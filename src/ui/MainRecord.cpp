// The main window's side of the service record: the record opened at start
// (taking in the data folder's files the first time), each piece of a visit's
// work written to it as it happens (history upload, test result, versions and
// maintenance operations, report requests), the pumps section and the visit
// sheet in PDF.
#include "DeviceHeader.h"
#include "HistoryPage.h"
#include "Log.h"
#include "Main.h"
#include "MaintenancePage.h"
#include "PumpSession.h"
#include "PumpsPage.h"
#include "ReportPage.h"
#include "ServiceRecord.h"
#include "Settings.h"
#include "TestPage.h"
#include "VisitSheet.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QUuid>

namespace {

// A header text that says something ("-" is the header's "not known yet").
QString Known(const QString& text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("-") ? QString() : t;
}

// The pump of a device name: "KELMOR-" and the serial; any other name stands
// for the pump as it is (as the record's import names the pumps of files).
QString SerialOfName(const QString& name)
{
    const QString t = name.trimmed();
    static const QString prefix = QStringLiteral("KELMOR-");
    return t.startsWith(prefix, Qt::CaseInsensitive) ? t.mid(prefix.size()) : t;
}

// The maintenance page's usage statistic names its operation and ends with
// its outcome.
TRecordVerdict VerdictOfDetail(const QString& detail)
{
    if (detail.endsWith(QLatin1String("OK")))
        return TRecordVerdict::Conform;
    if (detail.endsWith(QLatin1String("FAILED")))
        return TRecordVerdict::NotConform;
    return TRecordVerdict::None;
}

} // namespace

void TMainWindow::BindRecord()
{
    FPumpsPage = new TPumpsPage(FPages);
    FPages->addWidget(FPumpsPage);
    // Translate, not Message: the page's many texts must not push the status
    // line's keys out of the recent messages.
    FPumpsPage->OnText = [this](const QString& key, const QString& french) {
        const QString text = Translate(key);
        return text.isEmpty() ? french : text;
    };
    connect(FPumpsPage, &TPumpsPage::visitSheetRequested, this,
            [this](qint64 visit, const QString& serial) { WriteVisitSheet(visit, serial); });

    // The section button, beside the others and looking like them.
    FPumpsButton = new QPushButton(QStringLiteral("&POMPES"), FMaintenanceButton->parentWidget());
    FPumpsButton->setObjectName(QStringLiteral("btnPumps"));
    FPumpsButton->setCheckable(true);
    FPumpsButton->setStyleSheet(FMaintenanceButton->styleSheet());
    FPumpsButton->setCursor(Qt::PointingHandCursor);
    FPumpsButton->setFocusPolicy(Qt::StrongFocus);
    connect(FPumpsButton, &QPushButton::clicked, this, &TMainWindow::PumpsButtonClick);
    // Between history and maintenance, in the bar and in the Tab order, with its picture.
    FSectionButtons.insert(FSectionButtons.indexOf(FHistoryButton) + 1, FPumpsButton);
    setTabOrder(FHistoryButton, FPumpsButton);
    setTabOrder(FPumpsButton, FMaintenanceButton);
    FPumpsButton->setProperty("Tag", 4);
    FPumpsButton->setIconSize(QSize(28, 28));
    SetSectionPicture(FPumpsButton, false);
    connect(FPumpsButton, &QPushButton::toggled, this, [this](bool on) { SetSectionPicture(FPumpsButton, on); });
    connect(FPages, &QStackedWidget::currentChanged, this,
            [this]() { FPumpsButton->setChecked(FPages->currentWidget() == FPumpsPage); });

    // The test summary's visit sheet: the visit the test went to.
    auto* sheet = new QPushButton(FTestResultPage);
    sheet->setObjectName(QStringLiteral("btnTestVisitSheet"));
    sheet->setEnabled(false);
    if (auto* grid = qobject_cast<QGridLayout*>(FTestResultPage->layout()))
        grid->addWidget(sheet, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignRight);
    else if (FTestResultPage->layout())
        FTestResultPage->layout()->addWidget(sheet);
    connect(sheet, &QPushButton::clicked, this,
            [this]() { WriteVisitSheet(FLastVisit, Record() ? RecordPump().serial : QString()); });
    connect(this, &TfBase::languageChanged, this, &TMainWindow::RetranslateRecord);

    // The work of the visit, as it happens.
    connect(this, &TMainWindow::historySaved, this, [this](const QString& fileName) {
        if (FRecord)
            RecordWritten(
                FRecord->recordHistoryUpload(RecordPump(), fileName, FHistoryPage->Events(), FHistoryPage->Header()));
    });
    const auto testSaved = FTestPage->OnSaved;
    FTestPage->OnSaved = [this, testSaved, sheet](const QString& fileName) {
        if (testSaved)
            testSaved(fileName);
        if (!FRecord)
            return;
        const qint64 visit = FRecord->recordTestResult(RecordPump(), FTestPage->Sequence()->Result(), fileName);
        RecordWritten(visit);
        sheet->setEnabled(visit != 0);
    };
    const auto maintenanceLog = FMaintenancePage->OnLog;
    FMaintenancePage->OnLog = [this, maintenanceLog](const QString& what, const QString& verdict) {
        if (maintenanceLog)
            maintenanceLog(what, verdict);
        FMaintenanceWhat = what;
        FMaintenanceVerdict = verdict;
    };
    const auto maintenanceStat = FMaintenancePage->OnStat;
    FMaintenancePage->OnStat = [this, maintenanceStat](const QString& action, const QString& detail) {
        if (maintenanceStat)
            maintenanceStat(action, detail);
        RecordMaintenance(action, detail);
    };
    connect(FReportPage, &TReportPage::reportProduced, this, [this](const QString& url) {
        if (!FRecord)
            return;
        TRecordReport report;
        report.key = QStringLiteral("window-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        report.state = TReportState::Produced;
        report.reportUrl = url;
        RecordWritten(FRecord->recordReportRequest(RecordPump(), report));
    });
    connect(FReportPage, &TReportPage::reportQueued, this, [this](const QString& queuedFile) {
        if (!FRecord || queuedFile.isEmpty())
            return;
        // The waiting file's name follows the request to the background
        // instance, which records its sending under the same key.
        TRecordReport report;
        report.key = TServiceRecord::reportKeyOfQueuedFile(queuedFile);
        report.state = TReportState::Queued;
        RecordWritten(FRecord->recordReportRequest(RecordPump(), report));
    });

    OpenRecord();
}

void TMainWindow::RetranslateRecord()
{
    if (auto* sheet = FTestResultPage->findChild<QPushButton*>(QStringLiteral("btnTestVisitSheet")))
        sheet->setText(Message(QStringLiteral("StrVisitSheetButton"), QStringLiteral("&Fiche de visite (PDF)")));
    FPumpsPage->Retranslate();
}

void TMainWindow::OpenRecord()
{
    auto record = std::make_unique<TServiceRecord>();
    if (!record->open()) {
        const QString reason = record->errorString();
        if (gLog)
            gLog->LogD(QStringLiteral("Registre des visites non ouvert : ") + reason);
        FPumpsPage->setRecord(nullptr, reason);
        SetStatusActivity(Status(QStringLiteral("StrRecordUnavailable"),
                                 QStringLiteral("Registre des visites indisponible : %1"), {reason}));
        return;
    }
    FRecord = std::move(record);
    if (FRecord->createdNew()) {
        // The first start, or a damaged file set aside: the files of the data
        // folder make the record again.
        const TRecordImportResult taken = FRecord->importDataFolder();
        if (!FRecord->setAsideFileName().isEmpty())
            SetStatusActivity(Status(
                QStringLiteral("StrRecordSetAside"),
                QStringLiteral("Registre des visites endommagé, mis de côté sous %1 : refait "
                               "avec %2 historiques et %3 tests du dossier de données"),
                {FRecord->setAsideFileName(), QString::number(taken.historyFiles), QString::number(taken.testFiles)}));
        else if (taken.historyFiles + taken.testFiles > 0)
            SetStatusActivity(Status(QStringLiteral("StrRecordImported"),
                                     QStringLiteral("Registre des visites créé avec %1 historiques et %2 tests du "
                                                    "dossier de données"),
                                     {QString::number(taken.historyFiles), QString::number(taken.testFiles)}));
        if (gLog)
            gLog->LogD(QStringLiteral("Registre des visites créé : %1 historiques, %2 tests repris")
                           .arg(taken.historyFiles)
                           .arg(taken.testFiles));
    }
    FPumpsPage->setRecord(FRecord.get());
}

TRecordPump TMainWindow::RecordPump() const
{
    // Who works: the technician of the next rows.
    if (FRecord && KelmorSettings) {
        const int id = KelmorSettings->UserID();
        QString name = KelmorSettings->getLastTechnician().trimmed();
        if (name.isEmpty())
            name = KelmorSettings->CurrentUser();
        FRecord->setTechnician({id > 0 ? QString::number(id) : QString(), name});
    }
    const TReportReferences refs = FHeader->References();
    TRecordPump pump;
    pump.serial = Known(refs.KelmorSN);
    if (pump.serial.isEmpty() && FConnection->Serial() > 0)
        pump.serial = QString::number(FConnection->Serial());
    if (pump.serial.isEmpty())
        pump.serial = SerialOfName(KelmorSettings ? KelmorSettings->getDefaultName() : QString());
    // The references only once a frame of this pump has filled the header.
    if (!Known(refs.KelmorSN).isEmpty()) {
        pump.compressorRef = Known(refs.KelmorRef);
        pump.mattressSerial = Known(refs.MastressSN);
        pump.mattressType = Known(refs.MastressRef);
    }
    return pump;
}

void TMainWindow::RecordWritten(qint64 visit)
{
    if (visit == 0) {
        const QString reason = FRecord ? FRecord->errorString() : QString();
        if (gLog)
            gLog->LogD(QStringLiteral("Registre des visites non complété : ") + reason);
        SetStatusActivity(Status(QStringLiteral("StrRecordWriteFailed"),
                                 QStringLiteral("Le registre des visites n'a pas pu être complété : %1"), {reason}));
        return;
    }
    FLastVisit = visit;
    if (FPages->currentWidget() == FPumpsPage)
        FPumpsPage->Reload();
}

void TMainWindow::RecordMaintenance(const QString& action, const QString& detail)
{
    const TRecordVerdict verdict = VerdictOfDetail(detail);
    // A cancelled operation changed nothing and read nothing.
    if (!FRecord || verdict == TRecordVerdict::None)
        return;
    if (action == QLatin1String("MAINTENANCE VERSIONS")) {
        if (verdict != TRecordVerdict::Conform)
            return;
        const Maintenance::TPumpVersions& read = FMaintenancePage->PumpVersions();
        TRecordVersions versions;
        versions.software = read.Software;
        versions.compressorParams = read.Compressor;
        versions.mattressType = read.MattressType;
        versions.mattressParams = read.Mattress;
        RecordWritten(FRecord->recordVersions(RecordPump(), versions));
        return;
    }
    TRecordMaintenance operation;
    operation.verdict = verdict;
    operation.detail = FMaintenanceVerdict;
    const QRegularExpressionMatch version =
        QRegularExpression(QStringLiteral("\\(version ([^)]*)\\)")).match(FMaintenanceWhat);
    if (version.hasMatch())
        operation.version = version.captured(1);
    if (action == QLatin1String("MAINTENANCE PARAMETERS") || action == QLatin1String("MAINTENANCE PARAMETERS DIFF")) {
        const bool compressor = FMaintenancePage->ParameterNature() == eCompresseur;
        operation.what = QLatin1String(compressor ? "compressorParams" : "mattressParams");
        if (action.endsWith(QLatin1String("DIFF")))
            operation.what += QStringLiteral("Compared");
        operation.fileName = FMaintenancePage->ParameterFile();
    } else if (action == QLatin1String("MAINTENANCE FIRMWARE")) {
        operation.what = QStringLiteral("firmware");
        operation.fileName = FMaintenancePage->FirmwareFile();
    } else if (action == QLatin1String("MAINTENANCE COUNTERS")) {
        operation.what = QStringLiteral("counter");
    } else if (action == QLatin1String("MAINTENANCE COUNTERS READ")) {
        operation.what = QStringLiteral("counterRead");
    } else {
        operation.what = action.toLower();
    }
    RecordWritten(FRecord->recordMaintenance(RecordPump(), operation));
}

void TMainWindow::PumpsButtonClick()
{
    // Like the other sections: not while a history downloads or a test runs.
    if (FHistoryPage->Downloading() || PumpTestRunning()) {
        FPumpsButton->setChecked(FPages->currentWidget() == FPumpsPage);
        return;
    }
    SetSectionPicture(FMonitoringButton, false);
    SetSectionPicture(FHistoryButton, false);
    FPumpsPage->Reload();
    // The pump at hand first, when it is in the record.
    const QString serial = RecordPump().serial;
    if (!serial.isEmpty())
        FPumpsPage->SelectPump(serial);
    ShowMonitorPage(FPumpsPage);
    FPumpsButton->setChecked(true);
}

bool TMainWindow::WriteVisitSheet(qint64 visitId, const QString& serial)
{
    if (!FRecord || visitId == 0) {
        ShowMessage(true, Message(QStringLiteral("StrVisitSheetNoVisit"),
                                  QStringLiteral("Cette visite n'est pas dans le registre des visites.")));
        return false;
    }
    QString folder = ReadExportFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString day;
    if (const std::optional<TRecordVisit> visit = FRecord->visit(visitId))
        day = visit->summary.start.toString(QStringLiteral("yyyyMMdd"));
    QString name = QStringLiteral("Fiche-visite-%1-%2.pdf").arg(serial, day);
    // The serial comes from the pump or a file name: nothing in it may leave the folder.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    const QString proposal = QDir(folder).filePath(name);
    const QString fileName =
        OnAskVisitSheetFileName
            ? OnAskVisitSheetFileName(proposal)
            : QFileDialog::getSaveFileName(
                  this, Message(QStringLiteral("StrVisitSheetTitle"), QStringLiteral("Enregistrer la fiche de visite")),
                  proposal, QStringLiteral("PDF (*.pdf)"));
    if (fileName.isEmpty())
        return false;
    QString error;
    if (!TVisitSheet::write(*FRecord, visitId, CodeLangueToString(), fileName, &error, LanguageRoot())) {
        ShowMessage(true, Message(QStringLiteral("StrVisitSheetFailed"),
                                  QStringLiteral("La fiche de visite n'a pas pu être écrite : %1"))
                              .arg(error));
        return false;
    }
    WriteExportFolder(QFileInfo(fileName).absolutePath());
    SetStatusActivity(Status(QStringLiteral("StrVisitSheetSaved"), QStringLiteral("Fiche de visite enregistrée : %1"),
                             {QFileInfo(fileName).fileName()}));
    return true;
}
