#pragma once

#include "HardwareModule.h"

// A Bluetooth RFCOMM client to `address` (address text) on `channel`.
std::unique_ptr<Hardware::TStream> CreateBluetoothStream(const QString& address, quint16 channel,
                                                         Hardware::TStreamEvents events);
// A serial port (COM port, rfcomm tty, pseudo-terminal) at `baudRate`.
std::unique_ptr<Hardware::TStream> CreateSerialStream(const QString& portName, qint32 baudRate,
                                                      Hardware::TStreamEvents events);
