#pragma once

// Ends a start-up program once its window is on the screen, after writing the
// moment it got there (CLOCK_MONOTONIC, in nanoseconds) on its standard output:
// the parent measures from exec to that moment, and to the program's end.

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>

namespace BenchSupport {

inline int ExitWhenExposed(QWidget& w)
{
    auto* poll = new QTimer(&w);
    QObject::connect(poll, &QTimer::timeout, &w, [&w] {
        if (w.windowHandle() && w.windowHandle()->isExposed()) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
    });
    poll->start(0);
    return QCoreApplication::exec();
}

} // namespace BenchSupport
