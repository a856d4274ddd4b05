/*
 * Drives the report page end to end against a stub back office. One page object lives for the
 * whole run, and each test writes a history and a test CSV into the data directory, points the
 * shared igKelmorReport at them, fills the customer fields and calls ImageButtonGenerateClick.
 * Warnings and opened addresses are caught through the page's OnWarning and OnOpenUrl hooks
 * instead of dialogs or a browser. The stub's JSON switches and the network-state override decide
 * whether a request succeeds, fails, stalls or is queued, and queued requests are checked as files
 * in the wait directory. initTestCase must run first, since it creates the logs, settings and page
 * every slot uses.
 */
#include "BackOfficeConfig.h"
#include "HttpTransport.h"
#include "ImageButton.h"
#include "Installation.h"
#include "KelmorReport.h"
#include "Log.h"
#include "Main.h"
#include "MiscCatalog.h"
#include "Paths.h"
#include "ReportPage.h"
#include "Settings.h"
#include "StubServer.h"
#include "TestSupport.h"
#include "UsageStats.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {

using TestSupport::child;

using TestSupport::readText;
using TestSupport::writeText;

// Names of plain files in the wait directory, sorted by name. Tests remove the directory first,
// and a removed directory lists as empty, so an empty result means this test queued nothing and
// one entry means exactly one request was saved.
QStringList queuedFiles()
{
    return QDir(GetDataWaitAppDataDirectory()).entryList(QDir::Files, QDir::Name);
}

// Both names carry the default name set in initTestCase; kTest is the name existRecentTestFile is
// expected to return once writeReportFiles has run.
const QString kHistory = QStringLiteral("History-KELMOR-12345-20261215-101010.csv");
const QString kTest = QStringLiteral("Test-KELMOR-12345-20261215-101111.csv");

} // namespace

class TestReportPage : public QObject
{
    Q_OBJECT

    TStubServer FStub;
    // Created once and kept across tests, so field text, the download button and igKelmorReport's
    // file names carry over from one slot to the next; each test sets again what it relies on.
    std::unique_ptr<TReportPage> FPage;
    // Warnings the page would have shown, in order; init clears it so a test compares only the
    // warnings of its own request.
    QStringList FWarnings;
    // Addresses the page asked to open; OnOpenUrl records them and answers true, so nothing is
    // really opened.
    QList<QUrl> FOpened;

    // Writes a minimal history CSV (a header line and one event) and a test CSV whose leak
    // conformity column is 0, both with CR LF line ends, under the data directory, where a removed
    // file is seen as missing.
    void writeReportFiles()
    {
        const QString data = GetDataAppDataDirectory();
        writeText(data + kHistory, "1234;20;5;0;0;0;0;0;0;1\r\n1;2;Mise en marche;0;x;1;y\r\n");
        writeText(data + kTest, "softVersionTestConformity;matComTestConformity;leakTestConformity\r\n1;1;0\r\n");
    }

    // Values that pass the contact check. The postcode is cleared on purpose:
    // reportProducedAndOpened then expects the city alone, as ">Lyon<", in the produced report.
    void fillFields()
    {
        FPage->cxTextEditName->setText(QStringLiteral("Clinique du Parc"));
        FPage->cxTextEditAdress->setText(QStringLiteral("1 rue A"));
        FPage->cxTextEditCP->clear();
        FPage->cxTextEditCity->setText(QStringLiteral("Lyon"));
        FPage->cxTextEditPhone->setText(QStringLiteral("0102030405"));
        FPage->cxTextEditMail->setText(QStringLiteral("soin@example.invalid"));
    }

private slots:
    void initTestCase()
    {
        QString error;
        // Stops the whole case with the stub's own message if it cannot listen;
        // installAsBackOffice needs a started stub.
        QVERIFY2(FStub.start(&error), qPrintable(error));
        FStub.installAsBackOffice();
        // The French messages, as the main window loads them.
        MiscCatalog::load(TestSupport::sourcePath(QStringLiteral("lang/fr/misc.ini")));
        // Logs and settings are created before any KelmorSettings call below, which all go through
        // that global.
        CreateLogs();
        CreateKelmorSettings();
        KelmorSettings->setDefaultName(QStringLiteral("KELMOR-12345"));
        KelmorSettings->setTechnicianId(QStringLiteral("demo"), 42);
        KelmorSettings->setLastTechnician(QStringLiteral("demo"));
        // The last customer, which the page offers in the fields left empty.
        KelmorSettings->WriteString(QStringLiteral("LAST_CLIENT"), QStringLiteral("NAME"),
                                    QStringLiteral("Ancien lieu"));
        // Only NAME, CITY and PHONE are saved: creationKeepsTypedFields expects the city and phone
        // in its empty fields while its typed name wins.
        KelmorSettings->WriteString(QStringLiteral("LAST_CLIENT"), QStringLiteral("CITY"), QStringLiteral("Nantes"));
        KelmorSettings->WriteString(QStringLiteral("LAST_CLIENT"), QStringLiteral("PHONE"), QStringLiteral("0999"));

        // No report exists yet at this point; creationKeepsTypedFields, declared first and so run
        // first, depends on that.
        FPage = std::make_unique<TReportPage>();
        FPage->OnWarning = [this](const QString& text) { FWarnings << text; };
        // Answers true as if the address opened, so the page takes the success path.
        FPage->OnOpenUrl = [this](const QUrl& url) {
            FOpened << url;
            return true;
        };
        FPage->OnReferences = []() {
            return TReportReferences{QStringLiteral("KLM6"), QStringLiteral("12345"), QStringLiteral("MAX"),
                                     QStringLiteral("777")};
        };
    }

