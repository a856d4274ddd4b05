/*
 * Builds the intervention report request and sends it to the back office, or turns it into a
 * queued file. The single report object holds the pump and mattress references, the customer and
 * the two attached files. GenerateReport runs the steps in a fixed order: data checks, network,
 * saving the customer, history upload, test upload, then the report request. Each step stops the
 * chain on failure and leaves a key in ErrorDescription. QueuedLines, SaveToFile and ReadFromFile
 * share one sixteen-line layout, which the sending pass replays through the same object.
 */
#include "KelmorReport.h"

#include "BackOfficeConfig.h"
#include "DateTimeText.h"
#include "FileIo.h"
#include "KelmorStat.h"
#include "Log.h"
#include "MiscCatalog.h"
#include "Paths.h"
#include "Settings.h"
#include "TextCodec.h"
#include "kelmorWS.h"

#if __has_include("KelmorHistory.h") && __has_include("KelmorTestFileStructure.h")
#include "KelmorHistory.h"
#include "KelmorTestFileStructure.h"
// Defined only when both loader headers exist; without it CheckHistoryFile and CheckTestFile
// accept any file.
#define BREVION_HAVE_FILE_LOADERS 1
#endif

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

TKelmorReport* igKelmorReport = nullptr;
bool TKelmorReport::BackgroundInstance = false;

