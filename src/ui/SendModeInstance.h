#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;
class QTimer;
class TSendingPass;

// The background sending instance ("sendmode"): no window, an icon in the
// notification area whose menu has one entry, "Quitter", and a timer that runs
// one sending pass (queued reports, then usage statistics) every five minutes of
// TClock time. The timer is stopped during a pass, so passes never overlap; a
// pass in progress when "Quitter" is chosen stops before its next queued report
// and the instance then asks to finish. UI thread only.
class TSendModeInstance : public QObject
{
    Q_OBJECT
public:
    // Interval between passes, in virtual milliseconds.
    static constexpr int kSendIntervalMs = 300000;

    explicit TSendModeInstance(QObject* parent = nullptr);
    ~TSendModeInstance() override;

    // Shows the icon (where the desktop has a notification area), creates the
    // report object and starts the timer: the first pass runs one interval later.
    void Start();

    // One sending pass (the timer's handler). Errors end the pass; they are
    // written to the general log. The timer starts again afterwards unless the
    // instance is closing.
    void SendTimerTimer();

    // The "Quitter" entry: stops the timer; finishes at once, or right after the
    // pass in progress (which stops before its next queued report).
    void Quitter1Click();

    bool Closing() const { return FClosing; }
    bool PassRunning() const { return FPassRunning; }
    int PassCount() const { return FPassCount; }

    QTimer* SendTimer = nullptr;
    QSystemTrayIcon* TrayIcon = nullptr;
    QMenu* TrayMenu = nullptr;

signals:
    // A pass started / ended (`complete`: everything due went out).
    void passStarted();
    void passFinished(bool complete);
    // The instance is done: the program should end.
    void finished();

private:
    bool FClosing = false;
    bool FPassRunning = false;
    bool FFinishedSent = false;
    int FPassCount = 0;
};
