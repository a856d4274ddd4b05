#pragma once

#include "LinkTransport.h"

#include <QList>
#include <QTimer>

#include <functional>

// A pump link for tests: keeps every frame written and, when a responder is
// set, answers it after `delayMs` of real time (on the link's thread, like a
// real transport).
class TFakeLink : public TLinkTransport
{
public:
    QList<QByteArray> writes;
    std::function<QByteArray(const QByteArray&)> responder;
    int delayMs = 0;

    void open() override { emit opened(); }
    void close() override { emit closed(); }
    bool writeBytes(const QByteArray& bytes) override
    {
        writes.append(bytes);
        if (responder) {
            const QByteArray answer = responder(bytes);
            if (!answer.isEmpty())
                QTimer::singleShot(delayMs, this, [this, answer] { emit dataReceived(answer); });
        }
        return true;
    }
    int count(const QByteArray& frame) const { return static_cast<int>(writes.count(frame)); }
};