namespace {

// Section of the settings store that LoadLastClient reads and SaveLastClient writes, under the
// same seven keys.
const QString kLastClient = QStringLiteral("LAST_CLIENT");

// CreateKelmorSettings is called on every use so that KelmorSettings exists even when no other
// code created it first.
TKelmorSettings& settings()
{
    CreateKelmorSettings();
    return *KelmorSettings;
}

QString tr(const char* key, const char* text)
{
    return StrTranslate(QString::fromLatin1(key), QString::fromUtf8(text));
}

// Keeps the matching file with the latest modification time. The strict comparison means a file
// with the same time as the current best does not replace it, so the first one listed wins a tie.
// Answers the file name only, or empty when nothing matches.
QString newest(const QString& prefix, const QString& extension)
{
    QDir dir(GetDataAppDataDirectory());
    QString best;
    QDateTime bestTime;
    const QFileInfoList entries = dir.entryInfoList({prefix + u'*' + extension}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo& info : entries) {
        const QDateTime t = info.lastModified();
        if (best.isEmpty() || t > bestTime) {
            best = info.fileName();
            bestTime = t;
        }
    }
    return best;
}

// The name is reduced to its bare part and looked up in the data folder, so a path pointing
// elsewhere still dates the data-folder copy.
QString dateLabel(const QString& fileName)
{
    if (fileName.isEmpty())
        return tr("StrNoFile", "Aucun fichier");
    const QFileInfo info(GetDataAppDataDirectory() + BareFileName(fileName));
    const QDateTime t = info.lastModified();
    // The workstation's date and long time, without the time zone Qt appends to it.
    return ShortDateLongTime(t, QLocale::system());
}

// Reads the whole file, decodes it from the ANSI code page and splits it into lines. Read failures
// propagate to the caller.
QStringList readLines(const QString& path)
{
    return TextCodec::splitLines(TextCodec::fromAnsi(ReadWholeFile(path)));
}

// "\r\n" is replaced first so that a Windows line break becomes one blank, not two. For example
// "a\r\nb\nc" gives "a b c".
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

QString BareFileName(const QString& name)
{
    // lastIndexOf answers -1 when a separator is absent, so cut is negative only when neither kind
    // appears. For example "C:\data\H.csv" cuts at the last backslash and gives "H.csv".
    const qsizetype cut = qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    QString bare = cut < 0 ? name : name.mid(cut + 1);
    // "C:name" names a file of a drive's current folder: keep only the name.
    if (const qsizetype colon = bare.lastIndexOf(u':'); colon >= 0)
        bare = bare.mid(colon + 1);
    // "." or ".." appended to the data folder would name the folder or its parent, so they give
    // empty, which callers treat as no file.
    if (bare == QLatin1String(".") || bare == QLatin1String(".."))
        return QString();
    return bare;
}

bool CheckHistoryFile(const QString& fileName, QString* reason)
{
#ifdef BREVION_HAVE_FILE_LOADERS
    try {
        THistoryList list;
        THistoryHeader header;
        QList<int> bad;
        // The loader reports each unreadable line through the callback. Only the first one goes
        // into the reason, shown 1-based: index 0 reads "ligne 1".
        LoadHistory(fileName, list, header, [&](int line) { bad << line; });
        if (!bad.isEmpty()) {
            *reason =
                QStringLiteral("%1 n'est pas un historique : ligne %2 illisible").arg(fileName).arg(bad.first() + 1);
            return false;
        }
        return true;
    } catch (const TFileError& e) {
        *reason = QStringLiteral("%1 n'est pas un historique : %2").arg(fileName, e.message());
        return false;
    }
#else
    Q_UNUSED(fileName);
    Q_UNUSED(reason);
    return true;
#endif
}

bool CheckTestFile(const QString& fileName, QString* reason)
{
#ifdef BREVION_HAVE_FILE_LOADERS
    QStringList lines;
    try {
        lines = readLines(fileName);
    } catch (const TFileError& e) {
        *reason = e.message();
        return false;
    }
    // Trailing empty lines, such as one left by a final line break, are dropped before the count.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QStringList& names = TKelmorTestFileStructure::fieldNames();
    // The first line must equal the field names exactly and in order. The second line is checked
    // only for its number of values.
    if (lines.size() != 2 || lines[0].split(u';') != names)
        *reason = QStringLiteral("%1 n'est pas un fichier de test : deux lignes attendues, les %2 noms de champ puis "
                                 "leurs valeurs")
                      .arg(fileName)
                      .arg(names.size());
    else if (lines[1].split(u';').size() != names.size())
        *reason = QStringLiteral("%1 n'est pas un fichier de test : %2 valeurs au lieu de %3")
                      .arg(fileName)
                      .arg(lines[1].split(u';').size())
                      .arg(names.size());
    else
        return true;
    return false;
#else
    Q_UNUSED(fileName);
    Q_UNUSED(reason);
    return true;
#endif
}

QString existRecentHistoricFile()
{
    // The default device name is part of the prefix, so only that device's files are candidates.
    return newest(QStringLiteral("History-") + settings().getDefaultName() + u'-', QStringLiteral(".csv"));
}

QString existRecentTestFile()
{
    return newest(QStringLiteral("Test-") + settings().getDefaultName() + u'-', QStringLiteral(".csv"));
}

void KelmorReportInitialization()
{
    // Creates the object once; later calls keep the existing one and its state.
    if (!igKelmorReport)
        igKelmorReport = new TKelmorReport();
}

TKelmorReport::TKelmorReport()
{
    // No callback is assigned yet at construction, so these setters only store the names.
    SetTestFilename(existRecentTestFile());
    TestFromReport = false;
    TestId = -1;
    SetHistoricFilename(existRecentHistoricFile());
    HistoricFromReport = false;
    HistoricId = -1;
    InfosClient = recInfosClient();
    LoadLastClient();
}

void TKelmorReport::SetHistoricFilename(const QString& sValue)
{
    HistoricFilename = sValue;
    if (OnHistoricLabel)
        OnHistoricLabel(dateLabel(sValue));
}

void TKelmorReport::SetTestFilename(const QString& sValue)
{
    TestFilename = sValue;
    if (OnTestLabel)
        OnTestLabel(dateLabel(sValue));
}

bool TKelmorReport::ReportDataIsCorrectlyFilled()
{
    // Both names go through BareFileName into the data folder, so an empty, "." or missing name
    // fails the first two checks. The first failing check sets the message.
    const QString data = GetDataAppDataDirectory();
    auto fileThere = [&](const QString& name) {
        const QString bare = BareFileName(name);
        return !bare.isEmpty() && QFileInfo(data + bare).isFile();
    };
    if (!fileThere(HistoricFilename))
        ErrorDescription = tr("StrNoHistoricFile", "Aucun historique à joindre au rapport.");
    else if (!fileThere(TestFilename))
        ErrorDescription = tr("StrNoTestFile", "Aucun test à joindre au rapport.");
    else if (InfosClient.Name.trimmed().isEmpty())
        ErrorDescription = tr("StrErrPlace", "Le lieu doit être renseigné.");
    else if (InfosClient.Address2.trimmed().isEmpty())
        ErrorDescription = tr("StrErrAddress", "L'adresse doit être renseignée.");
    else if (InfosClient.Phone.trimmed().isEmpty())
        ErrorDescription = tr("StrNoPhone", "Le téléphone doit être renseigné.");
    else if (InfosClient.Mail.trimmed().isEmpty())
        ErrorDescription = tr("StrnoMail", "Le mail doit être renseigné.");
    else
        return true;
    return false;
}

bool TKelmorReport::WSSetHistoric()
{
    try {
        const QString file = GetDataAppDataDirectory() + BareFileName(HistoricFilename);
        const QDateTime modified = QFileInfo(file).lastModified();
        const QStringList lines = readLines(file);
        bool ok = false;
        // UserId must parse as a decimal after trimming: "42 " gives 42, while "abc" throws
        // Argument. That is caught below and leaves HistoricId at -1.
        const qint32 id = UserId.trimmed().toInt(&ok);
        if (!ok)
            throw Soap::TSoapError(Soap::TSoapError::Argument, QStringLiteral("identifiant \"%1\"").arg(UserId));
        HistoricId = WS_SetHistoric(lines, id, KelmorSN, modified);
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("Envoi de l'historique impossible : %1").arg(QString::fromUtf8(e.what())));
        HistoricId = -1;
    }
    // An id of zero or less from the service counts as a failure, just like a caught exception.
    return HistoricId > 0;
}

