#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The master side of a pseudo-terminal in raw mode: what the tool writes to
// the slave device arrives here, and what is written here reaches the tool.
class TPtyServer : public QObject
{
    Q_OBJECT
public:
    explicit TPtyServer(QObject* parent = nullptr);
    ~TPtyServer() override;

    // False with errorString() when no pseudo-terminal can be made.
    bool open();
    QString slavePath() const { return FSlavePath; }
    QString errorString() const { return FError; }
    bool write(const QByteArray& bytes);

signals:
    void dataReceived(const QByteArray& bytes);

private:
    int FMaster = -1;
    int FSlaveKeep = -1; // keeps the line open between clients
    QSocketNotifier* FNotifier = nullptr;
    QString FSlavePath;
    QString FError;
};
