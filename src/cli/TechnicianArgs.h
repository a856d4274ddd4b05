#pragma once

#include <QString>
#include <QStringList>

// The arguments shared by the commands that log a technician in against the back
// office: --user U [--password-stdin] [--endpoint URL]. Parses them, opens the
// back-office session and reads the password.
struct TTechnicianArgs
{
    TTechnicianArgs() = default;
    TTechnicianArgs(const TTechnicianArgs&) = delete;
    TTechnicianArgs& operator=(const TTechnicianArgs&) = delete;
    // The password is cleared once the command is done with it.
    ~TTechnicianArgs();

    QString user;
    QString password;
};

// 0 when `args` were read into `out` and the session is open; otherwise the exit
// code of a usage error (2), with its one line already written on stderr.
// `command` and `usage` name the command in those lines.
int ReadTechnicianArgs(const char* command, const char* usage, const QStringList& args, TTechnicianArgs* out);

// For the commands that cannot work without the back office, once the session is
// open: 0, or ExitUnreachable when no back-office host is configured (the one
// line is already written on stderr).
int RequireBackOffice(const char* command);

// For the commands that add usage statistics: opens the settings store and takes
// the identifier of the last technician who logged in (as the window does after
// its login), so the statistics are not recorded under 0. A store that cannot be
// read leaves them under 0 and says why in the general log.
void UseLastTechnician();
