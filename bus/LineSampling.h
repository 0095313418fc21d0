// Line watches and the bus timer: the host callbacks that turn the program's
// port writes into samples for the device windows' decoders.
#pragma once

#include "bus/DeviceRecords.h"

// Sets the host watch for an SCL or SDA line when `watch` is set: an SFR watch
// for SFR lines, a memory-range watch for other non-virtual lines, none for
// virtual registers. Gives the line back.
PinInfo WatchPin(PinInfo pin, int watch);

// The watch callbacks: sample every device's lines through the device list.
void OnSfrWatch();
void OnMemoryWatch();

// The watch of every device's "I2C_SDA_%d" register: each device reads its
// register anew.
void OnSdaHoldWrite();

// Arms the bus timer for one host state, when the device list exists.
void ArmBusTimer();
