#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text form of the data files (history, test results, statistics): the
// workstation's ANSI code page (the system one on Windows, Windows-1252
// elsewhere) and CR LF line ends, without a byte-order mark.
namespace TextCodec {

// Line end of every data file.
inline constexpr char CrLf[] = "\r\n";

// `text` in the ANSI code page. A character the code page cannot hold becomes "?".
// Any thread.
QByteArray toAnsi(const QString& text);

// `bytes` read as the ANSI code page. Every byte decodes to one character (the five
// bytes that Windows-1252 leaves unassigned keep their own code). Any thread.
QString fromAnsi(const QByteArray& bytes);

// Each line followed by CR LF, in the ANSI code page.
QByteArray ansiLines(const QStringList& lines);

// The lines of a text, cut at CR LF, LF or a lone CR. A final line end does not
// start an extra empty line.
QStringList splitLines(const QString& text);

} // namespace TextCodec
