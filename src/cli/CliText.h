#pragma once

#include <QString>
#include <QStringList>

#include <type_traits>

// The texts of brevion-cli in the language of the run, from "cli.ini" of the
// language folder:
//  - section "CLI": the tool's own texts, by key;
//  - section "CORE": the texts of the core libraries (errors, log-style reasons),
//    keyed by the text as the core writes it, "%1".."%9" standing for its parts.
// The core keeps writing its own texts to the logs; only what the tool shows is
// translated. In every text "%N" is the N-th argument and "{N:one|other}" picks
// the singular or the plural by the number in the N-th argument, by the rule of
// the language (French: 0 and 1 are singular). "\n" stands for a line end, "\t" for a tab and "\s" for a space (the
// file's lines are read trimmed).
namespace CliText {

// Loads DIR/CODE/cli.ini for the language CODE ("fr", "gb", "de" or "es"),
// replacing what was loaded. Beneath it lie the English texts compiled into the
// program: a missing file, or a key the file lacks, gives the built-in text.
void load(const QString& langDir, const QString& code);

// The language of the built-in texts ("gb").
QString builtInLanguage();

// The language loaded ("fr" before any load).
QString language();

// The text of `key` of section "CLI" with its arguments: the language file's,
// else the built-in one; the key itself (and its arguments) only for a key the
// program does not know, so such a gap shows instead of hiding.
QString text(const char* key, const QStringList& args = {});

// `message` of the core in the language of the run: the most specific "CORE"
// key it matches gives the text, and each part it captured is translated the
// same way (a reason inside a reason). A message no key matches comes back as is.
QString core(const QString& message);

// A core message given as lines (a message, then its cause) on one line: each
// line translated as core() does, joined by " — " (UTF-8 on output).
QString coreLines(const QString& message);

// `pattern` with its arguments, plural forms chosen by the rule of `language`.
QString format(const QString& pattern, const QStringList& args, const QString& language);

// Whether `count` takes the singular in `language`.
bool singular(double count, const QString& language);

inline QString argText(const QString& value)
{
    return value;
}
inline QString argText(const char* value)
{
    return QString::fromUtf8(value);
}
template <typename N, typename = std::enable_if_t<std::is_arithmetic_v<N>>> QString argText(N value)
{
    return QString::number(value);
}

} // namespace CliText

// The tool's text `key` with its arguments (numbers or texts), in the language of the run.
template <typename... A> QString T(const char* key, const A&... args)
{
    return CliText::text(key, QStringList{CliText::argText(args)...});
}
