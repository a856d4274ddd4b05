/*
 * Shows a login dialog that collects the technician's identifier and password, passes them to
 * TLoginService and wraps the call in a wait the technician can cancel. The service and the
 * self-updater report back through callbacks set in the constructor. Messages go to OnMessageBox,
 * update checks and downloads drive cxLabelUpdate and ProgressBar1, and a finished download closes
 * the dialog. cxButtonAvailableClick runs the login synchronously between SetWaiting(true) and
 * SetWaiting(false); reject shares FBusy and FCancelled with it, so cancelling during a login
 * stops the transfer instead of closing the window. Only a LoggedIn outcome accepts the dialog.
 */
#include "LoginWindow.h"

#include "BackOfficeConfig.h"
#include "BrandMark.h"
#include "Clock.h"
#include "FlatButton.h"
#include "HttpTransport.h"
#include "LanguageBar.h"
#include "Log.h"
#include "Login.h"
#include "Picture.h"
#include "SelfUpdate.h"
#include "Settings.h"
#include "Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <stdexcept>

TFormLogin::TFormLogin(bool localServer, QWidget* parent)
    : TfBase(parent), FService(std::make_unique<TLoginService>()), FWebUpdate(std::make_unique<TSelfUpdate>())
{
    setObjectName(QStringLiteral("FormLogin"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(415, 240);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(18, 8, 18, 10);
    root->setSpacing(6);

    auto* top = new QHBoxLayout;
    auto* brand = new TBrandMark(this);
    brand->setObjectName(QStringLiteral("lblBrand"));
    top->addWidget(brand);
    top->addStretch(1);
    // The bar is optional: when LanguageBar() returns null the header holds only the brand mark.
    if (LanguageBar())
        top->addWidget(LanguageBar());
    root->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    lblLogin = new QLabel(QStringLiteral("Identifiant :"), this);
    lblLogin->setObjectName(QStringLiteral("lblLogin"));
    lblPassword = new QLabel(QStringLiteral("Mot de passe :"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    cxTextEditLogin = new QLineEdit(this);
    cxTextEditLogin->setObjectName(QStringLiteral("cxTextEditLogin"));
    cxTextEditLogin->setPlaceholderText(QStringLiteral("Identifiant"));
    cxTextEditPassword = new QLineEdit(this);
    cxTextEditPassword->setObjectName(QStringLiteral("cxTextEditPassword"));
    cxTextEditPassword->setPlaceholderText(QStringLiteral("Mot de passe"));
    cxTextEditPassword->setEchoMode(QLineEdit::Password);
    lblLogin->setBuddy(cxTextEditLogin);
    lblPassword->setBuddy(cxTextEditPassword);
    grid->addWidget(lblLogin, 0, 0);
    grid->addWidget(cxTextEditLogin, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(cxTextEditPassword, 1, 1);
    cbRetainLogin = new QCheckBox(QStringLiteral("Mémoriser les identifiants"), this);
    cbRetainLogin->setObjectName(QStringLiteral("cbRetainLogin"));
    grid->addWidget(cbRetainLogin, 2, 1);
    root->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cxButtonCancel = new TFlatButton(QStringLiteral("Quitter"),
                                     {Theme::Light, QColor(0xD0, 0xD0, 0xD0), Theme::Light, Theme::Grey}, this);
    cxButtonCancel->setObjectName(QStringLiteral("cxButtonCancel"));
    // Connect is the default button, so Enter in either field starts the login; cancel is not
    // auto-default, so it never takes Enter for itself.
    cxButtonCancel->setAutoDefault(false);
    cxButtonAvailable =
        new TFlatButton(QStringLiteral("Se connecter"),
                        {Theme::Blue, QColor(0x1F, 0xB6, 0xD6), QColor(0xA9, 0xD9, 0xE6), Qt::white}, this);
    cxButtonAvailable->setObjectName(QStringLiteral("cxButtonAvailable"));
    cxButtonAvailable->setDefault(true);
    buttons->addWidget(cxButtonCancel);
    buttons->addWidget(cxButtonAvailable);
    root->addLayout(buttons);

    // Starts hidden. UpdateCheck shows it, and ShowWait reuses its text to name what is being
    // waited for.
    cxLabelUpdate = new QLabel(QStringLiteral("."), this);
    cxLabelUpdate->setObjectName(QStringLiteral("cxLabelUpdate"));
    QPalette grey = cxLabelUpdate->palette();
    grey.setColor(QPalette::WindowText, Theme::Grey);
    cxLabelUpdate->setPalette(grey);
    cxLabelUpdate->hide();
    root->addWidget(cxLabelUpdate);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(10);
    ProgressBar1->hide();
    root->addWidget(ProgressBar1);
    cxLabelWait = new QLabel(this);
    cxLabelWait->setObjectName(QStringLiteral("cxLabelWait"));
    cxLabelWait->setPalette(grey);
    cxLabelWait->hide();
    root->addWidget(cxLabelWait);
    root->addStretch(1);
    FWaitTimer = new QTimer(this);
    FWaitTimer->setInterval(TClock::realInterval(500));
    // The timer runs only between SetWaiting(true) and SetWaiting(false); each tick refreshes the
    // wait label.
    connect(FWaitTimer, &QTimer::timeout, this, &TFormLogin::ShowWait);

    connect(cxButtonAvailable, &QPushButton::clicked, this, &TFormLogin::cxButtonAvailableClick);
    connect(cxButtonCancel, &QPushButton::clicked, this, &TFormLogin::cxButtonCancelClick);
    connect(this, &TfBase::languageChanged, this, &TFormLogin::ApplyTexts);

    // Errors get a critical box and other messages a warning. Both are members, so callers can
    // replace them.
    OnMessageBox = [this](bool error, const QString& text) {
        if (error)
            QMessageBox::critical(this, windowTitle(), text);
        else
            QMessageBox::warning(this, windowTitle(), text);
    };
    // Returns true only when the technician picks the update-now button; choosing later or closing
    // the box returns false.
    OnOfferUpdate = [this](const QString& current, const QString& next) {
        QMessageBox box(QMessageBox::Question, windowTitle(),
                        Message(QStringLiteral("StrUpdateAvailable"),
                                QStringLiteral("Une nouvelle version est disponible (%1, version actuelle %2)."))
                            .arg(next, current),
                        QMessageBox::NoButton, this);
        QPushButton* now =
            box.addButton(Message(QStringLiteral("StrUpdateNow"), QStringLiteral("&Mettre à jour maintenant")),
                          QMessageBox::AcceptRole);
        box.addButton(Message(QStringLiteral("StrUpdateLater"), QStringLiteral("Mettre à jour &ultérieurement")),
                      QMessageBox::RejectRole);
        box.exec();
        return box.clickedButton() == now;
    };

    FService->OnMessage = [this](TLoginService::TMessageKind kind, const QString& key, const QString& text) {
        // With an empty key the text is shown as given; otherwise the key's translation is shown,
        // with the text as fallback.
        const QString shown = key.isEmpty() ? text : Message(key, text);
        if (OnMessageBox)
            OnMessageBox(kind == TLoginService::TMessageKind::Error, shown);
    };
    FService->OnUpdateCheck = [this](bool run) { UpdateCheck(run); };
    FService->OnUpdateFilesProgress = [this](bool visible) {
        // A 0..0 range makes the bar a busy indicator. Events are then processed without user
        // input, so the bar repaints during the file update.
        ProgressBar1->setRange(0, 0);
        SetProgressVisible(visible);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    FWebUpdate->OnUpdateAvailable = [this](const QString& current, const QString& next, bool& mayUpdate) {
        // Login and language choice are held back while an update is offered. A refusal clears
        // mayUpdate and gives both back.
        setViewLanguageBar(false);
        ProgressBar1->setRange(0, 3);
        SetProgressVisible(true);
        cxButtonAvailable->setEnabled(false);
        if (OnOfferUpdate && !OnOfferUpdate(current, next)) {
            mayUpdate = false;
            cxButtonAvailable->setEnabled(true);
            setViewLanguageBar(true);
        }
    };
    FWebUpdate->OnDownloadProgress = [this](qint64 total, qint64 downloaded) {
        cxLabelUpdate->setText(
            Message(QStringLiteral("StrUpdateDownloading"), QStringLiteral("Téléchargement en cours...")));
        // QProgressBar takes int, so a larger total is divided by one scale. For example,
        // 5,000,000,000 bytes gives scale 5e9/INT_MAX + 1 = 3, and a range of about 1,666,666,666.
        const int scale = total > INT_MAX ? int(total / INT_MAX + 1) : 1;
        ProgressBar1->setRange(0, int(total / scale));
        ProgressBar1->setValue(int(downloaded / scale));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    FWebUpdate->OnDownloadError = [this](const QString& reason) {
        WriteLog(QStringLiteral("Mise à jour : ") + reason);
        // A failure after the technician cancelled is only logged, not shown.
        if (OnMessageBox && !FCancelled)
            OnMessageBox(true, Message(QStringLiteral("StrUpdateFailed"),
                                       QStringLiteral("Le téléchargement de la mise à jour a échoué.")));
        cxButtonAvailable->setEnabled(true);
    };
    // Once the download finishes the dialog closes as rejected, so no login follows.
    FWebUpdate->OnAfterDownload = [this](const QString&) { done(QDialog::Rejected); };

    FormCreate(localServer);
}

TFormLogin::~TFormLogin() = default;

void TFormLogin::FormCreate(bool localServer)
{
    ConfigureBackOffice(localServer);
    setLanguageFile(QStringLiteral("login.ini"));
    TfBase::FormCreate();
    InitForm();
    // The remember box follows the setting stored for the last technician.
    if (KelmorSettings)
        cbRetainLogin->setChecked(KelmorSettings->getKeepLogin(KelmorSettings->getLastTechnician()));
    ApplyTexts();
    setViewLanguageBar(true);
    // Centres the window on the primary screen's free area; without a screen it stays where it was
    // placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormLogin::SetProgressVisible(bool visible)
{
    // Styled when first shown: a style sheet costs the window's opening time.
    if (visible && ProgressBar1->styleSheet().isEmpty())
        ProgressBar1->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #DEDEDE; border-radius: 3px; }"
                                                   "QProgressBar::chunk { background: #18A8C8; }"));
    ProgressBar1->setVisible(visible);
}

void TFormLogin::ApplyTexts()
{
    setWindowTitle(QStringLiteral("Brevion® Connect ") + ApplicationVersion(QStringLiteral("short")));
    cbRetainLogin->setText(Message(QStringLiteral("StrRetainLogin"), QStringLiteral("Mémoriser les identifiants")));
    cxTextEditLogin->setToolTip(cxTextEditLogin->placeholderText());
    cxTextEditPassword->setToolTip(cxTextEditPassword->placeholderText());
}

void TFormLogin::FillFromSettings()
{
    if (!KelmorSettings)
        return;
    const QString last = KelmorSettings->getLastTechnician().trimmed();
    if (!last.isEmpty())
        cxTextEditLogin->setText(last);
    cbRetainLogin->setChecked(KelmorSettings->getKeepLogin(last));
    // The remembered password is filled in only when remembering is on and a last technician is
    // known.
    if (cbRetainLogin->isChecked() && !last.isEmpty())
        cxTextEditPassword->setText(KelmorSettings->rememberedPassword(last));
    (cxTextEditLogin->text().isEmpty() ? cxTextEditLogin : cxTextEditPassword)->setFocus();
}

qint32 TFormLogin::UserId() const
{
    return FService->UserId;
}

QString TFormLogin::Message(const QString& key, const QString& french)
{
    // An empty translation falls back to the built-in text.
    const QString text = Translate(key);
    return text.isEmpty() ? french : text;
}

void TFormLogin::cxButtonCancelClick()
{
    reject();
}

void TFormLogin::reject()
{
    // FBusy is true only while cxButtonAvailableClick waits on the login. The first cancel marks
    // the cancellation and tells the transport; further cancels do nothing more. Escape and
    // closing the window also arrive here through QDialog.
    if (FBusy) {
        // The login waits for the back office: give it up, keep the window.
        if (!FCancelled) {
            FCancelled = true;
            THttpTransport::setCancelled(true);
        }
        return;
    }
    TfBase::reject();
}

void TFormLogin::SetWaiting(bool waiting)
{
    // While the back office is waited for, only the cancel button acts: the
    // transfers let the technician's input through for it.
    THttpTransport::setUserInputDuringCalls(waiting);
    // The fields and the language bar are disabled, so the cancel button stays the only control
    // that acts.
    cxTextEditLogin->setEnabled(!waiting);
    cxTextEditPassword->setEnabled(!waiting);
    cbRetainLogin->setEnabled(!waiting);
    if (LanguageBar())
        LanguageBar()->setEnabled(!waiting);
    if (waiting) {
        // The Quit text is kept so it can be restored when the wait ends; meanwhile the button
        // reads as cancel.
        FQuitText = cxButtonCancel->text();
        cxButtonCancel->setText(Message(QStringLiteral("StrLoginCancel"), QStringLiteral("&Annuler")));
        FWaitStartMs = TClock::now();
        FWaitTimer->start();
        cxButtonCancel->setDefault(false);
        // Focus moves to cancel, the only active control during the wait.
        cxButtonCancel->setFocus(Qt::OtherFocusReason);
    } else {
        cxButtonCancel->setText(FQuitText);
        FWaitTimer->stop();
        cxLabelWait->hide();
    }
}

void TFormLogin::ShowWait()
{
    // What is waited for, and since when, once the wait passes two seconds.
    const qint64 seconds = (TClock::now() - FWaitStartMs) / 1000;
    // Nothing is shown under two seconds, so quick logins never flash the label; a wait of 3,500
    // ms shows 3 s.
    if (seconds < 2)
        return;
    // During an update check the update label's text names the wait; otherwise the wait names the
    // server connection.
    const QString what = cxLabelUpdate->isVisible() && !cxLabelUpdate->text().isEmpty()
                             ? cxLabelUpdate->text()
                             : Message(QStringLiteral("StrLoginConnecting"), QStringLiteral("Connexion au serveur"));
    cxLabelWait->setText(
        Message(QStringLiteral("StrLoginWaiting"), QStringLiteral("%1 — depuis %2 s")).arg(what).arg(seconds));
    cxLabelWait->show();
}

void TFormLogin::UpdateCheck(bool run)
{
    WriteLog(QStringLiteral("Vérification de la mise à jour"));
    ProgressBar1->setRange(0, 3);
    ProgressBar1->setValue(0);
    cxLabelUpdate->setText(
        Message(QStringLiteral("StrUpdateChecking"), QStringLiteral("Vérification des mises à jours")));
    cxLabelUpdate->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    FWebUpdate->ProductURL = UpdatePageAddress();
    FWebUpdate->Version = ApplicationVersion(QStringLiteral("Short"));
    if (run && !FWebUpdate->ProductURL.isEmpty())
        FWebUpdate->CheckForUpdate();
}

void TFormLogin::cxButtonAvailableClick()
{
    // Guards against re-entry: the transfers let input through, so a second click can arrive while
    // Login still runs.
    if (FBusy)
        return;
    FBusy = true;
    FCancelled = false;
    cxButtonAvailable->setEnabled(false);
    SetWaiting(true);
    TLoginService::TOutcome outcome = TLoginService::TOutcome::StayOpen;
    QString failure;
    // A technician who gives up hears nothing more of this login than that.
    const auto originalMessage = FService->OnMessage;
    // Once FCancelled is set, this wrapper drops every message. The original callback is restored
    // right after the call, whether Login returned or threw.
    FService->OnMessage = [this, originalMessage](TLoginService::TMessageKind kind, const QString& key,
                                                  const QString& text) {
        if (!FCancelled && originalMessage)
            originalMessage(kind, key, text);
    };
    {
        // The busy cursor lasts exactly as long as the call.
        const TBusyCursor busy;
        try {
            outcome = FService->Login(cxTextEditLogin->text(), cxTextEditPassword->text(), cbRetainLogin->isChecked());
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    FService->OnMessage = originalMessage;
    // Measured before SetWaiting(false), so the cancel message reports the full wait.
    const qint64 waited = (TClock::now() - FWaitStartMs) / 1000;
    SetWaiting(false);
    // Clears the transport's cancel flag so the next login's transfers run.
    THttpTransport::setCancelled(false);
    FBusy = false;
    cxButtonAvailable->setEnabled(true);
    // After a cancel, the outcome and any failure are discarded: the technician gets a single note
    // with the wait time, and focus returns to the password.
    if (FCancelled) {
        ProgressBar1->hide();
        cxLabelUpdate->hide();
        const QString cause = Message(QStringLiteral("StrLoginCancelledWhat"),
                                      QStringLiteral("le serveur n'avait pas répondu après %1 s"))
                                  .arg(waited);
        WriteLog(QStringLiteral("Connexion abandonnée par le technicien après %1 s").arg(waited));
        if (OnMessageBox)
            OnMessageBox(false, Message(QStringLiteral("StrLoginCancelled"),
                                        QStringLiteral("Connexion abandonnée par le technicien : %1"))
                                    .arg(cause));
        cxTextEditPassword->setFocus(Qt::OtherFocusReason);
        return;
    }
    ProgressBar1->hide();
    cxLabelUpdate->hide();
    // A failure is logged and shown as an error, and the dialog stays open for another try.
    if (!failure.isEmpty()) {
        WriteLog(QStringLiteral("Connexion interrompue : ") + failure);
        if (OnMessageBox)
            OnMessageBox(true, failure);
        return;
    }
    // Only LoggedIn closes the dialog; any other outcome leaves it open.
    if (outcome == TLoginService::TOutcome::LoggedIn)
        accept();
}

#include "moc_LoginWindow.cpp"
