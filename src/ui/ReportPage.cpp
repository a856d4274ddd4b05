#include "ReportPage.h"

#include "Clock.h"
#include "FileIo.h"
#include "FormBase.h"
#include "HttpTransport.h"
#include "ImageButton.h"
#include "InputGate.h"
#include "KelmorReport.h"
#include "Log.h"
#include "MiscCatalog.h"
#include "Paths.h"
#include "Settings.h"
#include "Theme.h"
#include "UsageStats.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace {

// A statistic that cannot be written now stays pending for the next one: the
// report itself must not fail for it.
void AddReportStat(int id, const QString& action)
{
    try {
        AddStat(id, action, QString());
    } catch (const TFileError& e) {
        WriteLog(QStringLiteral("Statistique %1 en attente : %2").arg(action, e.message()));
    }
}

// The date and time of a data file as every page of the window writes them.
QString fileDateText(const QString& fileName, const QString& fallback)
{
    const QFileInfo info(GetDataAppDataDirectory() + BareFileName(fileName));
    if (fileName.isEmpty() || !info.exists())
        return fallback;
    return Theme::DateTimeText(info.lastModified(), KelmorSettings ? KelmorSettings->getLanguage() : 0);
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
    cxTextEditCP->setMinimumWidth(80);
    cxTextEditCP->setMaximumWidth(110);

    int row = 1;
    auto labelled = [&](const QString& name, const QString& text, QWidget* field) {
        layout->addWidget(MakeLabel(this, name, text, 13, false, kGrey), row, 0);
        layout->addWidget(field, row++, 1, 1, 2);
    };
    labelled(QStringLiteral("lblName"), QStringLiteral("* Lieu :"), cxTextEditName);
    labelled(QStringLiteral("lblAdress"), QStringLiteral("* Adresse :"), cxTextEditAdress);
    layout->addWidget(cxTextEditCP, row, 1);
    layout->addWidget(cxTextEditCity, row++, 2);
    labelled(QStringLiteral("lblPhone"), QStringLiteral("* Téléphone :"), cxTextEditPhone);
    labelled(QStringLiteral("lblMail"), QStringLiteral("* Mail :"), cxTextEditMail);
    layout->setRowStretch(row, 1);

    // Files panel, right: title, date of the file, refresh button.
    auto* files = new QGridLayout;
    files->setVerticalSpacing(6);
    files->setHorizontalSpacing(12);
    auto filePanel = [&](int at, const QString& titleName, const QString& title, const QString& labelName,
                         const QString& buttonName, QLabel*& label, TImageButton*& button) {
        files->addWidget(MakeLabel(this, titleName, title, 15, true, kBlue), at, 0);
        label = MakeLabel(this, labelName, QString(), 13, false, kGrey);
        // A long date wraps beside its button rather than running under it.
        label->setWordWrap(true);
        label->setMinimumWidth(120);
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
    files->setRowStretch(4, 1);
    layout->addLayout(files, 0, 3, row, 1);

    // Request row, bottom.
    auto* actions = new QHBoxLayout;
    ImageButtonGenerate = makeButton(this, QStringLiteral("ImageButtonGenerate"), QSize(200, 56));
    ImageButtonDownloadReport = makeButton(this, QStringLiteral("ImageButtonDownloadReport"), QSize(200, 56));
    ImageButtonDownloadReport->setEnabled(false);
    pbReport = new QProgressBar(this);
    pbReport->setObjectName(QStringLiteral("pbReport"));
    pbReport->setRange(0, 9);
    pbReport->setValue(0);
    pbReport->setTextVisible(false);
    pbReport->hide();
    actions->addWidget(ImageButtonGenerate);
    actions->addWidget(pbReport, 1);
    actions->addWidget(ImageButtonDownloadReport);
    // While the request waits for the back office: what it waits for, since when, and a way out.
    lblReportWait = new QLabel(this);
    lblReportWait->setObjectName(QStringLiteral("lblReportWait"));
    lblReportWait->hide();
    btnReportStop = new QPushButton(this);
    btnReportStop->setObjectName(QStringLiteral("btnReportStop"));
    btnReportStop->setAutoDefault(false);
    btnReportStop->hide();
    connect(btnReportStop, &QPushButton::clicked, this, [this]() {
        if (FBusy)
            THttpTransport::setCancelled(true);
    });
    FWaitTimer = new QTimer(this);
    FWaitTimer->setInterval(TClock::realInterval(500));
    connect(FWaitTimer, &QTimer::timeout, this, [this]() {
        const qint64 seconds = (TClock::now() - FWaitStartMs) / 1000;
        if (seconds < 2)
            return;
        lblReportWait->setText(StrTranslate(QStringLiteral("StrReportWaiting"),
                                            QStringLiteral("Demande du rapport au serveur — depuis %1 s"))
                                   .arg(seconds));
        lblReportWait->show();
        btnReportStop->show();
    });
    layout->addLayout(actions, row + 1, 0, 1, 4);
    // What became of the last request: where the report is, or that it waits to be sent.
    lblReportResult = new QLabel(this);
    lblReportResult->setObjectName(QStringLiteral("lblReportResult"));
    lblReportResult->setWordWrap(true);
    lblReportResult->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lblReportResult->hide();
    layout->addWidget(lblReportResult, row + 2, 0, 1, 4);
    auto* wait = new QHBoxLayout;
    wait->addWidget(lblReportWait, 1);
    wait->addWidget(btnReportStop);
    layout->addLayout(wait, row + 3, 0, 1, 4);
    layout->setColumnStretch(2, 1);
    // The two picture buttons have keys of their own (the same in every language).
    auto* generateKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_G), this);
    generateKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(generateKey, &QShortcut::activated, this, [this]() {
        if (ImageButtonGenerate->isEnabled())
            ImageButtonGenerateClick();
    });
    auto* openKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_O), this);
    openKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(openKey, &QShortcut::activated, this, [this]() {
        if (ImageButtonDownloadReport->isEnabled())
            ImageButtonDownloadReportClick();
    });

    OnWarning = [this](const QString& text) {
        QMessageBox::warning(this, window()->windowTitle(), text, QMessageBox::Ok);
    };
    OnOpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    connect(ImageButtonGenerate, &TImage::clicked, this, [this]() { ImageButtonGenerateClick(); });
    connect(ImageButtonDownloadReport, &TImage::clicked, this, [this]() { ImageButtonDownloadReportClick(); });
    connect(ImgBtnHistoricRefresh, &TImage::clicked, this, &TReportPage::ImgBtnHistoricRefreshClick);
    connect(ImgBtnTestRefresh, &TImage::clicked, this, &TReportPage::ImgBtnTestRefreshClick);
}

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
    EnsureReport();
}

