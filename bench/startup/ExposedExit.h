#pragma once

// Ends a start-up program once its window is on the screen: the time the
// parent measures runs from exec to that moment.

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace BenchSupport {

inline int ExitWhenExposed(QWidget& w)
{
    auto* poll = new QTimer(&w);
    QObject::connect(poll, &QTimer::timeout, &w, [&w] {
        if (w.windowHandle() && w.windowHandle()->isExposed())
            QCoreApplication::exit(0);
    });
    poll->start(0);
    return QCoreApplication::exec();
}

} // namespace BenchSupport
