/*
 * Builds the intervention report page and ties it to the process's shared report object.
 * EnsureReport creates that object on demand, and Bind installs callbacks on it that write file
 * dates, customer fields, progress and the download button's state into the page; the destructor
 * clears those callbacks again. Generating copies the typed fields, the technician and the pump
 * references into the object and runs the blocking request. Success records a statistic and emits
 * reportProduced; failure warns, queues the request to a file and emits reportQueued. The refresh
 * buttons only flag the object and emit signals for the window to act on.
 */
#include "ReportPage.h"

#include "DateTimeText.h"
#include "FileIo.h"
#include "FormBase.h"
#include "ImageButton.h"
#include "KelmorReport.h"
#include "Log.h"
#include "Paths.h"
#include "Settings.h"
#include "Theme.h"
#include "UsageStats.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QMessageBox>
#include <QProgressBar>

namespace {

// A statistic that cannot be written now stays pending for the next one: the
// report itself must not fail for it.
void AddReportStat(int id, const QString& action)
{
    // Only file errors are caught here; any other exception still reaches the caller.
    try {
        AddStat(id, action, QString());
    } catch (const TFileError& e) {
        WriteLog(QStringLiteral("Statistique %1 en attente : %2").arg(action, e.message()));
    }
}

// The date and time of a data file as the window's language writes them: the
// workstation's format when its locale speaks that language, else the
// language's own (a "C" locale would otherwise give the dates in English).
QString fileDateText(const QString& fileName, const QString& fallback)
{
    // The name is reduced to its bare file name and looked up in the application data folder,
    // whatever folder it carried.
    const QFileInfo info(GetDataAppDataDirectory() + BareFileName(fileName));
    // An empty name or a missing file keeps the text the report object supplied.
    if (fileName.isEmpty() || !info.exists())
        return fallback;
    // Without a settings store, LanguageCode is given 0.
    const QString code = TfBase::LanguageCode(KelmorSettings ? KelmorSettings->getLanguage() : 0);
    static const QMap<QString, QLocale> byLanguage{
        {QStringLiteral("fr"), QLocale(QLocale::French, QLocale::France)},
        {QStringLiteral("gb"), QLocale(QLocale::English, QLocale::UnitedKingdom)},
        {QStringLiteral("de"), QLocale(QLocale::German, QLocale::Germany)},
        {QStringLiteral("es"), QLocale(QLocale::Spanish, QLocale::Spain)}};
    // A code missing from the map falls back to the French locale.
    const QLocale window = byLanguage.value(code, byLanguage.value(QStringLiteral("fr")));
    const QLocale system = QLocale::system();
    // Example: with the window in German on a workstation set to German (Austria), the Austrian
    // format is used; on an English workstation it uses German (Germany) instead.
    const QLocale locale = system.language() == window.language() ? system : window;
    // Without the time zone Qt appends to the long format.
    return ShortDateLongTime(info.lastModified(), locale);
}

using Theme::MakeLabel;
const QColor& kBlue = Theme::Blue;
const QColor& kGrey = Theme::Grey;

QLineEdit* makeEdit(QWidget* parent, const QString& name, const QString& hint)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setMinimumWidth(220);
    return edit;
}

TImageButton* makeButton(QWidget* parent, const QString& name, const QSize& size)
{
    TImageButton* button = Theme::MakeImageButton(parent, name);
    button->setFixedSize(size);
    return button;
}

} // namespace

