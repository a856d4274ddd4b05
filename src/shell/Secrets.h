#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// Passwords pass through the tool's memory (typed at login, read from standard
// input, kept for the power-user checks of the session, sent to the back office),
// and copies of them may linger in freed memory anywhere. A core file would carry
// them to whoever reads it, so none is written for the whole life of the
// process: call ProtectSecretsFromDumps() first thing in main.

// Marks the process as not dumpable (no core file, even to a core handler) and
// sets its core-file size limit, soft and hard, to zero. Idempotent.
void ProtectSecretsFromDumps();

// Whether no core file can be written for this process (both of the above hold).
bool SecretsProtectedFromDumps();

// Fills the buffer with zeros (in a way the compiler keeps) and empties it. A
// buffer shared with another copy is only emptied: the other holder clears it.
void WipeSecret(QString& text);
void WipeSecret(QByteArray& bytes);
void WipeSecret(std::string& text);
