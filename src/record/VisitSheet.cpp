/*
 * Renders one visit of the service record as an A4 PDF sheet. write() reads the visit through
 * TServiceRecord::visit() and loads the texts of one language from its misc.ini. html() turns the
 * visit into HTML in five sections: identity, the last versions read, the last test, alarms since
 * the pump's previous visit, and maintenance. A QTextDocument lays that HTML out at 300 dpi and is
 * painted one page-height slice at a time. The signature boxes and the footer are drawn last, at
 * the foot of the final page.
 */
#include "VisitSheet.h"

#include "IniDocument.h"
#include "Paths.h"
#include "ServiceRecord.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <cmath>

namespace {

// The alarm texts by code, as the history shows them.
const char* const kAlarmKeys[] = {
    "StrAlarmNone",    "StrAlarmComSupport", "StrAlarmCRCSupport", "StrAlarmNoSupport",  "StrAlarmFirstInflate",
    "StrAlarmInflate", "StrAlarmFlow",       "StrAlarmPressure",   "StrAlarmNoPressure", "StrAlarmDistri",
    "StrAlarmCRCComp", "StrAlarmCRCSoft",    "StrAlarmSector",     "StrAlarmWire",
};

// Resolution of the PDF writer; every coordinate below is in device pixels at this resolution.
constexpr int kDpi = 300;
constexpr qreal kMarginMm = 15;

// Any language code other than "gb", "de" and "es", an empty one included, gives the French
// locale.
QLocale localeOf(const QString& lang)
{
    if (lang == QLatin1String("gb"))
        return QLocale(QLocale::English, QLocale::UnitedKingdom);
    if (lang == QLatin1String("de"))
        return QLocale(QLocale::German, QLocale::Germany);
    if (lang == QLatin1String("es"))
        return QLocale(QLocale::Spanish, QLocale::Spain);
    return QLocale(QLocale::French, QLocale::France);
}

QString upperFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

class TSheetText
{
public:
    // The language folder must end with a separator, since "lang/misc.ini" is appended to it
    // directly.
    TSheetText(const QString& folder, const QString& lang) { FMisc.load(folder + lang + QStringLiteral("/misc.ini")); }
    // The text of `key`, HTML-escaped; the key itself when the file lacks it.
    QString operator()(const char* key) const { return raw(QLatin1String(key)).toHtmlEscaped(); }
    // Reads the MESSAGE section and falls back to the key itself, so a missing text shows its key
    // rather than nothing.
    QString raw(const QString& key) const { return FMisc.value(QStringLiteral("MESSAGE"), key, key); }
    QString alarm(int kind) const
    {
        // Alarm codes outside the table, negative ones included, are shown as their number.
        return kind >= 0 && kind < int(std::size(kAlarmKeys)) ? raw(QLatin1String(kAlarmKeys[kind]))
                                                              : QString::number(kind);
    }

private:
    TIniDocument FMisc;
};

QString esc(const QString& text)
{
    // An empty value is shown as "-" so that table cells never collapse.
    return text.isEmpty() ? QStringLiteral("-") : text.toHtmlEscaped();
}

QString cells(const QStringList& values, const char* tag = "td")
{
    QString row = QStringLiteral("<tr>");
    for (const QString& v : values)
        row += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), v);
    return row + QStringLiteral("</tr>");
}

// A non-conform verdict is drawn bold and red; a conform one is only bold.
QString verdictCell(const TSheetText& T, bool conform)
{
    return conform ? QStringLiteral("<b>%1</b>").arg(T("StrSheetConform"))
                   : QStringLiteral("<b><font color=\"#b00020\">%1</font></b>").arg(T("StrSheetNotConform"));
}

// The alarms of the visit's histories dated in [from, to], each event once.
struct TAlarmRow
{
    int count = 0;
    QDateTime last;
};