bool TKelmorReport::WSSetTest()
{
    try {
        const QString file = GetDataAppDataDirectory() + BareFileName(TestFilename);
        const QDateTime modified = QFileInfo(file).lastModified();
        TestId = WS_SetTest(readLines(file), KelmorSN, UserId, modified);
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("Envoi du test impossible : %1").arg(QString::fromUtf8(e.what())));
        TestId = -1;
    }
    return TestId > 0;
}

bool TKelmorReport::WSSetReport()
{
    TKelmorSettings& store = settings();
    TWS_GetReportRequest request;
    // The header carries the id of the store's last technician, not UserId.
    request.Header = MakeHeader(store.getTechnicianId(store.getLastTechnician()), QString());
    request.Client.Nom = InfosClient.Name;
    request.Client.Adress1 = InfosClient.Address2;
    // Postcode and city are joined by a blank and trimmed, so an empty postcode leaves just the
    // city: "75001" and "Paris" give "75001 Paris".
    request.Client.Adress2 = (InfosClient.CP + u' ' + InfosClient.City).trimmed();
    request.Client.Tel = InfosClient.Phone;
    request.Client.Mail = InfosClient.Mail;
    request.Reference.NameCompressor = KelmorRef;
    request.Reference.SerialNumberCompressor = KelmorSN;
    request.Reference.NameMattress = MastressRef;
    request.Reference.SerialNumberMattress = MastressSN;
    request.HistoricId = HistoricId;
    request.TestId = TestId;
    try {
        // The address reaches the log, the terminal and the browser: one bounded line.
        ReportDownloadUrl = Soap::BoundedText(GetServiceWebPort(false, URLWS)->WS_GetReport(request).DownloadURL, 2000);
    } catch (const Soap::TSoapError& e) {
        WriteLog(QStringLiteral("Demande de rapport impossible : %1").arg(e.message()));
        return false;
    }
    // An empty address fails with ErrorDescription left empty, which ErrorMessage reads as the
    // report not received.
    return !ReportDownloadUrl.isEmpty();
}

