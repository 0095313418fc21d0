// The core benchmark's CPU-bound work with timer 1 running as the baud clock
// (mode 2, an overflow every 3 cycles); stops through the simif cell.
#include <8051.h>

__xdata __at(0xffff) volatile unsigned char simif;
__xdata unsigned char buffer[256];
unsigned long checksum;
unsigned int round;

void main(void) {
    unsigned int i;
    TMOD = 0x20;  // timer 1 as the baud clock, as firmware that prints has it
    TH1 = TL1 = 0xFD;
    TR1 = 1;
    for (round = 0; round < 300; round++) {
        for (i = 0; i < 256; i++) buffer[i] = (unsigned char)(i * 7 + round);
        for (i = 0; i < 256; i++) checksum = checksum * 31 + buffer[i];
    }
    simif = 's';
    while (1);
}
