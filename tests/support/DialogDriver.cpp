/*
 * Helpers that drive the device dialog from tests: a timer that accepts any modal message box and
 * keeps its text, lookup of message texts in the source language files, reading of a file's lines
 * from a byte offset, and runDialog(), which shows the dialog under a 60 s guard and runs an
 * action once the device list is visible.
 */
#include "DialogDriver.h"

#include "Configuration.h"
#include "IniDocument.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>

namespace TestSupport {

TBoxCloser::TBoxCloser(int intervalMs)
{
    connect(&FTimer, &QTimer::timeout, this, [this] {
        // Only a modal QMessageBox is accepted; other modal widgets are left alone.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->accept();
        }
    });
    FTimer.start(intervalMs);
}

QString messageText(const QString& key, const QString& language)
{
    TIniDocument ini;
    // For example language "fr" reads lang/fr/Configuration.ini from the source tree.
    ini.load(sourcePath(QStringLiteral("lang/%1/Configuration.ini").arg(language)));
    return ini.value(QStringLiteral("MESSAGE"), key);
}

QStringList linesSince(const QString& name, qint64 from)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An offset past the end leaves nothing to read, giving an empty list.
    file.seek(from);
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            lines << QString::fromLatin1(line).trimmed();
    return lines;
}

QStringList logMessagesSince(const QString& name, qint64 from)
{
    QStringList messages;
    for (const QString& line : linesSince(name, from)) {
        // Without a tab indexOf() gives -1 and the whole line is kept.
        const QString utf8 = QString::fromUtf8(line.toLatin1());
        messages << utf8.mid(utf8.indexOf(u'\t') + 1);
    }
    return messages;
}

int runDialog(TfrmConfig& dialog, const std::function<void()>& whileChoosing)
{
    QTimer guard;
    guard.setSingleShot(true);
    // After 60 s the dialog is closed with -1, ending exec().
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&dialog] { dialog.done(-1); });
    guard.start(60000);
    if (whileChoosing) {
        // Acts once the choice list is shown.
        auto* poll = new QTimer(&dialog);
        QObject::connect(poll, &QTimer::timeout, &dialog, [&dialog, poll, whileChoosing] {
            if (dialog.lstDevices->isVisible()) {
                poll->stop();
                poll->deleteLater();
                whileChoosing();
            }
        });
        poll->start(20);
    }
    return dialog.exec();
}

} // namespace TestSupport