void TKelmorReport::progress(bool visible, int position)
{
    // The maximum is fixed at 9, the last position GenerateReport reports.
    if (OnProgress)
        OnProgress(visible, position, 9);
}

bool TKelmorReport::GenerateReport()
{
    // Cleared first so that an early false return leaves no twins from an earlier run.
    RemovedTwins.clear();
    if (!ReportDataIsCorrectlyFilled())
        return false;
    // The network is checked only after the data checks, so missing data is reported before being
    // offline.
    if (!isConnectToNetwork()) {
        ErrorDescription = QStringLiteral("Internet");
        return false;
    }
    // The customer is saved before any upload, so it is kept even if the uploads fail. The
    // background instance replays queued customers and must not overwrite the technician's last
    // one.
    if (!BackgroundInstance)
        SaveLastClient();
    // Cleared once the checks have passed, so a failure of the report step alone leaves it empty.
    ErrorDescription.clear();
    // The guard's destructor hides the bar on every return below, whether it succeeds or fails.
    struct THide
    {
        TKelmorReport* report;
        ~THide() { report->progress(false, 0); }
    } hide{this};
    // Positions advance around each call: 1 before the history, 3 and 4 around the test, 7 before
    // the report, and 9 after it.
    progress(true, 0);
    progress(true, 1);
    if (!WSSetHistoric()) {
        ErrorDescription = QStringLiteral("SetHistoricError");
        return false;
    }
    progress(true, 3);
    progress(true, 4);
    if (!WSSetTest()) {
        ErrorDescription = QStringLiteral("SetTestError");
        return false;
    }
    progress(true, 6);
    progress(true, 7);
    if (!WSSetReport())
        return false;
    progress(true, 9);
    // The same request queued earlier (offline) must not be produced again.
    RemovedTwins = RemoveQueuedTwins(QueuedLines());
    // The download control is only ever enabled here, never disabled.
    if (OnDownloadEnabled && !ReportDownloadUrl.isEmpty())
        OnDownloadEnabled(true);
    return true;
}

void TKelmorReport::LoadLastClient()
{
    TKelmorSettings& store = settings();
    recInfosClient& c = InfosClient;
    // Each key falls back to the value already in memory, so a missing key changes nothing.
    c.Name = store.ReadString(kLastClient, QStringLiteral("NAME"), c.Name);
    c.Address2 = store.ReadString(kLastClient, QStringLiteral("ADDRESS"), c.Address2);
    c.CP = store.ReadString(kLastClient, QStringLiteral("CP"), c.CP);
    c.City = store.ReadString(kLastClient, QStringLiteral("CITY"), c.City);
    c.Country = store.ReadString(kLastClient, QStringLiteral("COUNTRY"), c.Country);
    c.Mail = store.ReadString(kLastClient, QStringLiteral("MAIL"), c.Mail);
    c.Phone = store.ReadString(kLastClient, QStringLiteral("PHONE"), c.Phone);
    if (OnCustomerFields)
        OnCustomerFields(c);
}

void TKelmorReport::SaveLastClient()
{
    TKelmorSettings& store = settings();
    const recInfosClient& c = InfosClient;
    store.WriteString(kLastClient, QStringLiteral("NAME"), c.Name);
    store.WriteString(kLastClient, QStringLiteral("MAIL"), c.Mail);
    store.WriteString(kLastClient, QStringLiteral("PHONE"), c.Phone);
    store.WriteString(kLastClient, QStringLiteral("ADDRESS"), c.Address2);
    store.WriteString(kLastClient, QStringLiteral("CP"), c.CP);
    store.WriteString(kLastClient, QStringLiteral("CITY"), c.City);
    store.WriteString(kLastClient, QStringLiteral("COUNTRY"), c.Country);
}