    void init()
    {
        // Resets the stub so a slow, refusing or faulting setting left by a failed test does not
        // reach the next one.
        FStub.setSwitches("{}");
        // Online by default; rows and tests that need offline set it again after filling fields.
        setNetworkStateOverride(true);
        FWarnings.clear();
        FOpened.clear();
        // The creation test needs igKelmorReport absent so that showing the page creates it; every
        // other slot touches igKelmorReport directly and needs it to exist first.
        if (QTest::currentTestFunction() != QLatin1String("creationKeepsTypedFields"))
            FPage->EnsureReport();
    }

    void cleanupTestCase() { FPage.reset(); }

    // Creating the report object when the page first shows must not wipe what
    // the technician typed; the last customer fills only the empty fields.
    void creationKeepsTypedFields()
    {
        // Nothing has created the report yet; the show below must do it.
        QVERIFY(!igKelmorReport);
        FPage->cxTextEditName->setText(QStringLiteral("Typed place"));
        FPage->show();
        // Waiting until the window is exposed lets the show-time creation run before the checks.
        QVERIFY(QTest::qWaitForWindowExposed(FPage.get()));
        QVERIFY(igKelmorReport);
        QCOMPARE(FPage->cxTextEditName->text(), QStringLiteral("Typed place"));
        // City and phone were empty, so the last customer's values fill them; the typed name is
        // kept.
        QCOMPARE(FPage->cxTextEditCity->text(), QStringLiteral("Nantes"));
        QCOMPARE(FPage->cxTextEditPhone->text(), QStringLiteral("0999"));
        // Checked non-empty so that a catalogue that failed to load cannot make two empty strings
        // compare equal.
        const QString noFile = StrTranslate(QStringLiteral("StrNoFile"), QString());
        QVERIFY(!noFile.isEmpty());
        QCOMPARE(FPage->cxLabelReportHistoricFilename->text(), noFile);
        QCOMPARE(FPage->cxLabelReportTestFilename->text(), noFile);
        // With no report yet, there is nothing to open and no progress to show.
        QVERIFY(!FPage->ImageButtonDownloadReport->isEnabled());
        QVERIFY(FPage->pbReport->isHidden());

        // A file saved later shows its date on the page.
        writeReportFiles();
        igKelmorReport->SetHistoricFilename(kHistory);
        // existRecentTestFile must pick kTest, the only test file written.
        igKelmorReport->SetTestFilename(existRecentTestFile());
        QCOMPARE(igKelmorReport->TestFilename, kTest);
        QVERIFY(FPage->cxLabelReportHistoricFilename->text() != noFile);
        const QString label = FPage->cxLabelReportHistoricFilename->text();
        // The file was just written, so its date is today: in 2026 the label must contain "26".
        QVERIFY(label.contains(QString::number(QDate::currentDate().year() % 100)));
        // Date and time as the workstation writes them, without the time zone.
        QVERIFY2(!label.contains(QDateTime::currentDateTime().timeZoneAbbreviation()), qPrintable(label));

        // The workstation here speaks no window language (C locale): the date follows the window's language.
        const QDate day = QFileInfo(GetDataAppDataDirectory() + kHistory).lastModified().date();
        // Each entry pairs the language index given to setLanguage with the locale whose short
        // date the label must start with.
        const struct
        {
            int index;
            QLocale locale;
        } languages[] = {{2, QLocale(QLocale::German, QLocale::Germany)},
                         {3, QLocale(QLocale::Spanish, QLocale::Spain)}, // "H:mm:ss (t)": nothing of "(t)" stays
                         {0, QLocale(QLocale::French, QLocale::France)}};
        // The whole label must be one token without spaces, a space and a time: "15/12/2026
        // 9:05:07" matches, while a trailing zone or "(t)" does not.
        static const QRegularExpression dateAndTime(QStringLiteral(R"(^\S+ \d{1,2}:\d\d:\d\d$)"));
        // Puts French back even when a QVERIFY leaves the loop early, so later tests still compare
        // French messages.
        const auto french = qScopeGuard([] { KelmorSettings->setLanguage(0); });
        for (const auto& language : languages) {
            KelmorSettings->setLanguage(language.index);
            // Setting the same name again is what rewrites the label in the new language.
            igKelmorReport->SetHistoricFilename(kHistory);
            const QString text = FPage->cxLabelReportHistoricFilename->text();
            // The expected date is the file's own modification day in that locale's short form,
            // followed by one space.
            QVERIFY2(text.startsWith(language.locale.toString(day, QLocale::ShortFormat) + u' '), qPrintable(text));
            QVERIFY2(dateAndTime.match(text).hasMatch(), qPrintable(text));
        }
    }

