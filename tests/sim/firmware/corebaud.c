// The core benchmark's CPU-bound work with timer 1 running as the baud clock
// (mode 2, an overflow every 3 cycles), as in firmware that prints.
#include <8051.h>

#define START_TIMERS() (TMOD = 0x20, TH1 = TL1 = 0xFD, TR1 = 1)
#include "corebench.c"
