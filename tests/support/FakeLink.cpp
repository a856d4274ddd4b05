/*
 * Stands in for a link: open() and close() only emit their signals, writeBytes() records each
 * write and, when the responder answers something, delivers that answer through dataReceived after
 * delayMs.
 */
#include "FakeLink.h"

#include <QTimer>

void TFakeLink::open()
{
    emit opened();
}

void TFakeLink::close()
{
    emit closed();
}

bool TFakeLink::writeBytes(const QByteArray& bytes)
{
    writes.append(bytes);
    if (responder) {
        const QByteArray answer = responder(bytes);
        if (!answer.isEmpty())
            QTimer::singleShot(delayMs, this, [this, answer] { emit dataReceived(answer); });
    }
    return true;
}

int TFakeLink::count(const QByteArray& frame) const
{
    // Counts writes equal byte for byte to frame.
    return static_cast<int>(writes.count(frame));
}
