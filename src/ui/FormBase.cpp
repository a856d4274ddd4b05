/*
 * Gives each translated window its language handling. The language index comes from the settings
 * store or the language bar. A per-window INI file is read from that language's folder, with a
 * built-in French copy as a key-by-key fallback. Its texts and pictures are then applied to every
 * named child control. FormCreate sets FLanguage before InitForm reads the folder; LanguageClick
 * repeats FormCreate's steps and then InitForm. The language root override is a single static
 * shared by every window.
 */
#include "FormBase.h"

#include "Image.h"
#include "ImageButton.h"
#include "IniDocument.h"
#include "LanguageBar.h"
#include "Log.h"
#include "MiscCatalog.h"
#include "Panel.h"
#include "Paths.h"
#include "Picture.h"
#include "QtTranslations.h"
#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The position in this array is the language index, so LanguageCode's clamp to 0..3 must match its
// four entries.
const char* const kCodes[4] = {"fr", "gb", "de", "es"};

// A function-local static, so every window sees the same override. Empty means the program's
// default folder.
QString& languageRootOverride()
{
    static QString root;
    return root;
}

const QString kLanguage = QStringLiteral("LANGUAGE");
const QString kImage = QStringLiteral("IMAGE");
const QString kMessage = QStringLiteral("MESSAGE");

} // namespace

TfBase::TfBase(QWidget* parent) : QDialog(parent)
{
    pnlLanguage = new TLanguageBar(this);
    pnlLanguage->setCurrent(FLanguage);
    connect(pnlLanguage, &TLanguageBar::languageClicked, this, &TfBase::LanguageClick);
}

TfBase::~TfBase() = default;

QString TfBase::LanguageCode(int index)
{
    // Negative and too-large indices both fall to 0, so a stored 7 gives "fr".
    if (index < 0 || index > 3)
        index = 0;
    return QString::fromLatin1(kCodes[index]);
}

QString TfBase::LanguageRoot()
{
    const QString& root = languageRootOverride();
    return root.isEmpty() ? GetKelmorAppLangDirectory() : root;
}

void TfBase::setLanguageRoot(const QString& folder)
{
    // Normalises "C:\lang" to "C:/lang/", so callers can append "<code>/" directly. An empty
    // folder stays empty, which LanguageRoot reads as the default.
    QString root = QDir::fromNativeSeparators(folder);
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    languageRootOverride() = root;
}

QString TfBase::CodeLangueToString() const
{
    return LanguageCode(FLanguage);
}

QString TfBase::LanguageFolder() const
{
    // For example, root "C:/app/lang/" and language 2 give "C:/app/lang/de/".
    return LanguageRoot() + CodeLangueToString() + QLatin1Char('/');
}

void TfBase::FormCreate()
{
    // A value outside 0..3 is logged and replaced by French, so CodeLangueToString and the bar
    // never see it.
    const int stored = KelmorSettings ? KelmorSettings->getLanguage() : 0;
    if (stored < 0 || stored > 3) {
        WriteLog(QStringLiteral("Langue inconnue (%1) : le français est utilisé").arg(stored));
        FLanguage = 0;
    } else {
        FLanguage = stored;
    }
    // Keeps the bar's highlighted language in step with the stored one.
    pnlLanguage->setCurrent(FLanguage);
    InitMisc();
    InstallQtTranslation(CodeLangueToString());
}

void TfBase::InitMisc()
{
    // This replaces the program-wide catalogue, not one owned by this window.
    MiscCatalog::load(LanguageFolder() + QStringLiteral("misc.ini"));
}

void TfBase::LoadLanguageFile()
{
    // The new document replaces FMainIni only after its load returns, so a load that throws leaves
    // the earlier document in place.
    auto document = std::make_unique<TIniDocument>();
    document->load(LanguageFolder() + FLanguageFile);
    FMainIni = std::move(document);
    // The built-in copy does not depend on the language. It is reloaded only when missing or when
    // the window's file name changed, so a language switch keeps it.
    if (!FBuiltInIni || FBuiltInFile != FLanguageFile) {
        FBuiltInIni = std::make_unique<TIniDocument>();
        FBuiltInIni->load(BuiltInLanguageFolder() + FLanguageFile);
        FBuiltInFile = FLanguageFile;
    }
}

QString TfBase::BuiltInLanguageFolder()
{
    return QStringLiteral(":/builtin-lang/fr/");
}

QString TfBase::LanguageText(const QString& section, const QString& key) const
{
    // hasKey, not an empty value, decides: a key present with an empty text in the window's file
    // hides the French fallback.
    if (FMainIni && FMainIni->hasKey(section, key))
        return FMainIni->value(section, key);
    return FBuiltInIni ? FBuiltInIni->value(section, key) : QString();
}

