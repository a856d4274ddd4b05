#pragma once

#include "ColorPanel.h"
#include "MonitoringView.h"

class QLabel;
class TImage;
class TRoundTimer;
struct TReportReferences;

// The device header above the pages: the pump's reference and serial number,
// the mattress pictures with its reference and serial number, the link between
// them, and the countdown dial of the monitoring time left. UI thread only.
class TDeviceHeader : public TColorPanel
{
    Q_OBJECT

public:
    explicit TDeviceHeader(QWidget* parent = nullptr);

    // Writes the serial numbers and mattress reference of a frame's view and
    // shows or hides the mattress elements as it says.
    void ShowFrame(const TMonitoringView& view);

    // The references the intervention report reads, as they stand.
    TReportReferences References() const;

    // The dial of the monitoring time left, in seconds.
    TRoundTimer* Countdown() const { return FCountdown; }

    // In colour only while the pump's frames arrive; washed grey otherwise, so
    // that a stopped countdown or old serials never pass for live.
    void setLive(bool live);
    bool Live() const { return FLive; }

private:
    // Shows the mattress picture of the kind given (small for type 4) with the
    // link and the mattress captions, unless that picture already shows.
    void ShowMattress(bool small);
    void HideMattress();

    QLabel* FPumpRefCaption = nullptr;
    QLabel* FPumpSerialCaption = nullptr;
    QLabel* FPumpRef = nullptr;
    QLabel* FPumpSerial = nullptr;
    QLabel* FMattressRefCaption = nullptr;
    QLabel* FMattressSerialCaption = nullptr;
    QLabel* FMattressRef = nullptr;
    QLabel* FMattressSerial = nullptr;
    TImage* FLinkPicture = nullptr;
    TImage* FMattressPicture = nullptr;
    TImage* FSmallMattressPicture = nullptr;
    TRoundTimer* FCountdown = nullptr;
    bool FLive = true;
};
