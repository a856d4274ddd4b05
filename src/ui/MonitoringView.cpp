/*
 * Turns one monitoring frame and the memory left by earlier frames into a view of what each
 * control should show, without touching any widget. The memory is copied into the view and updated
 * there, and the caller keeps it for the next frame. Mode icons and alarm code are filled only
 * when they differ from that memory, and pictures stay empty for pump or distributor values the
 * code does not handle.
 */
#include "MonitoringView.h"

namespace {

// Mode icons by mode: only dynamic, static and care light one.
std::optional<TMonitoringView::TModeIcons> ModeIcons(int mode)
{
    // The fields run dynamic, care, static, so Static lights the third and Care the second.
    switch (mode) {
    case int(TMode::Dynamic):
        return TMonitoringView::TModeIcons{1, 0, 0};
    case int(TMode::Static):
        return TMonitoringView::TModeIcons{0, 0, 1};
    case int(TMode::Care):
        return TMonitoringView::TModeIcons{0, 1, 0};
    default:
        return std::nullopt;
    }
}

} // namespace

TMonitoringView MonitoringView(const TMonitorTrame& frame, const TMonitoringMemory& memory)
{
    TMonitoringView v;
    v.memory = memory;

    v.pumpSerial = QString::number(frame.nSN);
    v.mattressRef = MastressLabelStr(frame.nMastressType);
    v.mattressSerial = QString::number(frame.nMastressSN);

    v.setPoint = int(frame.dpressureSet);
    v.measured = int(frame.dPression);
    v.angle = frame.nAngle;
    v.angleText = QString::number(frame.nAngle);

    const int mode = int(frame.nMode);
    if (mode != memory.lastMode) {
        // The mode is remembered even when ModeIcons gives nothing, so a mode that lights no icon
        // is not looked up again on the next frame.
        v.memory.lastMode = mode;
        v.modeIcons = ModeIcons(mode);
    }

    const int pump = frame.nPompe;
    const int distributor = frame.nDistributeur;
    v.pumpPicture = pump == 1 ? 1 : 0;
    v.distributorPicture = distributor == 0 ? 1 : 0;
    switch (distributor) {
    case 0:
        v.positionStatePicture = 8;
        v.positionPicture = 9;
        break;
    case 1:
        v.positionLetters = true;
        v.positionStatePicture = 1;
        v.positionPicture = 3;
        break;
    case 2:
        v.positionLetters = true;
        v.positionStatePicture = 1;
        v.positionPicture = 2;
        break;
    default:
        break;
    }

    // Pump 1 with distributor 0, or any other pump value, matches no branch and leaves the cell
    // pictures as they were.
    if (pump == 1 && distributor == 1) {
        v.cellPicture = 4;
        v.cellStatePicture = 1;
    } else if (pump == 1 && distributor == 2) {
        v.cellPicture = 5;
        v.cellStatePicture = 1;
    } else if (pump == 0 && distributor == 1) {
        v.cellPicture = 6;
        v.cellStatePicture = 1;
    } else if (pump == 0 && distributor == 2) {
        v.cellPicture = 7;
        v.cellStatePicture = 1;
    } else if (pump == 0 && distributor == 0) {
        v.cellPicture = 9;
        v.cellStatePicture = 8;
    }

    const int alarm = int(frame.nAlarm);
    // Alarm 0 rewrites the code on every frame, a nonzero alarm only when it changes: alarms 3, 3,
    // 0 give codes 3, nothing, 0.
    if (alarm == 0) {
        v.memory.lastAlarm = 0;
        v.alarmCode = QStringLiteral("0");
        v.mattress =
            frame.nMastressType == 4 ? TMonitoringView::TMattress::ShowSmall : TMonitoringView::TMattress::ShowLarge;
    } else if (alarm != memory.lastAlarm) {
        v.memory.lastAlarm = alarm;
        v.alarmCode = QString::number(alarm);
        if (alarm == int(TAlarm::Com))
            v.mattress = TMonitoringView::TMattress::Hide;
    }
    v.alarmText = AlarmStr(frame.nAlarm);
    return v;
}