// An alarm with no estimated time is always kept, and an invalid `from` means no lower bound. For
// example, with `from` invalid and `to` at 12:00, an alarm estimated at 13:00 is skipped and one
// at 08:00 is kept.
QMap<int, TAlarmRow> alarmsInPeriod(const TRecordVisit& visit, const QDateTime& from, const QDateTime& to)
{
    QMap<int, TAlarmRow> rows;
    QSet<QPair<int, int>> seen;
    for (const TRecordHistoryUpload& upload : visit.historyUploads)
        for (const TRecordAlarm& alarm : upload.alarms) {
            if (alarm.estimated.isValid() && ((from.isValid() && alarm.estimated < from) || alarm.estimated > to))
                continue;
            // The same event appears in every upload that holds it, so (kind, eventHours) is taken
            // as its identity and counted once.
            if (seen.contains({alarm.kind, alarm.eventHours}))
                continue;
            seen.insert({alarm.kind, alarm.eventHours});
            TAlarmRow& row = rows[alarm.kind];
            ++row.count;
            // Tracks the latest estimated time per kind; it stays invalid when no alarm of that
            // kind had one.
            if (alarm.estimated.isValid() && (!row.last.isValid() || alarm.estimated > row.last))
                row.last = alarm.estimated;
        }
    return rows;
}

