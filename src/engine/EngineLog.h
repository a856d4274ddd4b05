#pragma once

#include <QString>

#include <functional>

// Where the engine's lines go: the frame log (order and answer traffic) or the
// general log. A tap sees every line as well (tests assert the exact texts).
namespace EngineLog {

enum class Channel
{
    General,
    Trame
};

// Whether a line written now would go anywhere; callers skip building costly
// texts (hex dumps of the whole buffer) when it would not. Any thread.
bool active();

// Appends one line. Any thread.
void write(Channel channel, const QString& line);
inline void trame(const QString& line)
{
    write(Channel::Trame, line);
}
inline void general(const QString& line)
{
    write(Channel::General, line);
}

using Tap = std::function<void(Channel, const QString&)>;
// Installs (or with an empty tap removes) the one tap. Called by tests while
// no worker runs.
void setTap(Tap tap);

} // namespace EngineLog
