#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class TfrmConfig;

// Drives the device dialog and its message boxes in tests, on the UI thread.
namespace TestSupport {

// Closes every message box that appears (looking every `intervalMs`),
// remembering its text.
class TBoxCloser : public QObject
{
public:
    QStringList texts;
    explicit TBoxCloser(int intervalMs = 20);

private:
    QTimer FTimer;
};

// A text of the dialog's language file ([MESSAGE] `key`), French unless told.
QString messageText(const QString& key, const QString& language = QStringLiteral("fr"));

// The non-empty lines of `name` from byte `from` on, trimmed.
QStringList linesSince(const QString& name, qint64 from);

// The messages (after the time and tab) of the log file `name` from byte `from` on.
QStringList logMessagesSince(const QString& name, qint64 from);

// Shows the dialog modally and answers its result; a guard ends a run that
// would never finish (-1). `whileChoosing` runs once the choice list is shown.
int runDialog(TfrmConfig& dialog, const std::function<void()>& whileChoosing = {});

} // namespace TestSupport
