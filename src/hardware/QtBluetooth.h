#pragma once

#include "HardwareModule.h"

// The Bluetooth platform of a real machine through QtBluetooth: radios, classic
// inquiry, names, paired states and unpairing. Pairing with a PIN goes through
// our BlueZ agent over D-Bus on Linux and the native pairing call on Windows.
std::unique_ptr<Hardware::TBluetooth> CreateQtBluetooth();
