/*
 * Holds one process-wide catalogue of texts: the language file, the English built-in file beneath
 * it, and the CORE keys compiled into anchored patterns. load fills the catalogue and sorts the
 * patterns most specific first. text looks up CLI keys with the built-in fallback. core finds the
 * first matching pattern, translates each captured part the same way, and fills the pattern's
 * text. format expands %N, the backslash escapes and the {N:one|other} plural choice with the
 * plural rule of the text's own language.
 */
#include "CliText.h"

#include "IniDocument.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

// One CORE key compiled: the expression matches a core message, and the captures give the
// arguments of `text`.
struct CorePattern
{
    QRegularExpression match;
    QList<int> order;  // the argument number of each capture, in capture order
    qsizetype literal; // characters that are not arguments: the more, the more specific
    QString text;
    QString language; // whose plural rule the text follows
};

struct Catalogue
{
    QString language = QStringLiteral("fr");
    TIniDocument document;
    // The English texts compiled into the program, for every key the language file lacks.
    TIniDocument builtIn;
    std::vector<CorePattern> core;
};

Catalogue& catalogue()
{
    // Built on first use and kept until the program ends; every function below shares it.
    static Catalogue instance;
    return instance;
}

const QString kCliSection = QStringLiteral("CLI");
const QString kCoreSection = QStringLiteral("CORE");

// A core text with "%N" parts as an anchored expression, one capture per part.
CorePattern compile(const QString& key, const QString& text)
{
    CorePattern pattern;
    pattern.literal = 0;
    pattern.text = text;
    QString expression = QStringLiteral("^");
    QString literal;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (key[i] == u'%' && i + 1 < key.size() && key[i + 1] >= u'1' && key[i + 1] <= u'9') {
            expression += QRegularExpression::escape(literal);
            pattern.literal += literal.size();
            literal.clear();
            expression += QStringLiteral("(.*?)");
            pattern.order.append(key[i + 1].unicode() - u'0');
            ++i;
        } else {
            literal += key[i];
        }
    }
    expression += QRegularExpression::escape(literal) + QStringLiteral("$");
    pattern.literal += literal.size();
    pattern.match.setPattern(expression);
    // Lets a captured part span line ends.
    pattern.match.setPatternOptions(QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

// Recursion stops past depth 3, so parts are translated at most three levels deep.
QString translateCore(const QString& message, int depth)
{
    const Catalogue& c = catalogue();
    if (depth > 3 || message.isEmpty())
        return message;
    for (const CorePattern& pattern : c.core) {
        const QRegularExpressionMatch found = pattern.match.match(message);
        if (!found.hasMatch())
            continue;
        QStringList args;
        // Arguments are padded to the highest number seen: order [2] gives ["", part], so a key
        // using only %2 still puts its part second.
        for (qsizetype i = 0; i < pattern.order.size(); ++i) {
            const int number = pattern.order[i];
            while (args.size() < number)
                args.append(QString());
            // Captures are numbered from 1 in the order the key's parts appear.
            args[number - 1] = translateCore(found.captured(int(i) + 1), depth + 1);
        }
        // The plural rule is that of the file the text came from, not necessarily the run's
        // language.
        return CliText::format(pattern.text, args, pattern.language);
    }
    return message;
}

QString builtInFile()
{
    return QStringLiteral(":/builtin-lang/%1/cli.ini").arg(CliText::builtInLanguage());
}

} // namespace

namespace CliText {

QString builtInLanguage()
{
    return QStringLiteral("gb");
}

void load(const QString& langDir, const QString& code)
{
    Catalogue& c = catalogue();
    c.language = code;
    c.document.load(QDir(langDir).filePath(code + QStringLiteral("/cli.ini")));
    // The built-in texts are loaded on the first load only; later loads keep them.
    if (c.builtIn.sections().isEmpty())
        c.builtIn.load(builtInFile());
    // Rebuilt on every load. Language-file keys come first, and built-in keys only where the file
    // lacks them, so stable_sort keeps that order among equally specific keys.
    c.core.clear();
    for (const QString& key : c.document.keys(kCoreSection)) {
        c.core.push_back(compile(key, c.document.value(kCoreSection, key)));
        c.core.back().language = code;
    }
    for (const QString& key : c.builtIn.keys(kCoreSection)) {
        if (!c.document.hasKey(kCoreSection, key)) {
            c.core.push_back(compile(key, c.builtIn.value(kCoreSection, key)));
            c.core.back().language = builtInLanguage();
        }
    }
    // The most specific text wins: "Erreur HTTP %1 : %2" before "%1 : %2".
    std::stable_sort(c.core.begin(), c.core.end(),
                     [](const CorePattern& a, const CorePattern& b) { return a.literal > b.literal; });
}

QString language()
{
    return catalogue().language;
}

QString text(const char* key, const QStringList& args)
{
    const Catalogue& c = catalogue();
    const QString name = QString::fromLatin1(key);
    if (c.document.hasKey(kCliSection, name))
        return format(c.document.value(kCliSection, name), args, c.language);
    if (c.builtIn.hasKey(kCliSection, name))
        return format(c.builtIn.value(kCliSection, name), args, builtInLanguage());
    return args.isEmpty() ? name : name + u' ' + args.join(u' ');
}

QString core(const QString& message)
{
    return translateCore(message, 0);
}

QString coreLines(const QString& message)
{
    QStringList parts = message.split(u'\n');
    for (QString& part : parts)
        part = core(part);
    return parts.join(QStringLiteral(" \u2014 "));
}

bool singular(double count, const QString& language)
{
    // French makes fractions below 2 singular too: 1.5 is singular in "fr" and plural elsewhere.
    // Other languages give the singular only for exactly 1 or -1.
    const double size = count < 0 ? -count : count;
    if (language == QLatin1String("fr"))
        return size < 2;
    return size == 1;
}

QString format(const QString& pattern, const QStringList& args, const QString& language)
{
    // A %N past the given arguments gives an empty string.
    const auto argument = [&args](QChar digit) -> QString {
        const int n = digit.unicode() - u'0';
        return n >= 1 && n <= args.size() ? args[n - 1] : QString();
    };
    QString out;
    out.reserve(pattern.size() + 32);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        const QChar next = i + 1 < pattern.size() ? pattern[i + 1] : QChar();
        if (c == u'%' && next >= u'1' && next <= u'9') {
            out += argument(next);
            ++i;
        } else if (c == u'\\' && (next == u'n' || next == u't' || next == u's')) {
            out += next == u'n' ? u'\n' : next == u't' ? u'\t' : u' ';
            ++i;
        } else if (c == u'{' && next >= u'1' && next <= u'9' && i + 2 < pattern.size() && pattern[i + 2] == u':') {
            const qsizetype end = pattern.indexOf(u'}', i);
            const qsizetype bar = pattern.indexOf(u'|', i);
            // Without a closing brace, or with the bar after it, the brace is copied and scanning
            // goes on from the next character.
            if (end < 0 || bar < 0 || bar > end) {
                out += c;
                continue;
            }
            bool isNumber = false;
            const double count = argument(next).toDouble(&isNumber);
            out += isNumber && singular(count, language) ? pattern.mid(i + 3, bar - i - 3)
                                                         : pattern.mid(bar + 1, end - bar - 1);
            // The loop's ++i then steps past the closing brace.
            i = end;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace CliText
