#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TImageButton;
class TKelmorReport;

// The pump and mattress references the report carries, as the main window's
// header shows them.
struct TReportReferences
{
    QString KelmorRef;
    QString KelmorSN;
    QString MastressRef;
    QString MastressSN;
};

// The intervention report page ("tsReport") of the main window: the customer's
// six fields, the dates of the history and test files to attach with their
// refresh buttons, the request button with its progress bar (0 to 9) and the
// button that opens the received report. It works on the process's one report
// object (igKelmorReport), which it creates, if nobody did, the first time the
// page is shown or used; binding to it never overwrites a field the technician
// already typed. Controls are named as in the window's language file, so the
// window that embeds the page translates it. UI thread only; the request blocks
// (its progress is repainted between steps).
class TReportPage : public QWidget
{
    Q_OBJECT
public:
    explicit TReportPage(QWidget* parent = nullptr);
    // Writes again the texts made from the translation catalogue (the file
    // dates or "no file"), after a change of language.
    void Retranslate();
    ~TReportPage() override;

    // The references of the connected pump and mattress; empty texts when unset.
    std::function<TReportReferences()> OnReferences;
    // Shows a warning with one OK button. By default a message box.
    std::function<void(const QString& text)> OnWarning;
    // Asks the desktop to open an address (normally the web browser). By
    // default QDesktopServices::openUrl; tests capture it instead.
    std::function<bool(const QUrl& url)> OnOpenUrl;

    // Creates the report object if needed and binds the page to it: the file
    // labels show its files, and its customer fills the fields left empty.
    // Returns the object (never null).
    TKelmorReport& EnsureReport();

    // Requests the report from the page's fields. On success records
    // "REPORT GENERATION"; on any failure shows the reason and queues the request
    // in the waiting folder. Answers whether the report was produced.
    bool ImageButtonGenerateClick();
    // Opens the received report (records "REPORT DOWNLOAD"); false when there is none.
    bool ImageButtonDownloadReportClick();
    // Marks the next history download / the next test for the report and disables
    // the open button; the window then leads the technician to it (signals below).
    void ImgBtnHistoricRefreshClick();
    void ImgBtnTestRefreshClick();

    // The path of the last request queued by this page, empty when none.
    const QString& LastQueuedFile() const { return FLastQueued; }

    QLineEdit* cxTextEditName = nullptr;
    QLineEdit* cxTextEditAdress = nullptr;
    QLineEdit* cxTextEditCP = nullptr;
    QLineEdit* cxTextEditCity = nullptr;
    QLineEdit* cxTextEditPhone = nullptr;
    QLineEdit* cxTextEditMail = nullptr;
    QLabel* cxLabelReportHistoricFilename = nullptr;
    QLabel* cxLabelReportTestFilename = nullptr;
    TImageButton* ImgBtnHistoricRefresh = nullptr;
    TImageButton* ImgBtnTestRefresh = nullptr;
    TImageButton* ImageButtonGenerate = nullptr;
    TImageButton* ImageButtonDownloadReport = nullptr;
    QProgressBar* pbReport = nullptr;
    // The outcome of the last request: where the report is, or that it is queued.
    QLabel* lblReportResult = nullptr;
    // While a request waits over two seconds: what for and since when, and its stop.
    QLabel* lblReportWait = nullptr;
    QPushButton* btnReportStop = nullptr;

    // Whether the telephone or e-mail cannot be used to reach the customer;
    // `message` (when given) receives why, in the window's language. Checked
    // before a request is sent or queued.
    static bool ContactProblem(const QString& phone, const QString& mail, QString* message);

signals:
    // The technician asked for a new history / a new test for the report.
    void historicRefreshRequested();
    void testRefreshRequested();
    // A request ended: produced, or queued (`queuedFile` empty when it could not be written).
    void reportProduced(const QString& url);
    void reportQueued(const QString& queuedFile, const QString& message);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Bind(TKelmorReport& report);
    void SaveDataReport(TKelmorReport& report);
    void Repaint();
    void ShowResult(const QString& text, bool success);

    TKelmorReport* FBound = nullptr;
    bool FBusy = false;
    QString FLastQueued;
    QTimer* FWaitTimer = nullptr;
    qint64 FWaitStartMs = 0;
};
