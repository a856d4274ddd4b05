#include "FileIo.h"
#include "Log.h"
#include "Main.h"
#include "Settings.h"

#include <QLabel>
#include <QRegularExpression>

// The status line and the texts it shows: each is kept with its key, so a change
// of language writes it again in the new language.

QString TMainWindow::Message(const QString& key, const QString& french)
{
    const QString text = Translate(key);
    const QString result = text.isEmpty() ? french : text;
    // Remembered so that a status text made of it can follow a change of language.
    FRecentMessages.removeIf([&](const TRecentMessage& m) { return m.key == key; });
    FRecentMessages.prepend({key, french, result});
    while (FRecentMessages.size() > 8)
        FRecentMessages.removeLast();
    return result;
}

TMainWindow::TStatusText TMainWindow::StatusTextOf(const QString& text) const
{
    TStatusText status{QString(), QString(), {}, text};
    if (text.isEmpty())
        return status;
    for (const TRecentMessage& m : FRecentMessages) {
        // The texts put %1, %2 ... in; read them back from the shown text.
        QString pattern = QRegularExpression::escape(m.text);
        static const QRegularExpression placeholder(QStringLiteral(R"(\\%\d)"));
        pattern.replace(placeholder, QStringLiteral("(.*)"));
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text);
        if (!match.hasMatch())
            continue;
        status.key = m.key;
        status.french = m.french;
        for (int i = 1; i <= match.lastCapturedIndex(); ++i)
            status.args << match.captured(i);
        return status;
    }
    return status;
}

QString TMainWindow::StatusTextNow(const TStatusText& status)
{
    if (status.key.isEmpty())
        return status.shown;
    const QString text = Message(status.key, status.french);
    // %1, %2 ... in one pass: a value holding "%2" is never taken for a place.
    QString filled;
    filled.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int n = i + 1 < text.size() && text.at(i) == u'%' ? text.at(i + 1).digitValue() : -1;
        if (n >= 1 && n <= status.args.size()) {
            filled += status.args.at(n - 1);
            ++i;
        } else {
            filled += text.at(i);
        }
    }
    return filled;
}

void TMainWindow::RetranslateStatus()
{
    const TStatusText link = FStatusLinkText;
    const TStatusText activity = FStatusActivityText;
    SetStatusLink(link, FStatusLink->property("connected").toBool());
    SetStatusActivity(activity);
}

QString TMainWindow::ExportFolderSection()
{
    const QString technician = KelmorSettings ? KelmorSettings->getLastTechnician().trimmed() : QString();
    return technician.isEmpty() ? QStringLiteral("GENERAL") : technician;
}

QString TMainWindow::ReadExportFolder() const
{
    return KelmorSettings
               ? KelmorSettings->ReadString(ExportFolderSection(), QStringLiteral("EXPORT_FOLDER"), QString())
               : QString();
}

void TMainWindow::WriteExportFolder(const QString& folder)
{
    if (!KelmorSettings)
        return;
    try {
        KelmorSettings->WriteString(ExportFolderSection(), QStringLiteral("EXPORT_FOLDER"), folder);
        KelmorSettings->UpdateFile();
    } catch (const TFileError& e) {
        // Only the next export's proposal is lost.
        if (gLog)
            gLog->LogD(QStringLiteral("Dossier d'export non enregistré : ") + e.message());
    }
}

void TMainWindow::ShowMessage(bool error, const QString& text)
{
    if (OnMessage)
        OnMessage(error, text);
}

void TMainWindow::DrawStatusLink(const QString& text, bool connected)
{
    FStatusLink->setText(
        QStringLiteral("<span style='color:%1'>&#9679;</span>&nbsp;%2")
            .arg(connected ? QStringLiteral("#00A093") : QStringLiteral("#C0392B"), text.toHtmlEscaped()));
    FStatusLink->setProperty("connected", connected);
    FStatusLink->setProperty("plainText", text);
}

void TMainWindow::SetStatusLink(const QString& text, bool connected)
{
    DrawStatusLink(text, connected);
    FStatusLinkText = StatusTextOf(text);
}

void TMainWindow::SetStatusActivity(const QString& text)
{
    FStatusActivity->setText(text);
    FStatusActivityText = StatusTextOf(text);
}

// A text given by its key needs no tracing back: it is drawn and kept as given.
void TMainWindow::SetStatusLink(const TStatusText& status, bool connected)
{
    DrawStatusLink(StatusTextNow(status), connected);
    FStatusLinkText = status;
}

void TMainWindow::SetStatusActivity(const TStatusText& status)
{
    FStatusActivity->setText(StatusTextNow(status));
    FStatusActivityText = status;
}
