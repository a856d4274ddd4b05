/*
 * Tests how windows derived from TfBase translate themselves from per-language INI files.
 * initTestCase writes four language folders under a temporary root. In each folder, every text
 * carries the folder's code and every picture colour carries its index, so a test can read back
 * which folder was used. FormCreate takes the stored language index and picks the folder. InitForm
 * then applies the [LANGUAGE] captions and [IMAGE] pictures to controls by object name, while
 * Translate and StrTranslate read [MESSAGE] texts from the window's file and from the shared misc
 * catalogue. Tests that change the stored language set it back to 0 at their end, and init unloads
 * the shared catalogue before each test.
 */
#include "FormBase.h"
#include "Image.h"
#include "ImageButton.h"
#include "LanguageBar.h"
#include "Log.h"
#include "MiscCatalog.h"
#include "Panel.h"
#include "Picture.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const char* const kCodes[4] = {"fr", "gb", "de", "es"};

// Truncates any earlier file, so a test can rewrite a language file in place; the CRLF line ends
// in the callers' texts are written as they stand.
void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// An 8x8 image of one colour; colourOf reads back only pixel (0,0), so each picture is known by
// its colour alone.
void writeSolid(const QString& path, const QColor& colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path));
}

// A null pixmap gives an invalid QColor, which equals none of the marker colours, so a check that
// expects a loaded picture fails when none was set.
QColor colourOf(const QPixmap& pixmap)
{
    return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(0, 0);
}

// A window as the application builds them: controls owned by the window.
class TTestWindow : public TfBase
{
public:
    // Each object name is the key looked up in win.ini, and the designed texts carry no language
    // code, so a test can tell an untouched control from a translated one.
    TTestWindow()
    {
        setWindowTitle(QStringLiteral("Designed"));
        lblTitle = new QLabel(QStringLiteral("Titre"), this);
        lblTitle->setObjectName(QStringLiteral("lblTitle"));
        btnGo = new QPushButton(QStringLiteral("Aller"), this);
        btnGo->setObjectName(QStringLiteral("btnGo"));
        pnlAlarm = new TPanel(this);
        pnlAlarm->setObjectName(QStringLiteral("pnlAlarm"));
        pnlAlarm->setCaption(QStringLiteral("Aucune"));
        grpInfo = new QGroupBox(QStringLiteral("Informations"), this);
        grpInfo->setObjectName(QStringLiteral("grpInfo"));
        edtName = new QLineEdit(grpInfo); // nested: still translated
        edtName->setObjectName(QStringLiteral("edtName"));
        edtName->setPlaceholderText(QStringLiteral("Lieu"));
        cbKeep = new QCheckBox(QStringLiteral("Mémoriser"), this);
        cbKeep->setObjectName(QStringLiteral("cbKeep"));
        // win.ini lists btnBroken with a picture file that is never written, btnShort with only
        // four pictures, and btnStart with five and a space after the first comma; only btnStart
        // is expected to load.
        btnBroken = new TImageButton(this);
        btnBroken->setObjectName(QStringLiteral("btnBroken"));
        btnShort = new TImageButton(this);
        btnShort->setObjectName(QStringLiteral("btnShort"));
        btnStart = new TImageButton(this);
        btnStart->setObjectName(QStringLiteral("btnStart"));
        // imgMain names an existing main.png, imgMissing a missing file, and imgBoth has both a
        // [LANGUAGE] and an [IMAGE] entry.
        imgMain = new TImage(this);
        imgMain->setObjectName(QStringLiteral("imgMain"));
        imgMissing = new TImage(this);
        imgMissing->setObjectName(QStringLiteral("imgMissing"));
        imgBoth = new TImage(this);
        imgBoth->setObjectName(QStringLiteral("imgBoth"));
        // Made after the picture buttons, so its translation shows that a faulty button entry does
        // not stop the controls after it.
        lblLast = new QLabel(QStringLiteral("Dernier"), this);
        lblLast->setObjectName(QStringLiteral("lblLast"));
        // Only names the file; it is read from the folder chosen at FormCreate, and a test may
        // call setLanguageFile again before FormCreate to point at another file.
        setLanguageFile(QStringLiteral("win.ini"));
    }

