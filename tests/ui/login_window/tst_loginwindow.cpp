// The login window against the stub back office: online, refused, offline with
// a known user, an unknown user and a wrong password, and the keep-login flag
// stored for the previous technician.
#include "BackOfficeConfig.h"
#include "Brand.h"
#include "HttpTransport.h"
#include "Installation.h"
#include "Log.h"
#include "LoginWindow.h"
#include "Settings.h"
#include "StubServer.h"
#include "TestSupport.h"
#include "UsageStats.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// Reads the whole usage-statistics file as Latin-1, giving an empty string when it cannot be
// opened. offline compares this text before and after a login.
QString statsText()
{
    QFile f(StatFileName());
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

class TestLoginWindow : public QObject
{
    Q_OBJECT

    TStubServer FStub;
    // Texts of the boxes marked as errors. FWarnings holds the rest, and init clears both before
    // each test function.
    QStringList FErrors;
    QStringList FWarnings;

    // A window as start-up fills it, with its message boxes captured.
    std::unique_ptr<TFormLogin> makeWindow()
    {
        auto w = std::make_unique<TFormLogin>(false);
        // Routes each message box into the two lists, so no modal box blocks a test.
        w->OnMessageBox = [this](bool error, const QString& text) { (error ? FErrors : FWarnings) << text; };
        // Any update offer is declined, so a login never goes into an update.
        w->OnOfferUpdate = [](const QString&, const QString&) { return false; };
        // Both hooks are set before FillFromSettings, so a box raised while filling would be
        // captured too.
        w->FillFromSettings();
        return w;
    }

    // Types and presses Enter, as the technician does; answers whether the
    // window closed with OK.
    bool login(TFormLogin& w, const QString& user, const QString& password)
    {
        w.show();
        w.cxTextEditLogin->setText(user);
        w.cxTextEditPassword->setText(password);
        // 0 is QDialog::Rejected. Clearing the result keeps an earlier accept on the same window
        // from reading as this login's outcome; slowServerCanBeGivenUp logs in twice on one
        // window.
        w.setResult(0);
        // The result is read as soon as the key press returns, so the login must finish inside
        // keyClick. In slowServerCanBeGivenUp, the single-shot timer fires during this call.
        QTest::keyClick(w.cxTextEditPassword, Qt::Key_Return);
        return w.result() == QDialog::Accepted;
    }

private slots:
    void initTestCase()
    {
        // The language root needs the trailing slash.
        TfBase::setLanguageRoot(TestSupport::sourcePath(QStringLiteral("lang")) + u'/');
        QString error;
        // One stub server serves every test function; its start error becomes the failure text.
        QVERIFY2(FStub.start(&error), qPrintable(error));
        FStub.installAsBackOffice();
        CreateLogs();
        // The logs and settings are made once and persist across test functions. refused expects
        // the last technician that online left, so the order of the slots matters.
        CreateKelmorSettings();
    }

    void init()
    {
        FErrors.clear();
        FWarnings.clear();
        // Each test starts with the network reported as up; offline sets it down itself.
        setNetworkStateOverride(true);
    }

    void windowAtFirstUse()
    {
        auto w = makeWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Brevion® Connect ") + ApplicationVersion(QStringLiteral("short")));
        // The window opens at a fixed size.
        QCOMPARE(w->size(), QSize(415, 240));
        QVERIFY(w->cxTextEditLogin->text().isEmpty());
        QVERIFY(!w->cbRetainLogin->isChecked());
        QCOMPARE(w->cxTextEditPassword->echoMode(), QLineEdit::Password);
        // As the default button, it is pressed by Enter in either field.
        QVERIFY(w->cxButtonAvailable->isDefault());
        QVERIFY(w->cxLabelUpdate->isHidden());
        QVERIFY(w->ProgressBar1->isHidden());
        // The French text, because settings start in language 0.
        QCOMPARE(w->cbRetainLogin->text(), QStringLiteral("Mémoriser les identifiants"));
        w->cxButtonCancel->click();
        QCOMPARE(w->result(), int(QDialog::Rejected));
    }

    // The product's name is the drawing the build made, the same as the program
    // draws it now; the buttons show where the keyboard is.
    void nameAndButtonsAsDrawn()
    {
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The brand label is found by object name; it is a widget, not a QLabel.
        auto* name = w->findChild<QWidget*>(QStringLiteral("lblBrand"));
        QVERIFY(name);
        QCOMPARE(name->accessibleName(), QStringLiteral("Brevion® Connect"));
        // Drawn at the widget's device pixel ratio, so the comparison holds on high-density
        // screens.
        const QImage drawn = Brand::draw(name->devicePixelRatioF());
        QImage expected(name->size() * name->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(name->devicePixelRatioF());
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            // The drawing sits at x 0 and is centred vertically in logical pixels. For example, a
            // 60-pixel-high label with a drawing 80 pixels high at ratio 2 (40 logical) puts it at
            // y 10.
            painter.drawImage(QPointF(0, (name->height() - drawn.height() / drawn.devicePixelRatio()) / 2), drawn);
        }
        // Both images are converted to the same format, so the comparison is pixel by pixel.
        QCOMPARE(name->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);

        for (QPushButton* button : {w->cxButtonAvailable, w->cxButtonCancel}) {
            w->cxTextEditLogin->setFocus();
            // Focus moves through the event loop, so the checks poll until it has changed.
            QTRY_VERIFY(!button->hasFocus());
            const QImage away = button->grab().toImage();
            button->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(button->hasFocus());
            // A focused button must draw differently from the same button without focus.
            QVERIFY2(button->grab().toImage() != away, qPrintable(button->objectName()));
        }
        w->close();
    }

    void online()
    {
        auto w = makeWindow();
        // The stub accepts these credentials.
        QVERIFY(login(*w, QStringLiteral("demo"), QStringLiteral("brevion-demo")));
        QVERIFY(FErrors.isEmpty() && FWarnings.isEmpty());
        // The stub answers with user id 42.
        QCOMPARE(w->UserId(), 42);
        QCOMPARE(KelmorSettings->getLastTechnician(), QStringLiteral("demo"));
        QCOMPARE(KelmorSettings->UserID(), 42);
        // The authorised devices and the password are stored on an online login. The known-user
        // row of offline relies on them.
        QCOMPARE(KelmorSettings->getTechnicianAuthorizedDevices(QStringLiteral("demo")), QStringLiteral("12345"));
        QVERIFY(KelmorSettings->checkTechnicianPassword(QStringLiteral("demo"), QStringLiteral("brevion-demo")));
        // The statistics line starts with the user id and records that the network was seen.
        QVERIFY(statsText().contains(QStringLiteral("42;CONNECTION;")));
        QVERIFY(statsText().contains(QStringLiteral(";NETWORK DETECTED")));
    }

    void refused()
    {
        auto w = makeWindow();
        QVERIFY(!login(*w, QStringLiteral("suspendu"), QStringLiteral("suspendu")));
        // The server's refusal text is shown as one error box.
        QCOMPARE(FErrors, QStringList{QStringLiteral("Compte suspendu, contactez le support")});
        QVERIFY(!KelmorSettings->hasTechnicianPassword(QStringLiteral("suspendu")));
        // A refused login leaves the previous technician in place.
        QCOMPARE(KelmorSettings->getLastTechnician(), QStringLiteral("demo"));
        QVERIFY(w->isVisible()); // stays open for another try
    }

    void offline_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("warning");
        QTest::newRow("known user") << "demo"
                                    << "brevion-demo" << true << QString();
        // Only the case differs from the stored password, so the offline check is case-sensitive.
        QTest::newRow("wrong password, other case")
            << "demo"
            << "Brevion-demo" << false << QStringLiteral("Identifiant ou mot de passe incorrect.");
        // Nothing is stored for this user, so offline the window can only say the server is
        // unreachable.
        QTest::newRow("unknown user") << "nobody"
                                      << "brevion-demo" << false << QStringLiteral("Le serveur est injoignable");
    }

    void offline()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QFETCH(QString, warning);
        setNetworkStateOverride(false);
        // A failed offline login must leave the statistics file exactly as it was.
        const QString before = statsText();
        auto w = makeWindow();
        QCOMPARE(login(*w, user, password), accepted);
        QVERIFY(FErrors.isEmpty());
        if (accepted) {
            QVERIFY(FWarnings.isEmpty());
            // Only the text appended during this login is searched, so entries from earlier tests
            // cannot satisfy it.
            QVERIFY(statsText().mid(before.size()).contains(QStringLiteral(";CONNECTION;")));
            QVERIFY(statsText().mid(before.size()).contains(QStringLiteral(";NO NETWORK")));
        } else {
            QCOMPARE(FWarnings.size(), 1);
            // Only the start of the warning is fixed; the window may add more after it.
            QVERIFY2(FWarnings.first().startsWith(warning), qPrintable(FWarnings.first()));
            QCOMPARE(statsText(), before);
        }
    }

    // The box belongs to the technician of the previous login; the password
    // field is filled only from the OS credential store (none here).
    void keepLoginForPreviousTechnician()
    {
        KelmorSettings->setLastTechnician(QStringLiteral("demo"));
        // The flag starts cleared for the previous technician, so the box opens unticked.
        KelmorSettings->setKeepLogin(QStringLiteral("demo"), false);
        auto w = makeWindow();
        QCOMPARE(w->cxTextEditLogin->text(), QStringLiteral("demo"));
        QVERIFY(!w->cbRetainLogin->isChecked());
        w->cbRetainLogin->setChecked(true);
        // The box is ticked while another user logs in. The flag is stored for the technician the
        // window was filled for, not for the one who logged in.
        QVERIFY(login(*w, QStringLiteral("paul"), QStringLiteral("paul-pass")));
        QVERIFY(KelmorSettings->getKeepLogin(QStringLiteral("demo")));
        QVERIFY(!KelmorSettings->getKeepLogin(QStringLiteral("paul")));
        QCOMPARE(KelmorSettings->getLastTechnician(), QStringLiteral("paul"));

        // The last technician is put back so the next window fills with the same name.
        KelmorSettings->setLastTechnician(QStringLiteral("demo"));
        auto again = makeWindow();
        QCOMPARE(again->cxTextEditLogin->text(), QStringLiteral("demo"));
        QVERIFY(again->cbRetainLogin->isChecked());
        // The password is filled from the remembered password, and the second check makes sure the
        // filled text does not contain argon2.
        QCOMPARE(again->cxTextEditPassword->text(), KelmorSettings->rememberedPassword(QStringLiteral("demo")));
        QVERIFY(!again->cxTextEditPassword->text().contains(QStringLiteral("argon2")));
    }

    // A back office that takes the call and does not answer: after two seconds
    // the window says what it waits for and since when; Cancel (or Escape) gives
    // the login up at once with its cause, and the window stays for another try.
    void slowServerCanBeGivenUp_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape") << true;
    }

    void slowServerCanBeGivenUp()
    {
        QFETCH(bool, escape);
        // The stub delays each answer by 6000 ms. The switches are a JSON object, and an empty
        // object clears them.
        FStub.setSwitches("{\"slowMs\":6000}");
        auto w = makeWindow();
        QString waiting;
        QString cancelText;
        bool editsDisabled = false;
        // 2600 ms is past the two seconds after which the wait text shows, and still inside the
        // stub's delay. The lambda records the state and then gives the login up, running while
        // login() waits in its key press.
        QTimer::singleShot(2600, w.get(), [&] {
            waiting = w->cxLabelWait->isVisible() ? w->cxLabelWait->text() : QString();
            cancelText = w->cxButtonCancel->text();
            editsDisabled = !w->cxTextEditLogin->isEnabled() && !w->cxTextEditPassword->isEnabled();
            if (escape)
                QTest::keyClick(w.get(), Qt::Key_Escape);
            else
                w->cxButtonCancel->click();
        });
        QVERIFY(!login(*w, QStringLiteral("demo"), QStringLiteral("brevion-demo")));
        // The wait text must start with a non-blank character, then an em dash and the seconds
        // waited so far.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\S.* — depuis \\d+ s$")).match(waiting).hasMatch(),
                 qPrintable(waiting));
        // During the wait the button reads Cancel; once the login is given up it goes back to
        // Quit.
        QCOMPARE(cancelText, QStringLiteral("&Annuler"));
        QVERIFY(editsDisabled);
        QCOMPARE(FWarnings.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^Connexion abandonnée par le technicien : le serveur n'avait pas "
                                                   "répondu après \\d+ s$"))
                     .match(FWarnings.first())
                     .hasMatch(),
                 qPrintable(FWarnings.first()));
        QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.join(u'|')));
        QVERIFY(w->isVisible());
        QVERIFY(w->LoginCancelled());
        QCOMPARE(w->cxButtonCancel->text(), QStringLiteral("&Quitter"));
        QVERIFY(w->cxTextEditLogin->isEnabled() && w->cxTextEditPassword->isEnabled());
        QVERIFY(w->cxLabelWait->isHidden());
        // The transport's cancel state is cleared, so the retry below is not refused.
        QVERIFY(!THttpTransport::cancelled());
        // The stub finishes the abandoned call before it takes the next one.
        FStub.setSwitches("{}");
        FWarnings.clear();
        // The same window logs in again; login() clears the earlier result first.
        QVERIFY(login(*w, QStringLiteral("demo"), QStringLiteral("brevion-demo")));
        QVERIFY(FWarnings.isEmpty() && FErrors.isEmpty());
    }
};

QTEST_MAIN(TestLoginWindow)
#include "tst_loginwindow.moc"