    // Every failure shows the text chosen from ErrorDescription and is queued.
    void failuresAreShownAndQueued_data()
    {
        // emptyField names a line edit to blank, removedFile a report file to delete after the
        // names are set, and key the catalogue entry of the one expected warning.
        QTest::addColumn<QString>("emptyField");
        QTest::addColumn<QString>("removedFile");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QByteArray>("switches");
        QTest::addColumn<QString>("key");
        QTest::newRow("no history") << QString() << kHistory << true << QByteArray("{}")
                                    << QStringLiteral("StrNoHistoricFile");
        QTest::newRow("no test") << QString() << kTest << true << QByteArray("{}") << QStringLiteral("StrNoTestFile");
        QTest::newRow("place") << QStringLiteral("cxTextEditName") << QString() << true << QByteArray("{}")
                               << QStringLiteral("StrErrPlace");
        QTest::newRow("address") << QStringLiteral("cxTextEditAdress") << QString() << true << QByteArray("{}")
                                 << QStringLiteral("StrErrAddress");
        QTest::newRow("offline") << QString() << QString() << false << QByteArray("{}")
                                 << QStringLiteral("StrNoConnection");
        // Both server rows expect the same key: a refused upload and a fault text from the stub
        // end in the same warning.
        QTest::newRow("history refused") << QString() << QString() << true << QByteArray("{\"refuseUploads\":true}")
                                         << QStringLiteral("StrHistoricNotSent");
        QTest::newRow("server fault") << QString() << QString() << true
                                      << QByteArray("{\"fault\":\"Service indisponible\"}")
                                      << QStringLiteral("StrHistoricNotSent");
    }