QStringList TKelmorReport::QueuedLines() const
{
    // The order is the file format. ReadFromFile reads the same indices, and queuedFiles in
    // KelmorStat.cpp takes indices 4 and 6. Ids are written in decimal, -1 when not yet uploaded.
    QStringList lines = {oneLine(KelmorRef),
                         oneLine(KelmorSN),
                         oneLine(MastressRef),
                         oneLine(MastressSN),
                         BareFileName(TestFilename),
                         QString::number(TestId),
                         BareFileName(HistoricFilename),
                         QString::number(HistoricId),
                         oneLine(InfosClient.Name),
                         oneLine(InfosClient.Address2),
                         oneLine(InfosClient.CP),
                         oneLine(InfosClient.City),
                         oneLine(InfosClient.Mail),
                         oneLine(InfosClient.Phone),
                         oneLine(UserId),
                         oneLine(UserName)};
    // The round trip through the ANSI code page makes each line what reading the file back would
    // give.
    for (QString& line : lines)
        line = TextCodec::fromAnsi(TextCodec::toAnsi(line));
    return lines;
}

void TKelmorReport::SaveToFile(const QString& sFile) const
{
    WriteWholeFile(sFile, TextCodec::ansiLines(QueuedLines()));
}

bool TKelmorReport::ReadFromFile(const QString& sFile)
{
    QStringList l;
    try {
        l = readLines(sFile);
    } catch (const TFileError& e) {
        WriteLog(e.message());
        return false;
    }
    // Nothing is assigned before this check, so a short file leaves the object unchanged; lines
    // beyond sixteen are ignored.
    if (l.size() < 16) {
        WriteLog(QStringLiteral("Rapport en attente incomplet : %1").arg(sFile));
        return false;
    }
    KelmorRef = l[0];
    KelmorSN = l[1];
    MastressRef = l[2];
    MastressSN = l[3];
    // Reduced to bare names so that a queued file cannot point outside the data folder.
    TestFilename = BareFileName(l[4]);
    // toInt gives 0 for text that does not parse, which is treated as not uploaded.
    TestId = l[5].trimmed().toInt();
    HistoricFilename = BareFileName(l[6]);
    HistoricId = l[7].trimmed().toInt();
    InfosClient.Name = l[8];
    InfosClient.Address2 = l[9];
    InfosClient.CP = l[10];
    InfosClient.City = l[11];
    InfosClient.Mail = l[12];
    InfosClient.Phone = l[13];
    UserId = l[14];
    UserName = l[15];
    return true;
}

QString TKelmorReport::SaveDataReport() const
{
    const QString folder = GetDataWaitAppDataDirectory();
    // The name is the current epoch milliseconds, incremented until free, so T taken gives T+1.
    // Digits alone match the queue's name pattern.
    qint64 tick = QDateTime::currentMSecsSinceEpoch();
    while (QFileInfo::exists(folder + QString::number(tick)))
        ++tick;
    const QString file = folder + QString::number(tick);
    SaveToFile(file);
    return file;
}

QString TKelmorReport::ErrorMessage() const
{
    // The keys set by GenerateReport map to translated texts. Any other value is already a
    // translated text from ReportDataIsCorrectlyFilled and is returned as it is.
    if (ErrorDescription == QLatin1String("Internet"))
        return tr("StrNoConnection", "Pas de connexion réseau : le rapport sera demandé plus tard.");
    if (ErrorDescription == QLatin1String("SetHistoricError"))
        return tr("StrHistoricNotSent", "L'historique n'a pas pu être envoyé : le rapport sera demandé plus tard.");
    if (ErrorDescription == QLatin1String("SetTestError"))
        return tr("StrTestNotSent", "Le test n'a pas pu être envoyé : le rapport sera demandé plus tard.");
    if (ErrorDescription.isEmpty())
        return tr("StrReportNotReceived", "Le serveur n'a pas produit le rapport : il sera demandé plus tard.");
    return ErrorDescription;
}
