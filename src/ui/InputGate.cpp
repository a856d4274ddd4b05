/*
 * Acts as an application-wide event filter that, while the gate exists, lets input reach only the
 * stop button and its children, and turns Escape anywhere into a click on that button. Installing
 * the filter in the constructor and removing it in the destructor ties the blocking to the
 * object's lifetime.
 */
#include "InputGate.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

TInputGate::TInputGate(QWidget* stopButton) : FStop(stopButton)
{
    QCoreApplication::instance()->installEventFilter(this);
}

TInputGate::~TInputGate()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool TInputGate::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        break;
    default:
        // Only input events are filtered; painting, timers and every other event pass untouched.
        return false;
    }
    auto* target = qobject_cast<QWidget*>(watched);
    if (FStop && target && (target == FStop || FStop->isAncestorOf(target)))
        return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (auto* button = qobject_cast<QAbstractButton*>(FStop.data()); button && button->isEnabled())
            button->click();
    }
    return true;
}