    void failuresAreShownAndQueued()
    {
        QFETCH(QString, emptyField);
        QFETCH(QString, removedFile);
        QFETCH(bool, online);
        QFETCH(QByteArray, switches);
        QFETCH(QString, key);

        // Emptying the wait directory makes the later count of one belong to this row alone.
        QDir(GetDataWaitAppDataDirectory()).removeRecursively();
        writeReportFiles();
        // Names are set before a file is removed, so in the missing-file rows the page holds a
        // name whose file is gone.
        igKelmorReport->SetHistoricFilename(kHistory);
        igKelmorReport->SetTestFilename(kTest);
        if (!removedFile.isEmpty())
            QVERIFY(QFile::remove(GetDataAppDataDirectory() + removedFile));
        fillFields();
        if (!emptyField.isEmpty())
            FPage->findChild<QLineEdit*>(emptyField)->setText(QStringLiteral("   "));
        setNetworkStateOverride(online);
        FStub.setSwitches(switches);

        QSignalSpy queued(FPage.get(), &TReportPage::reportQueued);
        // Every row fails, and the warning list must be exactly one entry, so a second warning
        // also fails the row.
        QVERIFY(!FPage->ImageButtonGenerateClick());
        QCOMPARE(FWarnings, QStringList{StrTranslate(key, QString())});
        QVERIFY(!FWarnings.first().isEmpty());
        // Each failure kind, invalid place and missing files included, is still queued exactly
        // once.
        QCOMPARE(queued.count(), 1);
        QVERIFY(FPage->pbReport->isHidden());
        QVERIFY(!FPage->ImageButtonDownloadReport->isEnabled());

        const QStringList files = queuedFiles();
        QCOMPARE(files.size(), 1);
        // LastQueuedFile is the full path of that single file.
        QCOMPARE(GetDataWaitAppDataDirectory() + files.first(), FPage->LastQueuedFile());
        const QList<QByteArray> lines = readText(FPage->LastQueuedFile()).split('\n');
        // Splitting sixteen CR LF lines on '\n' gives seventeen parts, the last empty; each kept
        // line still ends in '\r'.
        QCOMPARE(lines.size(), 17); // sixteen CR LF lines
        QCOMPARE(lines.at(0), QByteArray("KLM6\r"));
        QCOMPARE(lines.at(14), QByteArray("42\r"));
        QCOMPARE(lines.at(15), QByteArray("demo\r"));
        if (emptyField.isEmpty())
            QCOMPARE(lines.at(8), QByteArray("Clinique du Parc\r"));
    }

    // A telephone or e-mail the customer cannot be reached at is refused before
    // anything is sent or queued; the field gets the focus.
    void contactCheckedBeforeQueueing_data()
    {
        // field is the line edit expected to get the focus; warning is the full text expected,
        // quoting the bad value.
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("warning");
        QTest::newRow("phone blanks") << "   "
                                      << "soin@example.invalid"
                                      << "cxTextEditPhone" << StrTranslate(QStringLiteral("StrNoPhone"), QString());
        // Letters make this number invalid; "0999" below fails with only four digits, under the
        // six required.
        QTest::newRow("phone letters") << "04 72 ab 00"
                                       << "soin@example.invalid"
                                       << "cxTextEditPhone"
                                       << QStringLiteral("Le numéro de téléphone « 04 72 ab 00 » n'est pas valide : "
                                                         "au moins 6 chiffres ; seuls les espaces et + . - ( ) sont "
                                                         "admis en plus.");
        QTest::newRow("phone too short") << "0999"
                                         << "soin@example.invalid"
                                         << "cxTextEditPhone"
                                         << QStringLiteral("Le numéro de téléphone « 0999 » n'est pas valide : au "
                                                           "moins 6 chiffres ; seuls les espaces et + . - ( ) sont "
                                                           "admis en plus.");
        // This phone has twelve digits plus +, parentheses, dots and dashes, so it passes and the
        // mail check is reached.
        QTest::newRow("mail empty") << "+33 (0)4 72.00-00-00"
                                    << ""
                                    << "cxTextEditMail" << StrTranslate(QStringLiteral("StrnoMail"), QString());
        QTest::newRow("not an e-mail") << "0102030405"
                                       << "not-an-email"
                                       << "cxTextEditMail"
                                       << QStringLiteral("L'adresse e-mail « not-an-email » n'est pas valide (forme "
                                                         "attendue : nom@domaine.fr).");
        // A mail without a dot in the domain and one with two @ are refused like one without @.
        QTest::newRow("no domain") << "0102030405"
                                   << "soin@example"
                                   << "cxTextEditMail"
                                   << QStringLiteral("L'adresse e-mail « soin@example » n'est pas valide (forme "
                                                     "attendue : nom@domaine.fr).");
        QTest::newRow("two @") << "0102030405"
                               << "a@b@example.fr"
                               << "cxTextEditMail"
                               << QStringLiteral("L'adresse e-mail « a@b@example.fr » n'est pas valide (forme "
                                                 "attendue : nom@domaine.fr).");
    }

