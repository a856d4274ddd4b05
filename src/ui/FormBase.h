#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class TIniDocument;
class TLanguageBar;

// The base of every translated window. Each window is designed with French
// texts; at run time the window's language file (lang/<code>/<LanguageFile>)
// replaces the captions, hints, pictures and title of its controls, and gives
// the texts of its messages (Translate). The language bar lets the technician
// switch language: the choice is stored in the settings store and the window
// is translated again at once.
//
// Languages are numbered 0 to 3: "fr", "gb", "de", "es". Any other index (a
// hand-edited settings file) is taken as French.
//
// A QDialog, so that dialogs run modally with exec(); the main window is shown
// with show(). UI thread only.
class TfBase : public QDialog
{
    Q_OBJECT
public:
    explicit TfBase(QWidget* parent = nullptr);
    ~TfBase() override;

    // Creation steps of a window: the language from the settings store (French
    // when there is no store yet), then InitMisc.
    void FormCreate();

    // Replaces the shared "misc.ini" catalogue (StrTranslate) by the one of this
    // window's language.
    void InitMisc();

    // Loads the window's language file, replacing any earlier one, and applies
    // it: title ("FormTitleTitle" + " - " + short version), then every named
    // control in creation order, from section "LANGUAGE" (caption of a label,
    // push button, panel or group box; placeholder of a line edit) or, when the
    // control has no such entry, from section "IMAGE" (five pictures of a picture
    // button: normal, pressed, hover, shown at once, disabled; one picture of a
    // plain image). A picture that cannot be loaded is written to the general log
    // and its control keeps its pictures; the other controls are translated all
    // the same.
    void InitForm();
    // Whether InitForm's title carries the version (a dialog's does not).
    void setTitleWithVersion(bool value) { FTitleWithVersion = value; }

    // Text of message key `A` ("MESSAGE" of the window's file, else of the
    // built-in French file compiled into the program); empty when both lack it.
    // Loads the window's file first when InitForm has not run.
    QString Translate(const QString& A);

    // Resource folder of the built-in French language files (":/builtin-lang/fr/"):
    // the texts a missing or partial language file falls back to, key by key.
    static QString BuiltInLanguageFolder();

    // The report's language: always empty.
    QString GetLanguageStr() const { return QString(); }

    // Two-letter code of this window's language ("fr" for an index outside 0..3).
    QString CodeLangueToString() const;

    // This window's language index.
    int Language() const { return FLanguage; }

    // The window's language file name, e.g. "main.ini".
    const QString& LanguageFile() const { return FLanguageFile; }
    void setLanguageFile(const QString& value) { FLanguageFile = value; }

    // Shows or hides the language bar. Windows place the bar (LanguageBar()) where they need it.
    bool ViewLanguageBar() const;
    void setViewLanguageBar(bool value);
    TLanguageBar* LanguageBar() const { return pnlLanguage; }

    // The code of language `index`: "fr", "gb", "de" or "es"; "fr" outside 0..3.
    static QString LanguageCode(int index);

    // Folder holding the language folders, with a trailing "/". By default the
    // "lang/" folder beside the program; an installation or a test may point
    // elsewhere (an empty text restores the default).
    static QString LanguageRoot();
    static void setLanguageRoot(const QString& folder);

    // The folder of this window's language, with a trailing "/".
    QString LanguageFolder() const;

signals:
    // The technician chose another language on the bar; the window has already
    // been translated again. Windows re-apply here the texts their code sets.
    void languageChanged(int index);

protected:
    // Reaction to a click on the bar's picture of language `index`.
    void LanguageClick(int index);

    int FLanguage = 0;
    QString FLanguageFile;
    std::unique_ptr<TIniDocument> FMainIni;
    bool FTitleWithVersion = true;

private:
    void LoadLanguageFile();
    void ApplyComponent(QWidget* component);
    // `key` of `section` in the window's file, else in the built-in French one.
    QString LanguageText(const QString& section, const QString& key) const;

    std::unique_ptr<TIniDocument> FBuiltInIni;
    QString FBuiltInFile;

    TLanguageBar* pnlLanguage = nullptr;
};
