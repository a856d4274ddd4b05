#pragma once

#include "CliCommand.h"

#include <QString>
#include <QStringList>

#include <memory>

class TKelmorTest;
class TPumpLink;
class TPumpSession;

// What the device sub-commands share: the --device option and the pump session
// (link, monitoring decoder, and an engine that, once asked for, receives every
// byte the pump sends). A lost link is not looked for again unless asked.
class TDeviceSession
{
public:
    TDeviceSession();
    ~TDeviceSession();

    // Removes "--device ADDRESS" from `args` into `address`; an error text when
    // it is missing or has no value.
    static QString takeDevice(QStringList& args, QString& address);
    // Removes "NAME VALUE" from `args`; false when NAME is there without a value.
    static bool takeOption(QStringList& args, const QString& name, QString& value);

    // Connects and waits for the link (20 s of virtual time at most). False
    // with `error` set when the address is bad or the pump cannot be reached.
    bool open(const QString& address, QString& error);
    // The exit code of a failed open: a capture that cannot be played is
    // unreadable input; anything else is a pump out of reach.
    CliCommand::ExitCode openFailure() const;
    // Whether the address text itself is understood.
    static bool validAddress(const QString& address, QString& error);

    TPumpLink& link();
    TPumpSession& pump() { return *FSession; }
    // The engine, routed: every received block reaches its buffer.
    TKelmorTest& engine();

    // For the commands that change the pump, once the link is open: whether the
    // login that last logged in from this Unix account may change this pump (a
    // power user, or a technician authorised for its serial), as the window
    // decides. Routes the link to the engine (sending nothing). The serial comes
    // from the monitoring frames (a few seconds at most), else, for a pump already in test mode, from the name of the
    // default device when `--device` is its address. ExitDone, or the exit code with its line already written on
    // stderr. The login becomes the operator of logChange.
    int authoriseChange(const QString& command);
    // How long authoriseChange waits for a monitoring frame, in virtual time.
    static constexpr int SerialWaitMs = 3000;

    // The pump's name for logs: "KELMOR-" + the serial of the monitoring frames
    // received so far, or the address when none came (a pump in test mode sends none).
    QString pumpName() const;

    // Logs an operation that changed (or tried to change) the pump in the general
    // log, as the window logs its own: the operator (the last technician of the
    // settings store, else the system user), the pump, what was written and the
    // verdict. `what` is a short French description; `verdict` "OK", "ECHEC ...",
    // "INTERROMPU".
    void logChange(const QString& what, const QString& verdict);
    // The service record's name of the change logChange reports ("firmware",
    // "compressorParams", "mattressParams", "counter"), with its file and
    // version: logChange then records it too, done when its verdict is "OK...".
    // The mattress serial and type (decimal) of the monitoring frames received so far; empty before one.
    const QString& mattressSerial() const { return FMattressSerial; }
    const QString& mattressType() const { return FMattressType; }
    void recordAs(const QString& command, const QString& operation, const QString& fileName = {},
                  const QString& version = {});

private:
    std::unique_ptr<TPumpSession> FSession;
    std::unique_ptr<TKelmorTest> FEngine;
    QString FAddress;
    QString FOperator;
    QStringList FRecordAs; // command, operation, file, version
    QString FMattressSerial;
    QString FMattressType;
};
