// The timed write cycle of chips that take time to program what the master
// wrote (EEPROM pages, set points). The user switches it on with the device
// window's "Real write time" box. While a cycle runs the window is busy: the
// decoder compares no address, so the chip acknowledges none, and firmware
// that polls for the acknowledge waits for the end of the cycle.
//
// A model offers the box in its CreateView, calls BeginWriteCycle at the STOP
// that starts a write and, when that gives true, completes the write when its
// write timer fires (EndWriteCycle, then its own commit). A deferred stop of
// the bus timer reaches the model's OnStop while the window is busy: the
// model then ends the cycle at once.
#pragma once

#include <agsi/agsi.h>

class CChipWindow;

// Shows the window's "Real write time" box, unchecked until the user ticks
// it, when the chip has a "WriteTime" of at least 1 ms.
void OfferWriteCycle(CChipWindow& wnd);

// At the STOP that starts a write: when the box is ticked, the window is not
// busy and the chip has a "WriteTime" of at least 1 ms, marks the window busy
// and arms the timer for that time. True when the cycle runs, so that the
// write completes when the timer fires; false when it is to be done now.
bool BeginWriteCycle(CChipWindow& wnd, AgsiTimerHandle timer);

// The cycle is over (its timer fired, or it was cut short): stops the timer
// and clears the window's busy flag. True when a cycle was running, so that
// its write completes now.
bool EndWriteCycle(CChipWindow& wnd, AgsiTimerHandle timer);