    void contactCheckedBeforeQueueing()
    {
        QFETCH(QString, phone);
        QFETCH(QString, mail);
        QFETCH(QString, field);
        QFETCH(QString, warning);
        QDir(GetDataWaitAppDataDirectory()).removeRecursively();
        writeReportFiles();
        igKelmorReport->SetHistoricFilename(kHistory);
        igKelmorReport->SetTestFilename(kTest);
        fillFields();
        FPage->cxTextEditPhone->setText(phone);
        FPage->cxTextEditMail->setText(mail);
        // Offline: the old code queued the request at once.
        setNetworkStateOverride(false);
        QSignalSpy queued(FPage.get(), &TReportPage::reportQueued);
        QVERIFY(!FPage->ImageButtonGenerateClick());
        QCOMPARE(FWarnings, QStringList{warning});
        QCOMPARE(queued.count(), 0);
        QVERIFY(queuedFiles().isEmpty());
        // The field at fault gets the focus so the technician can correct it directly.
        QCOMPARE(FPage->focusWidget(), FPage->findChild<QWidget*>(field));
        // The static check reports no problem for a valid pair, a dotted and dashed mail included.
        QVERIFY(!TReportPage::ContactProblem(QStringLiteral("0102030405"), QStringLiteral("a.b-c@mail.example.fr"),
                                             nullptr));
    }

    // Queued offline: the page says so and that the background sending instance
    // sends it; "open the report" never opens an earlier report.
    void queuedRequestSaysWhoSendsIt()
    {
        QDir(GetDataWaitAppDataDirectory()).removeRecursively();
        writeReportFiles();
        igKelmorReport->SetHistoricFilename(kHistory);
        igKelmorReport->SetTestFilename(kTest);
        fillFields();
        // An earlier report of this session.
        igKelmorReport->ReportDownloadUrl = FStub.base() + QStringLiteral("/reports/earlier");
        FPage->ImageButtonDownloadReport->setEnabled(true);
        setNetworkStateOverride(false);
        QSignalSpy queued(FPage.get(), &TReportPage::reportQueued);
        QVERIFY(!FPage->ImageButtonGenerateClick());
        QCOMPARE(queued.count(), 1);
        // Queueing disables opening, and the click answers false without opening anything, so the
        // earlier report is never offered for this request.
        QVERIFY(!FPage->ImageButtonDownloadReport->isEnabled());
        QVERIFY(!FPage->ImageButtonDownloadReportClick());
        QVERIFY(FOpened.isEmpty());
        const QString text = FPage->lblReportResult->text();
        QVERIFY(!FPage->lblReportResult->isHidden());
        QVERIFY2(text.contains(QStringLiteral("L'instance d'envoi de Brevion Connect, qui tourne en arrière-plan, "
                                              "l'enverra")),
                 qPrintable(text));
        // The queued path is quoted with native separators, so it is compared the same way.
        QVERIFY(text.contains(QDir::toNativeSeparators(FPage->LastQueuedFile())));
    }

