#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// While a blocking wait lets the technician's input through (the back-office
// transfers, see THttpTransport::setUserInputDuringCalls), only one control may
// act: its stop button. The gate swallows every other mouse, key and wheel
// event of the application for its lifetime; Escape anywhere presses the stop
// button. UI thread; one gate at a time.
class TInputGate : public QObject
{
public:
    explicit TInputGate(QWidget* stopButton);
    ~TInputGate() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> FStop;
};
