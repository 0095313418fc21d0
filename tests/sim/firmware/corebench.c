// CPU-bound work for the core benchmark. When done it stops ucsim through the
// simif cell at XDATA 0xFFFF and then enters power-down, which ends a headless
// run of ours. START_TIMERS() (none here) runs first.
#include <8051.h>

#ifndef START_TIMERS
#define START_TIMERS()
#endif
__xdata __at(0xffff) volatile unsigned char simif;
__xdata unsigned char buffer[256];
unsigned long checksum;
unsigned int round;

void main(void) {
    unsigned int i;
    START_TIMERS();
    for (round = 0; round < 300; round++) {
        for (i = 0; i < 256; i++) buffer[i] = (unsigned char)(i * 7 + round);
        for (i = 0; i < 256; i++) checksum = checksum * 31 + buffer[i];
    }
    simif = 's';
    PCON |= 0x02;
    while (1);
}