QString html(const TServiceRecord& record, const TRecordVisit& visit, const TSheetText& T, const QLocale& locale)
{
    const auto date = [&locale](const QDateTime& d) { return locale.toString(d.date(), QLocale::ShortFormat); };
    const auto dateTime = [&locale](const QDateTime& d) {
        return locale.toString(d.date(), QLocale::ShortFormat) + u' ' + locale.toString(d.time(), QLocale::ShortFormat);
    };
    const TRecordVisitSummary& s = visit.summary;
    QString h;
    h += QStringLiteral("<html><body>");
    h += QStringLiteral("<h2>%1</h2>").arg(T("StrSheetTitle"));

    // Identity.
    const QString technician = s.technician.name.isEmpty() ? T("StrSheetUnknown") : esc(s.technician.name);
    h += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" border=\"1\">");
    h += cells({QStringLiteral("<b>%1</b>").arg(T("StrSheetPump")), T("StrSheetSerial"), esc(visit.pump.serial),
                T("StrSheetReference"), esc(visit.pump.compressorRef)});
    h += cells({QStringLiteral("<b>%1</b>").arg(T("StrSheetMattress")), T("StrSheetSerial"),
                esc(visit.pump.mattressSerial), T("StrSheetMattressType"), esc(visit.pump.mattressType)});
    // The third cell is left empty to keep the four-column layout of the rows above.
    h += cells({QStringLiteral("<b>%1</b>").arg(T("StrSheetTechnician")), technician, QString(), T("StrSheetDate"),
                esc(date(s.start) + u' ' + locale.toString(s.start.time(), QLocale::ShortFormat) +
                    QStringLiteral(" – ") + locale.toString(s.end.time(), QLocale::ShortFormat))});
    h += QStringLiteral("</table>");

    // Versions: the last read of the visit.
    h += QStringLiteral("<h3>%1</h3>").arg(T("StrSheetVersions"));
    if (visit.versions.isEmpty()) {
        h += QStringLiteral("<p>%1</p>").arg(T("StrSheetNoVersions"));
    } else {
        const TRecordVersions& v = visit.versions.last();
        h += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" border=\"1\">");
        h += cells({T("StrSheetSoftware"), T("StrSheetCompressorParams"), T("StrSheetMattressType"),
                    T("StrSheetMattressParams")},
                   "th");
        h += cells({esc(v.software), esc(v.compressorParams), esc(v.mattressType), esc(v.mattressParams)});
        h += QStringLiteral("</table>");
    }

    // The test: the last of the visit.
    if (visit.tests.isEmpty()) {
        h += QStringLiteral("<h3>%1</h3><p>%2</p>").arg(T("StrSheetTestTitle"), T("StrSheetNoTest"));
    } else {
        const TRecordTest& test = visit.tests.last();
        // StrSheetTest carries a %1 that receives the test's date and time.
        h += QStringLiteral("<h3>%1</h3>").arg(T("StrSheetTest").arg(dateTime(test.at).toHtmlEscaped()));
        h += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" border=\"1\">");
        h += cells({T("StrSheetCheck"), T("StrSheetValue"), T("StrSheetLimit"), T("StrSheetVerdict")}, "th");
        for (const TRecordCheck& c : test.checks) {
            const QString unit = c.unit.isEmpty() ? QString() : u' ' + c.unit;
            const QString name = T.raw(QStringLiteral("StrSheetCheck") + upperFirst(c.name)).toHtmlEscaped();
            h += cells({name, esc(c.value + unit), esc(c.limit.isEmpty() ? QString() : c.limit + unit),
                        verdictCell(T, c.conform)});
        }
        // Only Conform shows as conform, so a test whose verdict is None is printed as not
        // conform.
        h += QStringLiteral("</table><p>%1</p>")
                 .arg(T("StrSheetTestVerdict").arg(verdictCell(T, test.verdict == TRecordVerdict::Conform)));
    }

    // Alarms of the histories, since the pump's visit before this one.
    QDateTime from;
    // visits() returns this visit as well; the strict `<` excludes it. `from` ends as the latest
    // start of an earlier visit, and stays invalid when there is none, which selects the "until"
    // title.
    for (const TRecordVisitSummary& earlier : record.visits(visit.pump.serial))
        if (earlier.start < s.start && (!from.isValid() || earlier.start > from))
            from = earlier.start;
    const QString period =
        from.isValid() ? T("StrSheetAlarms").arg(date(from), date(s.end)) : T("StrSheetAlarmsUntil").arg(date(s.end));
    h += QStringLiteral("<h3>%1</h3>").arg(period);
    if (visit.historyUploads.isEmpty()) {
        h += QStringLiteral("<p>%1</p>").arg(T("StrSheetNoHistory"));
    } else {
        // Alarms are bounded by the end of this visit and by the start of the previous one.
        const QMap<int, TAlarmRow> alarms = alarmsInPeriod(visit, from, s.end);
        if (alarms.isEmpty()) {
            h += QStringLiteral("<p>%1</p>").arg(T("StrSheetNoAlarm"));
        } else {
            h += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" border=\"1\">");
            h += cells({T("StrSheetAlarm"), T("StrSheetCount"), T("StrSheetLast")}, "th");
            for (auto it = alarms.cbegin(); it != alarms.cend(); ++it)
                h += cells({T.alarm(it.key()).toHtmlEscaped(), QString::number(it.value().count),
                            it.value().last.isValid() ? esc(dateTime(it.value().last)) : QStringLiteral("-")});
            h += QStringLiteral("</table>");
        }
    }

    // Maintenance.
    h += QStringLiteral("<h3>%1</h3>").arg(T("StrSheetMaintenance"));
    if (visit.maintenances.isEmpty()) {
        h += QStringLiteral("<p>%1</p>").arg(T("StrSheetNoMaintenance"));
    } else {
        h += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" border=\"1\">");
        h += cells({T("StrSheetOperation"), T("StrSheetFile"), T("StrSheetVersion"), T("StrSheetVerdict")}, "th");
        for (const TRecordMaintenance& m : visit.maintenances) {
            const QString key = QStringLiteral("StrSheetOp") + upperFirst(m.what);
            // When misc.ini has no text for the operation, the raw `what` is shown instead of the
            // key.
            const QString what = T.raw(key) == key ? m.what : T.raw(key);
            h += cells({esc(what), esc(QFileInfo(m.fileName).fileName()), esc(m.version),
                        m.verdict == TRecordVerdict::None ? QStringLiteral("-")
                                                          : verdictCell(T, m.verdict == TRecordVerdict::Conform)});
        }
        h += QStringLiteral("</table>");
    }
    h += QStringLiteral("</body></html>");
    return h;
}

} // namespace

