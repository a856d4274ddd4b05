#pragma once

#include "LinkTransport.h"

#include <QList>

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

    void open() override;
    void close() override;
    bool writeBytes(const QByteArray& bytes) override;
    // How many times `frame` was written.
    int count(const QByteArray& frame) const;
};