TReportPage::TReportPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsReport"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setHorizontalSpacing(16);

    // Customer panel, left.
    layout->addWidget(
        MakeLabel(this, QStringLiteral("lblTitleInformations"), QStringLiteral("Informations"), 15, true, kBlue), 0, 0,
        1, 3);
    cxTextEditName = makeEdit(this, QStringLiteral("cxTextEditName"), QStringLiteral("Lieu"));
    cxTextEditAdress = makeEdit(this, QStringLiteral("cxTextEditAdress"), QStringLiteral("Adresse"));
    cxTextEditCP = makeEdit(this, QStringLiteral("cxTextEditCP"), QStringLiteral("CP"));
    cxTextEditCity = makeEdit(this, QStringLiteral("cxTextEditCity"), QStringLiteral("Ville"));
    cxTextEditPhone = makeEdit(this, QStringLiteral("cxTextEditPhone"), QStringLiteral("Téléphone"));
    cxTextEditMail = makeEdit(this, QStringLiteral("cxTextEditMail"), QStringLiteral("Mail"));
    // The postal code shares its row with the city, so it is kept narrow.
    cxTextEditCP->setMinimumWidth(80);
    cxTextEditCP->setMaximumWidth(110);

    // Row 0 holds the title. Each call of the lambda puts a grey label in column 0 and the field
    // across columns 1 and 2, then advances row.
    int row = 1;
    auto labelled = [&](const QString& name, const QString& text, QWidget* field) {
        layout->addWidget(MakeLabel(this, name, text, 13, false, kGrey), row, 0);
        layout->addWidget(field, row++, 1, 1, 2);
    };
    labelled(QStringLiteral("lblName"), QStringLiteral("* Lieu :"), cxTextEditName);
    labelled(QStringLiteral("lblAdress"), QStringLiteral("* Adresse :"), cxTextEditAdress);
    // Postal code and city share one row, with no label.
    layout->addWidget(cxTextEditCP, row, 1);
    layout->addWidget(cxTextEditCity, row++, 2);
    labelled(QStringLiteral("lblPhone"), QStringLiteral("* Téléphone :"), cxTextEditPhone);
    labelled(QStringLiteral("lblMail"), QStringLiteral("* Mail :"), cxTextEditMail);
    // After the fields, row is 6 (name 1, address 2, postal code and city 3, phone 4, mail 5), and
    // that empty row absorbs the spare height.
    layout->setRowStretch(row, 1);

    // Files panel, right: title, date of the file, refresh button.
    auto* files = new QGridLayout;
    files->setVerticalSpacing(6);
    // Each panel takes two rows: the title above the date label in column 0, and the refresh
    // button spanning both rows in column 1. The label and the button are handed back through the
    // reference parameters.
    auto filePanel = [&](int at, const QString& titleName, const QString& title, const QString& labelName,
                         const QString& buttonName, QLabel*& label, TImageButton*& button) {
        files->addWidget(MakeLabel(this, titleName, title, 15, true, kBlue), at, 0);
        label = MakeLabel(this, labelName, QString(), 13, false, kGrey);
        files->addWidget(label, at + 1, 0);
        button = makeButton(this, buttonName, QSize(56, 56));
        files->addWidget(button, at, 1, 2, 1);
    };
    filePanel(0, QStringLiteral("lblTitleReportHistoric"), QStringLiteral("Historique"),
              QStringLiteral("cxLabelReportHistoricFilename"), QStringLiteral("ImgBtnHistoricRefresh"),
              cxLabelReportHistoricFilename, ImgBtnHistoricRefresh);
    filePanel(2, QStringLiteral("lblTitleReportTest"), QStringLiteral("Test"),
              QStringLiteral("cxLabelReportTestFilename"), QStringLiteral("ImgBtnTestRefresh"),
              cxLabelReportTestFilename, ImgBtnTestRefresh);
    // Rows 0 to 3 hold the two panels; row 4 takes the spare height.
    files->setRowStretch(4, 1);
    // With row at 6, the files panel spans rows 0 to 5 of column 3, beside the customer fields.
    layout->addLayout(files, 0, 3, row, 1);

    // Request row, bottom.
    auto* actions = new QHBoxLayout;
    ImageButtonGenerate = makeButton(this, QStringLiteral("ImageButtonGenerate"), QSize(200, 56));
    ImageButtonDownloadReport = makeButton(this, QStringLiteral("ImageButtonDownloadReport"), QSize(200, 56));
    // Stays disabled until a report address exists; Bind and the OnDownloadEnabled callback turn
    // it on.
    ImageButtonDownloadReport->setEnabled(false);
    pbReport = new QProgressBar(this);
    pbReport->setObjectName(QStringLiteral("pbReport"));
    pbReport->setRange(0, 9);
    pbReport->setValue(0);
    pbReport->setTextVisible(false);
    // Hidden until the OnProgress callback makes it visible during a request.
    pbReport->hide();
    actions->addWidget(ImageButtonGenerate);
    actions->addWidget(pbReport, 1);
    actions->addWidget(ImageButtonDownloadReport);
    // The actions row goes below the stretch row, at row 7, across all four columns.
    layout->addLayout(actions, row + 1, 0, 1, 4);
    layout->setColumnStretch(2, 1);

    // Both callbacks are public members, so the embedding window or tests can replace these
    // defaults.
    OnWarning = [this](const QString& text) {
        QMessageBox::warning(this, window()->windowTitle(), text, QMessageBox::Ok);
    };
    OnOpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    connect(ImageButtonGenerate, &TImage::clicked, this, [this]() { ImageButtonGenerateClick(); });
    connect(ImageButtonDownloadReport, &TImage::clicked, this, [this]() { ImageButtonDownloadReportClick(); });
    connect(ImgBtnHistoricRefresh, &TImage::clicked, this, &TReportPage::ImgBtnHistoricRefreshClick);
    connect(ImgBtnTestRefresh, &TImage::clicked, this, &TReportPage::ImgBtnTestRefreshClick);
}