bool TVisitSheet::write(const TServiceRecord& record, qint64 visitId, const QString& lang, const QString& path,
                        QString* error, const QString& langFolder)
{
    // `error` may be null; the failure is then only reported through the return value.
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const std::optional<TRecordVisit> visit = record.visit(visitId);
    if (!visit)
        return fail(QStringLiteral("L'intervention %1 n'est pas dans le registre.").arg(visitId));
    // An empty langFolder selects the application's language directory.
    const TSheetText T(langFolder.isEmpty() ? GetKelmorAppLangDirectory() : langFolder, lang);
    const QLocale locale = localeOf(lang);

    QPdfWriter writer(path);
    writer.setResolution(kDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    writer.setTitle(T.raw(QStringLiteral("StrSheetTitle")) + QStringLiteral(" ") + visit->pump.serial);
    writer.setCreator(QStringLiteral("Brevion Connect"));
    QPainter painter;
    if (!painter.begin(&writer))
        return fail(QStringLiteral("Écriture impossible de %1").arg(path));

    // The printable rectangle inside the 15 mm margins. Drawing is relative to it, so (0,0) is its
    // top-left corner.
    const QRect page = writer.pageLayout().paintRectPixels(kDpi);
    const qreal width = page.width();
    QTextDocument doc;
    // Lays text out with the PDF writer's metrics, so that doc.size() matches what is painted at
    // 300 dpi.
    doc.documentLayout()->setPaintDevice(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setDefaultStyleSheet(QStringLiteral("h2 { font-size: 16pt; } h3 { font-size: 11pt; margin-top: 10px; } "
                                            "th { background-color: #e8e8e8; text-align: left; }"));
    doc.setHtml(html(record, *visit, T, locale));
    // The width must be fixed before doc.size() is read for pagination.
    doc.setTextWidth(width);

    // The signatures and the footer at the foot of the last page.
    const qreal mm = kDpi / 25.4;
    // With about 11.81 px per mm, the 32 mm signature band is about 378 px and the 6 mm footer
    // about 71 px.
    const qreal signatureHeight = 32 * mm;
    const qreal footerHeight = 6 * mm;
    const qreal bottom = page.height();
    // Height of text that still leaves room for the signatures and the footer on the last page.
    // For an A4 page with 267 mm usable this is about 229 mm, or roughly 2705 px.
    const qreal contentRoom = bottom - signatureHeight - footerHeight;

    // An unusual visit (many operations) flows onto more pages.
    const qreal docHeight = doc.size().height();
    qreal top = 0;
    // Each pass paints the slice [top, top + bottom) of the document. It stops once the rest fits
    // above the signatures. Example: for a 3000 px document on a 3153 px page, the first slice
    // leaves 3000 > 2705, so a second page is started. Nothing of the text remains for it, the
    // loop stops, and the signatures land on that page alone.
    while (true) {
        painter.save();
        // The clip keeps the lines of the next slice off this page.
        painter.setClipRect(QRectF(0, 0, width, bottom));
        painter.translate(0, -top);
        doc.drawContents(&painter, QRectF(0, top, width, bottom));
        painter.restore();
        if (docHeight - top <= contentRoom)
            break;
        top += bottom;
        writer.newPage();
    }

    QFont small = font;
    painter.setFont(small);
    painter.setPen(QPen(Qt::black, 0.3 * mm));
    // Two equal signature boxes side by side, separated by a 10 mm gap.
    const qreal half = (width - 10 * mm) / 2;
    // The signature line sits 6 mm above the footer band.
    const qreal lineY = bottom - footerHeight - 6 * mm;
    const QString signatures[2] = {T.raw(QStringLiteral("StrSheetSignTechnician")),
                                   T.raw(QStringLiteral("StrSheetSignCustomer"))};
    for (int i = 0; i < 2; ++i) {
        const qreal x = i * (half + 10 * mm);
        const QRectF box(x, bottom - footerHeight - signatureHeight, half, signatureHeight - 2 * mm);
        QString label = signatures[i];
        // Only the technician's box gets the name, on a second line.
        if (i == 0 && !visit->summary.technician.name.isEmpty())
            label += u'\n' + visit->summary.technician.name;
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, label);
        painter.drawLine(QPointF(x, lineY), QPointF(x + half, lineY));
    }
    painter.setPen(Qt::darkGray);
    // The footer is stamped with the time the sheet is made, not the time of the visit.
    painter.drawText(
        QRectF(0, bottom - footerHeight, width, footerHeight), Qt::AlignRight | Qt::AlignBottom,
        T.raw(QStringLiteral("StrSheetMade")).arg(locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat)));
    // end() flushes the PDF, and a failure there is reported like a failed begin().
    if (!painter.end())
        return fail(QStringLiteral("Écriture impossible de %1").arg(path));
    // A missing or empty file after end() is also treated as a failed write.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        return fail(QStringLiteral("Écriture impossible de %1").arg(path));
    return true;
}
