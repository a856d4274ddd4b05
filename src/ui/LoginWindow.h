#pragma once

#include "FormBase.h"

#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TLoginService;
class TSelfUpdate;

// The technician login window, shown modally before the main window. It runs
// the login service (online against the back office, offline against the stored
// hash), the tool's own update check and the update-file step, and closes with
// OK once the technician is logged in. "Quitter", the close box or a finished
// application update close it with cancel. UI thread only.
class TFormLogin : public TfBase
{
    Q_OBJECT

public:
    // `localServer`: the "localserver" switch (development back office).
    explicit TFormLogin(bool localServer = false, QWidget* parent = nullptr);
    ~TFormLogin() override;

    // Fills the window from the settings store: the last technician's login, his
    // keep-login flag and, when it is set, the password remembered for him in the
    // OS credential store (nothing else ever pre-fills the password).
    void FillFromSettings();

    // "Se connecter" (also Enter): the whole login; closes with OK on success.
    void cxButtonAvailableClick();
    // "Quitter"; while the login waits for the back office it is "Annuler" and
    // gives the login up (the window stays, saying why).
    void cxButtonCancelClick();
    // Escape or the close box: the same as cxButtonCancelClick.
    void reject() override;
    // Whether the technician gave the running login up.
    bool LoginCancelled() const { return FCancelled; }

    // The back-office identifier returned during this window's life; 0 until then.
    qint32 UserId() const;

    // Message boxes with one OK button; replaceable by tests.
    std::function<void(bool error, const QString& text)> OnMessageBox;
    // The offer of a newer version of the tool: true to update now.
    std::function<bool(const QString& currentVersion, const QString& newVersion)> OnOfferUpdate;

    QLabel* lblLogin = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* cxTextEditLogin = nullptr;
    QLineEdit* cxTextEditPassword = nullptr;
    QCheckBox* cbRetainLogin = nullptr;
    QPushButton* cxButtonAvailable = nullptr;
    QPushButton* cxButtonCancel = nullptr;
    QLabel* cxLabelUpdate = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    // What the login waits for and for how long, once it waits over two seconds.
    QLabel* cxLabelWait = nullptr;
    TSelfUpdate* mxWebUpdate1() const { return FWebUpdate.get(); }

private:
    void FormCreate(bool localServer);
    void UpdateCheck(bool run);
    void ApplyTexts();
    void SetProgressVisible(bool visible);
    QString Message(const QString& key, const QString& french);

    std::unique_ptr<TLoginService> FService;
    std::unique_ptr<TSelfUpdate> FWebUpdate;
    void SetWaiting(bool waiting);
    void ShowWait();

    bool FBusy = false;
    bool FCancelled = false;
    qint64 FWaitStartMs = 0;
    QTimer* FWaitTimer = nullptr;
    QString FQuitText;
};