// Bind leaves lambdas that capture this in the report object, which outlives the page. They are
// cleared only while the page is still bound to the current shared object.
TReportPage::~TReportPage()
{
    // The report object outlives the page: leave it without callbacks into us.
    if (FBound && FBound == igKelmorReport) {
        FBound->OnHistoricLabel = nullptr;
        FBound->OnTestLabel = nullptr;
        FBound->OnCustomerFields = nullptr;
        FBound->OnProgress = nullptr;
        FBound->OnDownloadEnabled = nullptr;
    }
}

void TReportPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Binding at show time makes the labels and fields reflect work done on the object before the
    // page was opened.
    EnsureReport();
}

TKelmorReport& TReportPage::EnsureReport()
{
    KelmorReportInitialization();
    // Rebinding happens only when the shared object is not the one already bound, so repeated
    // calls keep the typed fields.
    if (FBound != igKelmorReport)
        Bind(*igKelmorReport);
    return *igKelmorReport;
}

void TReportPage::Bind(TKelmorReport& report)
{
    FBound = &report;
    // These lambdas capture the page and the object by reference; the destructor removes them when
    // the page goes away.
    report.OnHistoricLabel = [this, &report](const QString& text) {
        cxLabelReportHistoricFilename->setText(fileDateText(report.HistoricFilename, text));
    };
    report.OnTestLabel = [this, &report](const QString& text) {
        cxLabelReportTestFilename->setText(fileDateText(report.TestFilename, text));
    };
    report.OnCustomerFields = [this](const recInfosClient& c) {
        cxTextEditName->setText(c.Name);
        cxTextEditAdress->setText(c.Address2);
        cxTextEditCP->setText(c.CP);
        cxTextEditCity->setText(c.City);
        cxTextEditMail->setText(c.Mail);
        cxTextEditPhone->setText(c.Phone);
    };
    report.OnProgress = [this](bool visible, int position, int maximum) {
        // The maximum comes from the report and replaces the 0 to 9 range set in the constructor.
        pbReport->setRange(0, maximum);
        pbReport->setValue(position);
        pbReport->setVisible(visible);
        Repaint();
    };
    report.OnDownloadEnabled = [this](bool enabled) { ImageButtonDownloadReport->setEnabled(enabled); };

    // The object was made (here or by a history download or a test start)
    // before the page listened: show its files, and offer its customer (the
    // last one) only in the fields the technician has not filled.
    report.SetHistoricFilename(report.HistoricFilename);
    report.SetTestFilename(report.TestFilename);
    const recInfosClient& c = report.InfosClient;
    const std::pair<QLineEdit*, QString> fields[] = {{cxTextEditName, c.Name}, {cxTextEditAdress, c.Address2},
                                                     {cxTextEditCP, c.CP},     {cxTextEditCity, c.City},
                                                     {cxTextEditMail, c.Mail}, {cxTextEditPhone, c.Phone}};
    // A field the technician already typed is left alone; only empty ones take the stored
    // customer.
    for (const auto& [edit, value] : fields)
        if (edit->text().isEmpty())
            edit->setText(value);
    // The open button follows whether the object already holds a report address.
    ImageButtonDownloadReport->setEnabled(!report.ReportDownloadUrl.isEmpty());
}

void TReportPage::Retranslate()
{
    // Before the first binding there is no object whose labels could be rewritten.
    if (!FBound)
        return;
    FBound->SetHistoricFilename(FBound->HistoricFilename);
    FBound->SetTestFilename(FBound->TestFilename);
}

void TReportPage::Repaint()
{
    // The request blocks the event loop: paint now so each step shows.
    if (isVisible())
        repaint();
}

