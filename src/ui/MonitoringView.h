#pragma once

#include "KelmorClass.h"

#include <QString>

#include <optional>

// What the monitoring page and the device header remember between frames: the
// mode last drawn on the mode icons (-1 forces the next frame to draw it) and
// the alarm code last written in the alarm square.
struct TMonitoringMemory
{
    int lastMode = -1;
    int lastAlarm = 0;

    friend bool operator==(const TMonitoringMemory&, const TMonitoringMemory&) = default;
};

// What one monitoring frame shows: texts, gauge positions and the state
// collection entries of each picture. An empty optional leaves the control as
// it was. Pure data, built without any window.
struct TMonitoringView
{
    // What becomes of the mattress elements of the device header.
    enum class TMattress
    {
        Unchanged,
        ShowLarge, // alarm 0: the large picture, unless it is already shown
        ShowSmall, // alarm 0 on a type-4 mattress: the small picture, likewise
        Hide       // the alarm turned to 1, lost link to the mattress
    };

    // Device header.
    QString pumpSerial;
    QString mattressRef;
    QString mattressSerial;
    TMattress mattress = TMattress::Unchanged;

    // Regulation.
    int setPoint = 0; // bar gauge positions, millibar truncated toward zero
    int measured = 0;
    int angle = 0;
    QString angleText;

    // Mode icons, dynamic / care / static; empty for the same mode again or a
    // mode that does not light an icon.
    struct TModeIcons
    {
        int dynamic = 0;
        int care = 0;
        int statik = 0;
        friend bool operator==(const TModeIcons&, const TModeIcons&) = default;
    };
    std::optional<TModeIcons> modeIcons;

    // Components.
    int pumpPicture = 0;
    int distributorPicture = 0;
    std::optional<int> positionStatePicture;
    std::optional<int> positionPicture;
    bool positionLetters = false; // the letters A and B beside the position
    std::optional<int> cellPicture;
    std::optional<int> cellStatePicture;

    // Alarm square (empty: keeps its code) and alarm text.
    std::optional<QString> alarmCode;
    QString alarmText;

    // The memory after this frame.
    TMonitoringMemory memory;
};

// The view of `frame` after the frames that left `memory`. Any thread; the
// texts come from the translation catalogue (mattress and alarm names).
TMonitoringView MonitoringView(const TMonitorTrame& frame, const TMonitoringMemory& memory);
