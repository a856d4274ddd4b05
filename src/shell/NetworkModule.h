#pragma once

// What speaks over the network — HTTP to the back office, TCP to a virtual
// pump, the system's word on whether the machine is online — lives in a module
// loaded on first use, so the program starts and shows its login window without
// Qt Network and the Kerberos and proxy libraries it brings. Here are the
// module's interface (nothing crosses it but Qt Core types, standard ones and
// the hardware module's stream) and the loader.

#include "HardwareModule.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>
#include <memory>

namespace Net {

// One HTTP transfer, run to its end on a local event loop of the calling thread.
struct THttpRequest
{
    QUrl url;
    bool post = false; // else GET
    QByteArray body;   // POST
    QList<QPair<QByteArray, QByteArray>> headers;
    // Redirects followed to the same scheme, host and port only, at most 5; else none.
    bool followRedirects = false;
    // Real milliseconds: without any progress; the whole transfer.
    int transferTimeoutMs = 0;
    int deadlineMs = 0;
    // Beyond this many body bytes (announced or received) the transfer ends.
    qint64 maxBytes = 0;
    // Whether the local event loop lets the technician's input through.
    bool userInput = false;
    // The body, piece by piece as it arrives (never held whole by the module).
    std::function<void(const QByteArray& piece)> sink;
    std::function<void(qint64 received, qint64 total)> progress;
};

struct THttpOutcome
{
    enum class TError
    {
        None,
        Canceled,
        Timeout,
        Other
    };
    TError error = TError::None; // Canceled: aborted (a deadline, a cap, abortAll); Timeout: no progress
    QString errorText;
    int status = 0; // the HTTP status; 0 when none came
    bool tooLarge = false;
    bool deadline = false;
};

// The module. HTTP and TCP objects are used on the thread that made them.
class TModule
{
public:
    virtual ~TModule() = default;
    virtual THttpOutcome http(const THttpRequest& request) = 0;
    // Aborts the transfers running now (of the calling thread's loops).
    virtual void abortHttp() = 0;
    // A TCP connection to `host`:`port` (no delay once connected). `failed`
    // reports the system's reason before the connection opens; once open, its
    // end is `closed`. close() ends it at once.
    virtual std::unique_ptr<Hardware::TStream> tcpStream(const QString& host, quint16 port,
                                                         Hardware::TStreamEvents events) = 0;
    // Whether the system says the machine is online: 1 yes, 0 no, -1 it cannot tell.
    virtual int online() = 0;
    // The IPv4 address written in `host` (as Qt reads one); false when it holds none.
    virtual bool ipv4Address(const QString& host, quint32& address) = 0;
};

// The module of this process, loaded on the first call from the program's own
// folder. Null when it cannot be loaded; `error` then says why, in English, for
// the technician. Any thread; the module stays loaded until the process ends.
TModule* Module(QString* error = nullptr);

// Whether the module is loaded in this process (diagnostics and tests).
bool ModuleLoaded();

// The file the module is loaded from instead of the one beside the program
// (tests). Takes effect for a process that has not loaded it yet.
void SetModuleFile(const QString& fileName);

} // namespace Net

#define BREVION_NETWORK_IID "com.brevion.connect.Network/1"
Q_DECLARE_INTERFACE(Net::TModule, BREVION_NETWORK_IID)