bool TReportPage::ImageButtonGenerateClick()
{
    // Rejects a click that arrives while a request is still in progress.
    if (FBusy)
        return false;
    TKelmorReport& report = EnsureReport();
    // Creates the settings store if needed before it is read below.
    CreateKelmorSettings();
    TKelmorSettings& store = *KelmorSettings;

    const QString technician = store.getLastTechnician();
    // The technician's id is looked up from the last technician's name and stored as text.
    report.UserId = QString::number(store.getTechnicianId(technician));
    report.UserName = technician;
    report.InfosClient.Name = cxTextEditName->text();
    report.InfosClient.Address2 = cxTextEditAdress->text();
    report.InfosClient.CP = cxTextEditCP->text();
    report.InfosClient.City = cxTextEditCity->text();
    report.InfosClient.Mail = cxTextEditMail->text();
    report.InfosClient.Phone = cxTextEditPhone->text();
    // Without OnReferences, all four references go out empty.
    const TReportReferences refs = OnReferences ? OnReferences() : TReportReferences();
    report.KelmorRef = refs.KelmorRef;
    report.KelmorSN = refs.KelmorSN;
    report.MastressRef = refs.MastressRef;
    report.MastressSN = refs.MastressSN;

    // FBusy and the disabled button last for the whole blocking call and are restored whatever the
    // outcome, an exception included.
    FBusy = true;
    ImageButtonGenerate->setEnabled(false);
    bool produced = false;
    try {
        produced = report.GenerateReport();
    } catch (const std::exception& e) {
        // Whatever escapes the request, it is queued like every other failure.
        WriteLog(QStringLiteral("Demande de rapport interrompue : %1").arg(QString::fromUtf8(e.what())));
        // produced stays false, so an exception takes the same path as a refused request: warning,
        // then queueing.
        report.ErrorDescription.clear();
    }
    ImageButtonGenerate->setEnabled(true);
    FBusy = false;

    if (produced) {
        AddReportStat(store.UserID(), QStringLiteral("REPORT GENERATION"));
        WriteLog(QStringLiteral("Rapport produit : %1").arg(report.ReportDownloadUrl));
        emit reportProduced(report.ReportDownloadUrl);
        return true;
    }
    // The warning comes before queueing, so a failure to write the queued request produces a
    // second warning.
    const QString message = report.ErrorMessage();
    if (OnWarning)
        OnWarning(message);
    SaveDataReport(report);
    // FLastQueued is empty here when the request could not be written.
    emit reportQueued(FLastQueued, message);
    return false;
}

void TReportPage::SaveDataReport(TKelmorReport& report)
{
    // Cleared first, so a failed write leaves it empty rather than naming an older request.
    FLastQueued.clear();
    try {
        FLastQueued = report.SaveDataReport();
        WriteLog(QStringLiteral("Demande de rapport mise en attente : %1").arg(FLastQueued));
    } catch (const TFileError& e) {
        // Nothing may be lost silently: the technician learns the request is not kept.
        WriteLog(QStringLiteral("Demande de rapport non mise en attente : %1").arg(e.message()));
        if (OnWarning)
            OnWarning(e.message());
    }
}

bool TReportPage::ImageButtonDownloadReportClick()
{
    TKelmorReport& report = EnsureReport();
    // With no report address there is nothing to open, and no statistic is recorded.
    if (report.ReportDownloadUrl.isEmpty())
        return false;
    CreateKelmorSettings();
    // The statistic is recorded before opening, so it also counts attempts the desktop cannot
    // open.
    AddReportStat(KelmorSettings->UserID(), QStringLiteral("REPORT DOWNLOAD"));
    const QUrl url(report.ReportDownloadUrl);
    // A null OnOpenUrl counts as a failure to open.
    const bool opened = OnOpenUrl && OnOpenUrl(url);
    if (!opened)
        WriteLog(QStringLiteral("Ouverture du rapport impossible : %1").arg(report.ReportDownloadUrl));
    return opened;
}

void TReportPage::ImgBtnHistoricRefreshClick()
{
    TKelmorReport& report = EnsureReport();
    // Flags the object so the next history download is taken for the report; the open button stays
    // off until a new report address enables it.
    report.HistoricFromReport = true;
    ImageButtonDownloadReport->setEnabled(false);
    emit historicRefreshRequested();
}

void TReportPage::ImgBtnTestRefreshClick()
{
    TKelmorReport& report = EnsureReport();
    // Same as for the history: the next test is flagged for the report and the open button is
    // disabled.
    report.TestFromReport = true;
    ImageButtonDownloadReport->setEnabled(false);
    emit testRefreshRequested();
}
