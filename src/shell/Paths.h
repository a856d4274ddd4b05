#pragma once

#include <QString>

// Where the tool keeps its files. Every folder is returned with a trailing "/",
// ready for a file name to be appended. Any thread.
//
// The machine application-data folder (shared by every user of the machine) is:
//  - the environment variable BREVION_DATA_DIR when set (tests, demo);
//  - on Windows the common application-data folder (%ProgramData%);
//  - elsewhere /var/lib/brevion-connect when it exists or can be created and is
//    writable, else the user's own data folder
//    ($XDG_DATA_HOME or ~/.local/share, then "brevion-connect").
// The tool's files live in its "Kelmor/" sub-folder.
//
// Several technician accounts share the folder: when it is group-writable or
// setgid (as the package makes it), what the tool creates there is shared with
// the group and closed to every other account (folders 2770, files 0660). The
// folders also carry the sticky bit, so no account removes or replaces another's
// file, except "Data/" and its sub-folders: the queue there is shared work, and
// whichever account's send pass produced a report removes its files. Otherwise the
// folder is one account's own (folders 0700, which close the files). In a shared folder the
// process's file-creation mask is opened to the group on first use.

// The machine application-data folder itself.
QString GetMachineAppDataDirectory();

// Whether the machine folder is shared by the technicians' group (see above).
bool IsSharedDataFolder();
// The mode of a file / folder the tool creates in its data folder.
int SharedFileMode();
int SharedFolderMode(bool sticky = true);

// Creates `path` with its missing parents and gives every folder of it below
// the machine folder that this account owns the mode SharedFolderMode() (the
// "Data/" tree without the sticky bit), set on an open descriptor (never through
// a link). False when it cannot be created.
bool CreateDataFolder(const QString& path);

// Machine folder + "Kelmor/". Not created here: the start-up creates it once
// (CreateKelmorAppDataDirectory).
QString GetKelmorAppDataDirectory();

// Creates the "Kelmor/" folder with any missing parents; false when it cannot.
bool CreateKelmorAppDataDirectory();

// "Kelmor/Update/", "Kelmor/Data/", "Kelmor/Data/Wait/", "Kelmor/Data/Stats/" and
// "Kelmor/Logs/": each created with its missing parents on every call.
QString GetUpdateAppDataDirectory();
QString GetDataAppDataDirectory();
QString GetDataWaitAppDataDirectory();
QString GetStatsAppDataDirectory();
QString GetLogsDirectory();

// The folder of the program file + "lang/". Never created.
QString GetKelmorAppLangDirectory();

// The folder of the program file, with a trailing "/" (the working folder when no
// application object exists yet).
QString GetProgramDirectory();

// The settings file: "Kelmor/" + "brevion-connect.ini". Every program of the tool
// (window program, command-line tool) shares this one store.
QString GetSettingsFileName();

// The installation file (values supplied at installation, read-only to
// technicians): BREVION_INSTALLATION_FILE when set, else "installation.ini"
// beside the program when there is one (portable and Windows installations),
// else "/etc/brevion-connect/installation.ini" (the Linux package); when
// neither exists, the name beside the program.
QString GetInstallationFileName();
// The same choice between a program folder (with its trailing "/") and a
// system-wide file; GetInstallationFileName() passes its own.
QString GetInstallationFileName(const QString& programDirectory, const QString& systemFile);