void TfBase::InitForm()
{
    LoadLanguageFile();

    const QString title = LanguageText(kLanguage, QStringLiteral("FormTitleTitle"));
    // An empty or missing title leaves the window's current title unchanged.
    if (!title.isEmpty())
        setWindowTitle(FTitleWithVersion ? title + QStringLiteral(" - ") + ApplicationVersion(QStringLiteral("short"))
                                         : title);

    // Depth first, each level in creation order: the order in which the controls were made.
    const QList<QWidget*> components = findChildren<QWidget*>();
    for (QWidget* component : components) {
        // Unnamed controls and Qt's own inner parts ("qt_...") have no entries.
        const QString name = component->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            ApplyComponent(component);
    }
}

void TfBase::ApplyComponent(QWidget* component)
{
    const QString name = component->objectName();
    // LANGUAGE has priority: a control with a non-empty text there never reaches the IMAGE
    // section, even a picture button.
    const QString text = LanguageText(kLanguage, name);
    if (!text.isEmpty()) {
        // The kinds are tested in this order; any other kind keeps its texts and gets no picture.
        if (auto* label = qobject_cast<QLabel*>(component))
            label->setText(text);
        else if (auto* button = qobject_cast<QPushButton*>(component))
            button->setText(text);
        else if (auto* panel = qobject_cast<TPanel*>(component))
            panel->setCaption(text);
        else if (auto* group = qobject_cast<QGroupBox*>(component))
            group->setTitle(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(component))
            edit->setPlaceholderText(text);
        // Returns for every kind, so a control with a text entry never gets pictures.
        return;
    }

    // Pictures are looked up only in the window's own file, never in the built-in French one, so a
    // file without IMAGE entries leaves the current pictures.
    const QString pictures = FMainIni->value(kImage, name);
    if (pictures.isEmpty())
        return;
    const qreal ratio = component->devicePixelRatioF();

    if (auto* imageButton = qobject_cast<TImageButton*>(component)) {
        // "a.png, b.png, c.png, d.png, e.png" gives five names. Names beyond the fifth are
        // ignored, and spaces around each name are trimmed when the path is built.
        const QStringList names = pictures.split(QLatin1Char(','));
        if (names.size() < 5) {
            WriteLog(QStringLiteral("Images du bouton %1 : cinq fichiers attendus, %2 donnés (\"%3\")")
                         .arg(name)
                         .arg(names.size())
                         .arg(pictures));
            return;
        }
        QList<QPixmap> loaded;
        for (int i = 0; i < 5; ++i) {
            const QString file = LanguageFolder() + names.at(i).trimmed();
            const QPixmap picture = Picture::load(file, ratio);
            // All five load before any is set, so one failure leaves the button's pictures
            // unchanged.
            if (picture.isNull()) {
                WriteLog(QStringLiteral("Images du bouton %1 : impossible de charger %2").arg(name, file));
                return;
            }
            loaded.append(picture);
        }
        imageButton->setPicNormal(loaded[0]);
        imageButton->setPicDown(loaded[1]);
        imageButton->setPicEnter(loaded[2]);
        imageButton->setPicture(loaded[3]);
        imageButton->setPicDisable(loaded[4]);
        return;
    }

    if (auto* image = qobject_cast<TImage*>(component)) {
        const QString file = LanguageFolder() + pictures.trimmed();
        // A missing file is skipped silently; only a file that exists but fails to load is logged.
        if (!QFileInfo::exists(file))
            return;
        const QPixmap picture = Picture::load(file, ratio);
        if (picture.isNull()) {
            WriteLog(QStringLiteral("Image %1 : impossible de charger %2").arg(name, file));
            return;
        }
        image->setPicture(picture);
    }
}

QString TfBase::Translate(const QString& A)
{
    // Lets messages be translated before InitForm has run; after that, the loaded file is reused.
    if (!FMainIni)
        LoadLanguageFile();
    return LanguageText(kMessage, A);
}

bool TfBase::ViewLanguageBar() const
{
    return !pnlLanguage->isHidden();
}

void TfBase::setViewLanguageBar(bool value)
{
    pnlLanguage->setVisible(value);
}

void TfBase::LanguageClick(int index)
{
    // FLanguage must change first: InitMisc, CodeLangueToString and InitForm all derive their
    // folder from it.
    FLanguage = index;
    pnlLanguage->setCurrent(index);
    if (KelmorSettings) {
        try {
            KelmorSettings->setLanguage(index);
        } catch (const TFileError& error) {
            // The window still changes language; only the next start will not remember it.
            WriteLog(QStringLiteral("Langue non enregistrée : %1").arg(error.message()));
        }
    }
    // The shared catalogue too: alarm, mattress and report texts follow at once,
    // and Qt's own dialogs.
    InitMisc();
    InstallQtTranslation(CodeLangueToString());
    // Reloads the file from the new folder and reapplies every control. The signal comes after, so
    // code-set texts land on top of the file's texts.
    InitForm();
    emit languageChanged(index);
}