    QLabel* lblTitle;
    QPushButton* btnGo;
    TPanel* pnlAlarm;
    QGroupBox* grpInfo;
    QLineEdit* edtName;
    QCheckBox* cbKeep;
    TImageButton* btnBroken;
    TImageButton* btnShort;
    TImageButton* btnStart;
    TImage* imgMain;
    TImage* imgMissing;
    TImage* imgBoth;
    QLabel* lblLast;
};

// The main window's language file and two of its controls, as designed before translation.
class TMainLikeWindow : public TfBase
{
public:
    // Both captions start as "designed", so any other text after InitForm came from main.ini or
    // from a built-in text.
    TMainLikeWindow()
    {
        btnHistoric = new QPushButton(QStringLiteral("designed"), this);
        btnHistoric->setObjectName(QStringLiteral("btnHistoric"));
        btnReport = new QPushButton(QStringLiteral("designed"), this);
        btnReport->setObjectName(QStringLiteral("btnReport"));
        setLanguageFile(QStringLiteral("main.ini"));
    }

    QPushButton* btnHistoric;
    QPushButton* btnReport;
};

} // namespace

// The temporary root lives for the whole run, so every test reads the same four folders.
class TstFormBase : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir root;
    // The (7,7,7) picture set on controls before translation; that colour is written to no
    // language file, so a control still showing it was left as designed.
    QPixmap designed;

    // One language folder per code; each language's texts carry its code so a
    // test sees which folder was read.
    void writeLanguage(const QString& code, int index)
    {
        const QString folder = root.filePath(code);
        QVERIFY(QDir().mkpath(folder));
        // Only red varies with the index: gb (index 1) gets main.png (10,100,200), fr (index 0)
        // gets (0,100,200).
        const QColor base(10 * index, 100, 200);
        // The five button pictures differ in their first two components, 1 to 5 in the order n, d,
        // h, s, x, and carry the folder index in blue: de's d.png is (2,2,2).
        writeSolid(folder + "/n.png", QColor(1, 1, index));
        writeSolid(folder + "/d.png", QColor(2, 2, index));
        writeSolid(folder + "/h.png", QColor(3, 3, index));
        writeSolid(folder + "/s.png", QColor(4, 4, index));
        writeSolid(folder + "/x.png", QColor(5, 5, index));
        writeSolid(folder + "/main.png", base);
        // %1 is the folder code, so every translated text ends in it; absent.png is never written,
        // which gives btnBroken and imgMissing a missing file.
        writeText(folder + "/win.ini", QStringLiteral("[LANGUAGE]\r\n"
                                                      "FormTitleTitle=Essai %1\r\n"
                                                      "LBLTITLE=Titre %1\r\n" // the key differs in case only
                                                      "btnGo=Aller %1\r\n"
                                                      "pnlAlarm=Aucune %1\r\n"
                                                      "grpInfo=Infos %1\r\n"
                                                      "edtName=Lieu %1\r\n"
                                                      "cbKeep=Garder %1\r\n"
                                                      "imgBoth=Texte %1\r\n"
                                                      "lblLast=Dernier %1\r\n"
                                                      "[IMAGE]\r\n"
                                                      "btnBroken=n.png,d.png,absent.png,s.png,x.png\r\n"
                                                      "btnShort=n.png,d.png,h.png,s.png\r\n"
                                                      "btnStart=n.png, d.png,h.png,s.png,x.png\r\n"
                                                      "imgMain=main.png\r\n"
                                                      "imgMissing=absent.png\r\n"
                                                      "imgBoth=main.png\r\n"
                                                      "[MESSAGE]\r\n"
                                                      "StrHello=Bonjour %1\r\n")
                                           .arg(code));
        // The shared catalogue StrTranslate reads; StrShared's suffix tells which folder it came
        // from.
        writeText(folder + "/misc.ini", QStringLiteral("[MESSAGE]\r\nStrShared=Commun %1\r\n").arg(code));
    }

    // The tests set this before FormCreate, which is where a window takes the stored index up.
    void setStoredLanguage(int index) { KelmorSettings->setLanguage(index); }

    // A missing or unreadable log gives an empty text, so a check for a logged name fails and
    // prints what was read.
    QString logText() const
    {
        QFile file(gLog->FileName());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        for (int i = 0; i < 4; ++i)
            writeLanguage(QString::fromLatin1(kCodes[i]), i);
        // Set before any window is made; missingKeysFallBackToTheBuiltInTexts swaps in its own
        // root and puts this one back.
        TfBase::setLanguageRoot(root.path());
        // Settings and log are made once for the whole run; setStoredLanguage and logText rely on
        // them.
        CreateKelmorSettings();
        CreateLogs();
        QVERIFY(KelmorSettings);
        designed = QPixmap(8, 8);
        designed.fill(QColor(7, 7, 7));
    }

    // Runs before each test, so each test loads the shared catalogue afresh from its own window's
    // folder.
    void init() { MiscCatalog::unload(); }

    void strTranslateAnswersDefaultBeforeAnyWindow()
    {
        // With no catalogue loaded, StrTranslate returns the default it is given, even for a key
        // that misc.ini holds.
        QCOMPARE(StrTranslate(QStringLiteral("StrShared"), QStringLiteral("défaut")), QStringLiteral("défaut"));
    }

    void languageIndexChoosesTheFolder_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("code");
        QTest::newRow("0 French") << 0 << "fr";
        QTest::newRow("1 English") << 1 << "gb";
        QTest::newRow("2 German") << 2 << "de";
        QTest::newRow("3 Spanish") << 3 << "es";
        // 4 and -1 lie outside 0..3; both are expected to fall back to index 0.
        QTest::newRow("4 falls back to French") << 4 << "fr";
        QTest::newRow("-1 falls back to French") << -1 << "fr";
    }

    void languageIndexChoosesTheFolder()
    {
        QFETCH(int, stored);
        QFETCH(QString, code);
        setStoredLanguage(stored);
        TTestWindow window;
        // FormCreate picks the folder and loads the shared catalogue before InitForm runs:
        // StrTranslate already answers with the folder's text.
        window.FormCreate();
        QCOMPARE(window.CodeLangueToString(), code);
        QVERIFY(window.Language() >= 0 && window.Language() <= 3);
        QCOMPARE(window.LanguageFolder(), root.path() + "/" + code + "/");
        QCOMPARE(StrTranslate(QStringLiteral("StrShared"), QString()), "Commun " + code);
        window.InitForm();
        // The file's key is LBLTITLE and the lookup below uses strhello; both still match, so keys
        // are matched regardless of case.
        QCOMPARE(window.lblTitle->text(), "Titre " + code);
        QCOMPARE(window.Translate(QStringLiteral("strhello")), "Bonjour " + code);
        QCOMPARE(window.GetLanguageStr(), QString());
        setStoredLanguage(0);
    }

    void captionHintOrPictureByKind()
    {
        setStoredLanguage(1);
        TTestWindow window;
        window.imgBoth->setPicture(designed);
        window.imgMissing->setPicture(designed);
        window.FormCreate();
        window.InitForm();

        // The title is FormTitleTitle's text, then " - ", then the short application version.
        QCOMPARE(window.windowTitle(), "Essai gb - " + ApplicationVersion(QStringLiteral("short")));
        QCOMPARE(window.lblTitle->text(), QStringLiteral("Titre gb"));
        QCOMPARE(window.btnGo->text(), QStringLiteral("Aller gb"));
        QCOMPARE(window.pnlAlarm->Caption(), QStringLiteral("Aucune gb"));
        QCOMPARE(window.grpInfo->title(), QStringLiteral("Infos gb"));
        QCOMPARE(window.edtName->placeholderText(), QStringLiteral("Lieu gb"));
        // Only the placeholder takes the entry; the edit's own text stays empty.
        QCOMPARE(window.edtName->text(), QString());
        // Check boxes are not among the kinds that take a caption.
        QCOMPARE(window.cbKeep->text(), QStringLiteral("Mémoriser"));
        // A "LANGUAGE" entry wins: no picture for a component that has both.
        QCOMPARE(colourOf(window.imgBoth->Picture()), QColor(7, 7, 7));
        // A plain image whose file exists gets it; a missing one keeps its designed picture.
        QCOMPARE(colourOf(window.imgMain->Picture()), QColor(10, 100, 200));
        QCOMPARE(colourOf(window.imgMissing->Picture()), QColor(7, 7, 7));
        setStoredLanguage(0);
    }

    void pictureButtonTakesFivePicturesInOrder()
    {
        setStoredLanguage(2);
        TTestWindow window;
        window.FormCreate();
        window.InitForm();
        TImageButton* button = window.btnStart;
        // With de (index 2), every picture's blue is 2, and the first components follow the file's
        // order: normal, down, enter, shown, disabled; the space after the first comma still lets
        // d.png load.
        QCOMPARE(colourOf(button->PicNormal()), QColor(1, 1, 2));
        QCOMPARE(colourOf(button->PicDown()), QColor(2, 2, 2));
        QCOMPARE(colourOf(button->PicEnter()), QColor(3, 3, 2));
        QCOMPARE(colourOf(button->Picture()), QColor(4, 4, 2)); // the one shown at once
        QCOMPARE(colourOf(button->PicDisable()), QColor(5, 5, 2));
        setStoredLanguage(0);
    }

    void brokenPictureButtonsAreLoggedAndTheRestTranslated()
    {
        // The stored language is 0 here, so lblLast is expected in French.
        TTestWindow window;
        QPixmap mark(8, 8);
        mark.fill(QColor(9, 9, 9));
        // The (9,9,9) mark shows that a faulty entry leaves a button's pictures as they were
        // rather than loading part of the list.
        window.btnBroken->setPicNormal(mark);
        window.btnShort->setPicNormal(mark);
        window.FormCreate();
        window.InitForm();
        // Both faulty buttons keep their pictures...
        QCOMPARE(colourOf(window.btnBroken->PicNormal()), QColor(9, 9, 9));
        QCOMPARE(colourOf(window.btnShort->PicNormal()), QColor(9, 9, 9));
        // btnBroken's d.png exists yet is not loaded: nothing of a faulty entry is applied.
        QVERIFY(window.btnBroken->PicDown().isNull());
        // ...the controls made after them are translated...
        QCOMPARE(window.btnStart->PicNormal().isNull(), false);
        QCOMPARE(window.lblLast->text(), QStringLiteral("Dernier fr"));
        // ...and the log says why.
        const QString log = logText();
        QVERIFY2(log.contains(QStringLiteral("btnBroken")) && log.contains(QStringLiteral("absent.png")),
                 qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("btnShort")));
    }

    void emptyTitleLeavesTheTitle()
    {
        const QString folder = root.filePath(QStringLiteral("fr"));
        // Written into the fr folder, holding only an empty title and no other keys.
        writeText(folder + "/blank.ini", QStringLiteral("[LANGUAGE]\r\nFormTitleTitle=\r\n"));
        TTestWindow window;
        window.setLanguageFile(QStringLiteral("blank.ini"));
        window.FormCreate();
        window.InitForm();
        QCOMPARE(window.windowTitle(), QStringLiteral("Designed"));
        QCOMPARE(window.lblTitle->text(), QStringLiteral("Titre")); // missing key: unchanged
        // StrHello has no built-in text, so a file without it gives an empty text.
        QCOMPARE(window.Translate(QStringLiteral("StrHello")), QString());
    }

    void missingLanguageFileReadsAsEmpty()
    {
        TTestWindow window;
        // A file that does not exist reads as an empty one: no control changes and no message is
        // found.
        window.setLanguageFile(QStringLiteral("nowhere.ini"));
        window.FormCreate();
        window.InitForm();
        QCOMPARE(window.lblTitle->text(), QStringLiteral("Titre"));
        QCOMPARE(window.Translate(QStringLiteral("StrHello")), QString());
    }

    // A language file that lacks keys, and no shared catalogue at all: each
    // missing text is the built-in French one, never an empty text or a key.
    void missingKeysFallBackToTheBuiltInTexts()
    {
        QTemporaryDir partial;
        QVERIFY(QDir().mkpath(partial.filePath(QStringLiteral("gb"))));
        writeText(partial.filePath(QStringLiteral("gb/main.ini")),
                  QStringLiteral("[LANGUAGE]\r\nbtnHistoric=HISTORY\r\n"
                                 "[MESSAGE]\r\nStrTestFailed=Test over: not conform.\r\n"));
        // The scope guard restores the shared root and French even when a failed check returns
        // early.
        TfBase::setLanguageRoot(partial.path());
        setStoredLanguage(1);
        const auto restore = qScopeGuard([this] {
            TfBase::setLanguageRoot(root.path());
            setStoredLanguage(0);
        });
        TMainLikeWindow window;
        window.FormCreate();
        window.InitForm();
        QCOMPARE(window.btnHistoric->text(), QStringLiteral("HISTORY"));
        // gb/main.ini has no btnReport entry, so the built-in French caption replaces the designed
        // text.
        QCOMPARE(window.btnReport->text(), QStringLiteral("&RAPPORT"));
        QCOMPARE(window.Translate(QStringLiteral("StrTestFailed")), QStringLiteral("Test over: not conform."));
        QCOMPARE(window.Translate(QStringLiteral("StrConnectionLost")),
                 QStringLiteral("La connexion avec le compresseur a été perdue : le test est interrompu."));
        // A key with neither a file entry nor a built-in text gives an empty text, not the key.
        QCOMPARE(window.Translate(QStringLiteral("StrNoSuchKey")), QString());
        // The shared catalogue: gb/misc.ini is missing.
        QVERIFY(MiscCatalog::isLoaded());
        // Although gb/misc.ini is missing, the catalogue counts as loaded and answers with
        // built-in French; only a key it has no text for returns the caller's default.
        QCOMPARE(StrTranslate(QStringLiteral("StrMode1"), QString()), QStringLiteral("Dynamique"));
        QCOMPARE(StrTranslate(QStringLiteral("StrAlarmNone"), QStringLiteral("x")), QStringLiteral("Aucune"));
        QCOMPARE(StrTranslate(QStringLiteral("StrNoSuchKey"), QStringLiteral("défaut")), QStringLiteral("défaut"));
    }

    void translateLoadsTheFileWithoutInitForm()
    {
        setStoredLanguage(3);
        TTestWindow window;
        window.FormCreate();
        // FormCreate alone lets Translate read the es file; applying texts to controls waits for
        // InitForm.
        QCOMPARE(window.Translate(QStringLiteral("StrHello")), QStringLiteral("Bonjour es"));
        QCOMPARE(window.lblTitle->text(), QStringLiteral("Titre")); // nothing applied
        setStoredLanguage(0);
    }

    void windowWithoutCreationStepsStartsInFrench()
    {
        setStoredLanguage(2);
        TTestWindow window; // like the login window: no FormCreate
        // Without FormCreate the stored index 2 is not taken up: Language stays 0 and Translate
        // reads the fr file.
        QCOMPARE(window.Language(), 0);
        QCOMPARE(window.Translate(QStringLiteral("StrHello")), QStringLiteral("Bonjour fr"));
        setStoredLanguage(0);
    }

    // Qt's own dialogs speak the window's language (Debian's Qt translations):
    // the Yes/No box reads "Oui/Non" in French, and follows a change on the bar.
    void qtDialogsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("no");
        QTest::newRow("fr") << 0 << QStringLiteral("&Oui") << QStringLiteral("&Non");
        QTest::newRow("gb") << 1 << QStringLiteral("&Yes") << QStringLiteral("&No");
        QTest::newRow("de") << 2 << QStringLiteral("&Ja") << QStringLiteral("&Nein");
        QTest::newRow("es") << 3 << QStringLiteral("&Sí") << QStringLiteral("&No");
    }

    void qtDialogsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, yes);
        QFETCH(QString, no);
        setStoredLanguage(language);
        TTestWindow window;
        // FormCreate alone sets the language of Qt's own dialog texts; the box lives in its own
        // scope so it is gone before the language changes.
        window.FormCreate();
        {
            QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                            QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box.button(QMessageBox::Yes)->text(), yes);
            QCOMPARE(box.button(QMessageBox::No)->text(), no);
        }
        // The bar's English flag: Qt's texts turn English at once.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A click on flag 1 switches Qt's texts to English before the next box is built.
        QTest::mouseClick(window.LanguageBar()->Flag(1), Qt::LeftButton);
        QMessageBox english(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                            QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(english.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
        setStoredLanguage(0);
        window.FormCreate();
    }

    // The flags are reached by Tab, show the focus, and Space or Enter chooses one.
    void languageFlagsByKeyboard()
    {
        setStoredLanguage(0);
        TTestWindow window;
        window.FormCreate();
        window.InitForm();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TLanguageBar* bar = window.LanguageBar();
        QSignalSpy changed(&window, &TfBase::languageChanged);
        for (int i = 0; i < 4; ++i)
            QVERIFY(bar->Flag(i)->focusPolicy() & Qt::TabFocus);
        bar->Flag(2)->setFocus();
        // Space on the focused flag chooses it: one languageChanged signal and language 2.
        QTest::keyClick(bar->Flag(2), Qt::Key_Space);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(window.Language(), 2);
        // Tab moves from flag 2 to flag 3, so the flags follow their index in tab order.
        QTest::keyClick(bar->Flag(2), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(bar->Flag(3)));
        QTest::keyClick(bar->Flag(3), Qt::Key_Return);
        QCOMPARE(window.Language(), 3);
        setStoredLanguage(0);
    }

    // The flags the bar shows at a screen scale up to 2 (drawn by the build)
    // are, pixel for pixel, their SVGs drawn at twice their size as the program
    // draws them.
    void languageFlagsAsTheirPictures()
    {
        const char* const codes[4] = {"fr", "gb", "de", "es"};
        TLanguageBar bar;
        for (int i = 0; i < 4; ++i) {
            const QString svg = QStringLiteral(":/flags/%1.svg").arg(QLatin1String(codes[i]));
            // The SVG drawn at scale 2.0 is the reference the bar's flag must equal.
            const QImage drawn = Picture::renderSvg(svg, 2.0);
            QVERIFY(!drawn.isNull());
            // Converted to premultiplied ARGB before being compared with the reference.
            const QImage shown = bar.Flag(i)->Picture().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // 64x52 pixels at ratio 2.0 is the 32x26 flag size checked in
            // languageBarClickStoresAndRetranslates.
            QCOMPARE(shown.size(), QSize(64, 52));
            QCOMPARE(shown.devicePixelRatio(), 2.0);
            QVERIFY2(shown == drawn, codes[i]);
        }
    }

    void languageBarClickStoresAndRetranslates()
    {
        setStoredLanguage(1);
        TTestWindow window;
        window.FormCreate();
        window.InitForm();
        QCOMPARE(StrTranslate(QStringLiteral("StrShared"), QString()), QStringLiteral("Commun gb"));
        QVERIFY(window.ViewLanguageBar());
        TLanguageBar* bar = window.LanguageBar();
        QCOMPARE(bar->size(), QSize(180, 34));
        for (int i = 0; i < 4; ++i) {
            // Each flag's Tag equals its index, the same number as the language it chooses: flag 2
            // gives language 2 below.
            QCOMPARE(bar->Flag(i)->Tag(), i);
            QCOMPARE(bar->Flag(i)->size(), QSize(32, 26));
            QVERIFY(!bar->Flag(i)->Picture().isNull());
        }
        QCOMPARE(bar->Flag(1)->x() - bar->Flag(0)->x(), 42); // 32 wide, 10 apart

        QSignalSpy changed(&window, &TfBase::languageChanged);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The click on flag 2 stores index 2, retranslates the controls and the title, and reloads
        // the shared catalogue from the de folder.
        QTest::mouseClick(bar->Flag(2), Qt::LeftButton);

        QCOMPARE(changed.count(), 1);
        QCOMPARE(window.Language(), 2);
        QCOMPARE(KelmorSettings->getLanguage(), 2);
        // Stored at once: a fresh store on the same file reads it back.
        QCOMPARE(TKelmorSettings(GetSettingsFileName()).getLanguage(), 2);
        QCOMPARE(window.lblTitle->text(), QStringLiteral("Titre de"));
        QCOMPARE(window.windowTitle(), "Essai de - " + ApplicationVersion(QStringLiteral("short")));
        QCOMPARE(window.Translate(QStringLiteral("StrHello")), QStringLiteral("Bonjour de"));
        // The shared catalogue follows at once: alarm and mattress names, report texts.
        QCOMPARE(StrTranslate(QStringLiteral("StrShared"), QString()), QStringLiteral("Commun de"));
        QCOMPARE(bar->Current(), 2);

        // Hiding the bar through setViewLanguageBar hides the widget as well.
        window.setViewLanguageBar(false);
        QVERIFY(!window.ViewLanguageBar());
        QVERIFY(!bar->isVisible());
        setStoredLanguage(0);
    }
};

// The tests build widgets and wait for windows to be exposed, which needs the application object
// this macro creates.
QTEST_MAIN(TstFormBase)
#include "tst_formbase.moc"
