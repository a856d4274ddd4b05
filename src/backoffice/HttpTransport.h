#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

// Blocking HTTP for the back office: one POST of a SOAP envelope, one GET into
// memory, one GET into a file written only once complete. Each call runs a local
// event loop on the calling thread (normally the UI thread, whose windows keep
// painting meanwhile) and raises Soap::TSoapError on failure. http:// and
// https:// addresses; no redirects are followed for SOAP calls, and downloads
// never follow one to another host. Each transfer ends on a time-out without
// progress and on a total deadline, with its cause.
class THttpTransport
{
public:
    // Progress of a transfer: bytes received so far and the total (-1 when unknown).
    using Progress = std::function<void(qint64 received, qint64 total)>;

    // Default limits. Time-outs are virtual milliseconds (see TClock) without
    // any byte arriving; sizes are bytes.
    static constexpr int64_t kDefaultTimeoutMs = 30000;
    static constexpr qint64 kSoapMaxBytes = 8 * 1024 * 1024;
    static constexpr qint64 kDownloadMaxBytes = 64 * 1024 * 1024;

    // Every transfer also ends within a total deadline, however the bytes
    // trickle in: kCallDeadlineMs for a SOAP call or a page, and for a body of up
    // to maxBytes that much plus the time it takes at kMinBytesPerSecond.
    static constexpr int64_t kCallDeadlineMs = 60000;
    static constexpr qint64 kMinBytesPerSecond = 128 * 1024;

    // The time-out new transports start with (kDefaultTimeoutMs unless changed). UI thread.
    static void setDefaultTimeoutMs(int64_t ms);
    static int64_t defaultTimeoutMs();

    // The technician gives up waiting for the back office: the transfers running
    // now end at once and, until it is set back to false, every new one fails
    // before it starts, all with Transport "Annulé par le technicien : <address>".
    // UI thread.
    static void setCancelled(bool cancelled);
    static bool cancelled();
    // Whether a transfer's local event loop lets the technician's input through
    // (off by default). A window that turns it on keeps its other controls
    // disabled, so that only its cancel button acts meanwhile. UI thread.
    static void setUserInputDuringCalls(bool on);

    void setTimeoutMs(int64_t ms) { FTimeoutMs = ms; }
    int64_t timeoutMs() const { return FTimeoutMs; }
    // Sets the size cap, and the total deadline that goes with it.
    void setMaxBytes(qint64 bytes)
    {
        FMaxBytes = bytes;
        FDeadlineMs = deadlineFor(bytes);
    }
    qint64 maxBytes() const { return FMaxBytes; }
    // The total deadline in virtual milliseconds (see TClock); set after setMaxBytes.
    void setDeadlineMs(int64_t ms) { FDeadlineMs = ms; }
    int64_t deadlineMs() const { return FDeadlineMs; }
    // The deadline in force: never shorter than twice the no-progress time-out
    // (a transfer that may stall that long may also take that long).
    int64_t totalDeadlineMs() const { return qMax(FDeadlineMs, 2 * FTimeoutMs); }
    // The total deadline of a transfer capped at `maxBytes`.
    static int64_t deadlineFor(qint64 maxBytes)
    {
        return maxBytes <= kSoapMaxBytes ? kCallDeadlineMs : kCallDeadlineMs + maxBytes * 1000 / kMinBytesPerSecond;
    }

    // POSTs `envelope` with the SOAPAction header. Answers the body of a 2xx
    // answer and also of a 500 answer that carries a body (a SOAP fault, for the
    // codec to read). Other statuses raise Http; no answer raises Transport or
    // Timeout; a body beyond maxBytes raises TooLarge.
    QByteArray postSoap(const QUrl& url, const QString& soapAction, const QByteArray& envelope) const;

    // GETs `url` into memory (redirects followed only to the same scheme, host
    // and port). Any status other than 2xx raises Http.
    QByteArray get(const QUrl& url, const Progress& progress = Progress()) const;

    // GETs `url` into `destination`, replacing it only when the whole body came
    // in with a 2xx status; on any failure the previous file (or none) stays.
    void download(const QUrl& url, const QString& destination, const Progress& progress = Progress()) const;

private:
    int64_t FTimeoutMs = defaultTimeoutMs();
    qint64 FMaxBytes = kSoapMaxBytes;
    int64_t FDeadlineMs = kCallDeadlineMs;
};