TKelmorReport& TReportPage::EnsureReport()
{
    KelmorReportInitialization();
    if (FBound != igKelmorReport)
        Bind(*igKelmorReport);
    return *igKelmorReport;
}

void TReportPage::Bind(TKelmorReport& report)
{
    FBound = &report;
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
    for (const auto& [edit, value] : fields)
        if (edit->text().isEmpty())
            edit->setText(value);
    ImageButtonDownloadReport->setEnabled(!report.ReportDownloadUrl.isEmpty());
}

void TReportPage::Retranslate()
{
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

bool TReportPage::ContactProblem(const QString& phone, const QString& mail, QString* message)
{
    const QString p = phone.trimmed();
    const QString m = mail.trimmed();
    QString text;
    if (p.isEmpty()) {
        text = StrTranslate(QStringLiteral("StrNoPhone"), QStringLiteral("Le téléphone doit être renseigné."));
    } else {
        static const QRegularExpression allowed(QStringLiteral("^[0-9+.()\\- ]+$"));
        const qsizetype digits = std::count_if(p.begin(), p.end(), [](QChar c) { return c.isDigit(); });
        if (!allowed.match(p).hasMatch() || digits < 6 || digits > 20)
            text = StrTranslate(QStringLiteral("StrBadPhone"),
                                QStringLiteral("Le numéro de téléphone « %1 » n'est pas valide."))
                       .arg(p);
    }
    if (text.isEmpty()) {
        if (m.isEmpty()) {
            text = StrTranslate(QStringLiteral("StrnoMail"), QStringLiteral("Le mail doit être renseigné."));
        } else {
            // One @, a name before it, a dotted domain after it, no spaces.
            static const QRegularExpression form(
                QStringLiteral("^[^@\\s]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}$"));
            if (!form.match(m).hasMatch())
                text = StrTranslate(QStringLiteral("StrBadMail"),
                                    QStringLiteral("L'adresse e-mail « %1 » n'est pas valide."))
                           .arg(m);
        }
    }
    if (message)
        *message = text;
    return !text.isEmpty();
}

void TReportPage::ShowResult(const QString& text, bool success)
{
    lblReportResult->setText(text);
    lblReportResult->setStyleSheet(success ? QStringLiteral("color: #2E8B57; font-weight: bold;")
                                           : QStringLiteral("color: #B35C00; font-weight: bold;"));
    lblReportResult->setVisible(!text.isEmpty());
}

bool TReportPage::ImageButtonGenerateClick()
{
    if (FBusy)
        return false;
    TKelmorReport& report = EnsureReport();
    // A telephone or an e-mail the customer cannot be reached at: nothing is
    // sent or queued; the technician corrects the field first.
    QString problem;
    if (ContactProblem(cxTextEditPhone->text(), cxTextEditMail->text(), &problem)) {
        ShowResult(QString(), false);
        if (OnWarning)
            OnWarning(problem);
        const bool phoneFirst = ContactProblem(cxTextEditPhone->text(), QStringLiteral("a@b.fr"), nullptr);
        QLineEdit* field = phoneFirst ? cxTextEditPhone : cxTextEditMail;
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        return false;
    }
    // The report of an earlier request is not this one's.
    report.ReportDownloadUrl.clear();
    ImageButtonDownloadReport->setEnabled(false);
    ShowResult(QString(), false);
    CreateKelmorSettings();
    TKelmorSettings& store = *KelmorSettings;

    const QString technician = store.getLastTechnician();
    report.UserId = QString::number(store.getTechnicianId(technician));
    report.UserName = technician;
    report.InfosClient.Name = cxTextEditName->text();
    report.InfosClient.Address2 = cxTextEditAdress->text();
    report.InfosClient.CP = cxTextEditCP->text();
    report.InfosClient.City = cxTextEditCity->text();
    report.InfosClient.Mail = cxTextEditMail->text();
    report.InfosClient.Phone = cxTextEditPhone->text();
    const TReportReferences refs = OnReferences ? OnReferences() : TReportReferences();
    report.KelmorRef = refs.KelmorRef;
    report.KelmorSN = refs.KelmorSN;
    report.MastressRef = refs.MastressRef;
    report.MastressSN = refs.MastressSN;

    FBusy = true;
    ImageButtonGenerate->setEnabled(false);
    btnReportStop->setText(StrTranslate(QStringLiteral("StrReportStop"), QStringLiteral("&Arrêter la demande")));
    FWaitStartMs = TClock::now();
    FWaitTimer->start();
    bool produced = false;
    bool stopped = false;
    {
        // Only the stop button acts while the back office is waited for.
        const TInputGate gate(btnReportStop);
        THttpTransport::setUserInputDuringCalls(true);
        try {
            produced = report.GenerateReport();
        } catch (const std::exception& e) {
            // Whatever escapes the request, it is queued like every other failure.
            WriteLog(QStringLiteral("Demande de rapport interrompue : %1").arg(QString::fromUtf8(e.what())));
            report.ErrorDescription.clear();
        }
        THttpTransport::setUserInputDuringCalls(false);
        stopped = THttpTransport::cancelled();
        THttpTransport::setCancelled(false);
    }
    FWaitTimer->stop();
    lblReportWait->hide();
    btnReportStop->hide();
    ImageButtonGenerate->setEnabled(true);
    FBusy = false;

    if (stopped && !produced) {
        // Given up by the technician: nothing is queued; the request can be made again.
        report.ReportDownloadUrl.clear();
        WriteLog(QStringLiteral("Demande de rapport arrêtée par le technicien après %1 s")
                     .arg((TClock::now() - FWaitStartMs) / 1000));
        ShowResult(StrTranslate(QStringLiteral("StrReportStopped"),
                                QStringLiteral("Demande du rapport arrêtée : rien n'est mis en attente, vous pouvez "
                                               "la refaire.")),
                   false);
        ImageButtonGenerate->setFocus(Qt::OtherFocusReason);
        return false;
    }

    if (produced) {
        AddReportStat(store.UserID(), QStringLiteral("REPORT GENERATION"));
        WriteLog(QStringLiteral("Rapport produit : %1").arg(report.ReportDownloadUrl));
        ShowResult(StrTranslate(QStringLiteral("StrReportDone"), QStringLiteral("Rapport créé : %1"))
                       .arg(report.ReportDownloadUrl),
                   true);
        ImageButtonDownloadReport->setFocus(Qt::OtherFocusReason);
        emit reportProduced(report.ReportDownloadUrl);
        return true;
    }
    const QString message = report.ErrorMessage();
    // Whatever the request brought back, no report of it can be opened.
    report.ReportDownloadUrl.clear();
    ImageButtonDownloadReport->setEnabled(false);
    if (OnWarning)
        OnWarning(message);
    SaveDataReport(report);
    if (!FLastQueued.isEmpty())
        ShowResult(message + u' ' +
                       StrTranslate(QStringLiteral("StrReportQueuedInfo"),
                                    QStringLiteral("Demande de rapport enregistrée sur ce poste (%1)."))
                           .arg(QDir::toNativeSeparators(FLastQueued)),
                   false);
    else
        ShowResult(message + u' ' +
                       StrTranslate(QStringLiteral("StrReportNotQueued"),
                                    QStringLiteral("La demande de rapport n'a pas pu être enregistrée.")),
                   false);
    emit reportQueued(FLastQueued, message);
    return false;
}

void TReportPage::SaveDataReport(TKelmorReport& report)
{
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
    if (report.ReportDownloadUrl.isEmpty())
        return false;
    CreateKelmorSettings();
    AddReportStat(KelmorSettings->UserID(), QStringLiteral("REPORT DOWNLOAD"));
    const QUrl url(report.ReportDownloadUrl);
    const bool opened = OnOpenUrl && OnOpenUrl(url);
    if (!opened)
        WriteLog(QStringLiteral("Ouverture du rapport impossible : %1").arg(report.ReportDownloadUrl));
    return opened;
}

void TReportPage::ImgBtnHistoricRefreshClick()
{
    TKelmorReport& report = EnsureReport();
    report.HistoricFromReport = true;
    ImageButtonDownloadReport->setEnabled(false);
    emit historicRefreshRequested();
}

void TReportPage::ImgBtnTestRefreshClick()
{
    TKelmorReport& report = EnsureReport();
    report.TestFromReport = true;
    ImageButtonDownloadReport->setEnabled(false);
    emit testRefreshRequested();
}