    // A back office that does not answer: after two seconds the page says what
    // it waits for and since when, and its stop button (or Escape) ends the
    // request at once; nothing is queued and the request can be made again.
    void slowRequestCanBeStopped_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("stop button") << false;
        QTest::newRow("escape") << true;
    }

    void slowRequestCanBeStopped()
    {
        QFETCH(bool, escape);
        QDir(GetDataWaitAppDataDirectory()).removeRecursively();
        writeReportFiles();
        igKelmorReport->SetHistoricFilename(kHistory);
        igKelmorReport->SetTestFilename(kTest);
        fillFields();
        // The stub answers only after six seconds, beyond both the two-second wait notice and the
        // watcher's five-second limit.
        FStub.setSwitches("{\"slowMs\":6000}");
        // Watched while the request runs: the moment the wait is shown (never
        // before two seconds), then the technician stops it. A busy machine may
        // show it late; the back office answers only after six seconds.
        QString waiting;
        bool stopShown = false;
        qint64 shownAfterMs = -1;
        QElapsedTimer since;
        QTimer watch;
        // Polls every 20 ms; it can only fire because ImageButtonGenerateClick keeps processing
        // events while it waits, which the checks after it rely on.
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, FPage.get(), [&] {
            // Keeps waiting while the stop button is hidden, but acts anyway after 5000 ms so the
            // test ends before the answer; e.g. a button shown at 2040 ms gives shownAfterMs 2040.
            if (FPage->btnReportStop->isHidden() && since.elapsed() < 5000)
                return;
            // Stopped first so the stop is requested only once.
            watch.stop();
            shownAfterMs = since.elapsed();
            waiting = FPage->lblReportWait->isHidden() ? QString() : FPage->lblReportWait->text();
            stopShown = !FPage->btnReportStop->isHidden();
            if (escape)
                QTest::keyClick(FPage->cxTextEditName, Qt::Key_Escape);
            else
                FPage->btnReportStop->click();
        });
        QSignalSpy queued(FPage.get(), &TReportPage::reportQueued);
        since.start();
        watch.start();
        QVERIFY(!FPage->ImageButtonGenerateClick());
        QVERIFY(stopShown);
        // The wait must not be shown before two seconds.
        QVERIFY2(shownAfterMs >= 2000, qPrintable(QString::number(shownAfterMs)));
        QVERIFY2(QRegularExpression(QStringLiteral("^Demande du rapport au serveur — depuis \\d+ s$"))
                     .match(waiting)
                     .hasMatch(),
                 qPrintable(waiting));
        QCOMPARE(queued.count(), 0);
        QVERIFY(queuedFiles().isEmpty());
        QVERIFY(FWarnings.isEmpty());
        QCOMPARE(FPage->lblReportResult->text(),
                 QStringLiteral("Demande du rapport arrêtée : rien n'est mis en attente, vous pouvez la refaire."));
        QVERIFY(FPage->btnReportStop->isHidden());
        QVERIFY(!FPage->ImageButtonDownloadReport->isEnabled());
        // After a stop, the cancel state is cleared, so the next request is not cancelled at once.
        QVERIFY(!THttpTransport::cancelled());
        FStub.setSwitches("{}");
    }

    // A produced report: progress 0..9 shown then hidden, the download enabled,
    // the statistic recorded, nothing queued; then the address is opened.
    void reportProducedAndOpened()
    {
        QDir(GetDataWaitAppDataDirectory()).removeRecursively();
        // Removing the statistics file leaves only the lines this test produces.
        QFile::remove(StatFileName());
        writeReportFiles();
        igKelmorReport->SetHistoricFilename(kHistory);
        igKelmorReport->SetTestFilename(kTest);
        fillFields();

        QList<int> positions;
        bool shownWhileRunning = false;
        // Chains the page's own progress handler so the bar still updates, then samples the bar
        // after it ran.
        auto pageProgress = igKelmorReport->OnProgress;
        igKelmorReport->OnProgress = [&](bool visible, int position, int maximum) {
            pageProgress(visible, position, maximum);
            if (visible) {
                positions << FPage->pbReport->value();
                shownWhileRunning = shownWhileRunning || FPage->pbReport->isVisible();
                // Progress always runs over nine steps.
                QCOMPARE(FPage->pbReport->maximum(), 9);
            }
        };
        QVERIFY2(FPage->ImageButtonGenerateClick(), qPrintable(FWarnings.join(u'\n')));
        // Restored at once: the lambda refers to this test's locals, which end with it.
        igKelmorReport->OnProgress = pageProgress;

        // Not every step is reported; these are the exact values shown while visible.
        QCOMPARE(positions, (QList<int>{0, 1, 3, 4, 6, 7, 9}));
        QVERIFY(shownWhileRunning);
        QVERIFY(FPage->pbReport->isHidden());
        QVERIFY(FWarnings.isEmpty());
        QVERIFY(queuedFiles().isEmpty());
        QVERIFY(FPage->ImageButtonDownloadReport->isEnabled());
        const QString url = igKelmorReport->ReportDownloadUrl;
        QVERIFY2(url.startsWith(FStub.base() + QStringLiteral("/reports/")), qPrintable(url));
        // The technician is told, with where the report is.
        QVERIFY(!FPage->lblReportResult->isHidden());
        QVERIFY2(FPage->lblReportResult->text().startsWith(QStringLiteral("Rapport créé.")),
                 qPrintable(FPage->lblReportResult->text()));
        QVERIFY(FPage->lblReportResult->text().contains(url));
        // Fetches the produced report from the stub by the path of its address.
        const QString page = QString::fromUtf8(FStub.get(QUrl(url).path()));
        QVERIFY(page.contains(QStringLiteral("Clinique du Parc")));
        QVERIFY(page.contains(QStringLiteral(">Lyon<"))); // no postcode: the city alone
        // The statistics line starts with the technician id from the settings.
        QVERIFY2(readText(StatFileName()).contains("42;REPORT GENERATION;"), readText(StatFileName()).constData());
        // The customer became the last customer.
        QCOMPARE(KelmorSettings->ReadString(QStringLiteral("LAST_CLIENT"), QStringLiteral("NAME"), QString()),
                 QStringLiteral("Clinique du Parc"));

        // Opening now succeeds because a report was received, and it is counted as a download.
        QVERIFY(FPage->ImageButtonDownloadReportClick());
        QCOMPARE(FOpened, QList<QUrl>{QUrl(url)});
        QVERIFY(readText(StatFileName()).contains("42;REPORT DOWNLOAD;"));
    }

    // The refresh buttons mark the next history / test for the report, disable
    // the open button and ask the window to lead there.
    void refreshButtons()
    {
        FPage->ImageButtonDownloadReport->setEnabled(true);
        QSignalSpy history(FPage.get(), &TReportPage::historicRefreshRequested);
        QSignalSpy test(FPage.get(), &TReportPage::testRefreshRequested);
        // Both flags start false so each click's effect is seen on its own.
        igKelmorReport->HistoricFromReport = igKelmorReport->TestFromReport = false;
        emit FPage->ImgBtnHistoricRefresh->clicked();
        QCOMPARE(history.count(), 1);
        QVERIFY(igKelmorReport->HistoricFromReport);
        QVERIFY(!igKelmorReport->TestFromReport);
        // A refresh disables opening until a new report is produced.
        QVERIFY(!FPage->ImageButtonDownloadReport->isEnabled());
        emit FPage->ImgBtnTestRefresh->clicked();
        QCOMPARE(test.count(), 1);
        QVERIFY(igKelmorReport->TestFromReport);

        // Without a received report, opening does nothing.
        igKelmorReport->ReportDownloadUrl.clear();
        // With no download address, opening answers false and opens nothing.
        QVERIFY(!FPage->ImageButtonDownloadReportClick());
        QVERIFY(FOpened.isEmpty());
    }

    // In the main window: the report page is tsReport, reached by its section
    // button; the history refresh leads to the history section.
    void inTheMainWindow()
    {
        // Set before the window is built so its buttons and placeholders load the French texts
        // checked below.
        TfBase::setLanguageRoot(TestSupport::sourcePath(QStringLiteral("lang")) + u'/');
        TMainWindow w;
        // The page registered in the window is the same object as its report page.
        QCOMPARE(w.Page(TMainWindow::TPage::Report), static_cast<QWidget*>(w.ReportPage()));
        QCOMPARE(child<QStackedWidget>(w, "stkPages")->indexOf(w.Page(TMainWindow::TPage::Report)) >= 0, true);
        QCOMPARE(child<QPushButton>(w, "btnReport")->text(), QStringLiteral("&RAPPORT"));
        QCOMPARE(w.ReportPage()->cxTextEditName->placeholderText(), QStringLiteral("Lieu"));

        w.ReportButtonClick();
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::Report));
        QVERIFY(child<QPushButton>(w, "btnReport")->isChecked());
        QVERIFY(!child<QPushButton>(w, "btnMonitoring")->isChecked() &&
                !child<QPushButton>(w, "btnHistoric")->isChecked());

        // In the window the references come from its own labels, not from the test's OnReferences.
        const TReportReferences refs = w.ReportPage()->OnReferences();
        QCOMPARE(refs.KelmorRef, w.findChild<QLabel*>(QStringLiteral("lblKelmorRef"))->text());
        QCOMPARE(refs.MastressSN, w.findChild<QLabel*>(QStringLiteral("lblMastressSN"))->text());

        // EnsureReport returns the report itself, so the flag can be reset through it before the
        // click.
        w.ReportPage()->EnsureReport().HistoricFromReport = false;
        w.ReportPage()->ImgBtnHistoricRefreshClick();
        QVERIFY(igKelmorReport->HistoricFromReport);
        QCOMPARE(w.ShownPage(), w.Page(TMainWindow::TPage::History));
        QVERIFY(!child<QPushButton>(w, "btnReport")->isChecked());
        QVERIFY(child<QPushButton>(w, "btnHistoric")->isChecked());
        // igKelmorReport outlives the window, so the flag is reset for any later use.
        igKelmorReport->HistoricFromReport = false;
    }
};

QTEST_MAIN(TestReportPage)
#include "tst_reportpage.moc"
