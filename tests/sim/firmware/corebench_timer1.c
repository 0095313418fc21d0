// The core benchmark's CPU-bound work with Timer 1 running as the serial
// port's baud clock (mode 2, 9600 baud at 11.0592 MHz), as in every firmware
// that prints; stops the simulator through the simif cell at XDATA 0xFFFF.
#include <8051.h>

__xdata __at(0xffff) volatile unsigned char simif;
__xdata unsigned char buffer[256];
unsigned long checksum;
unsigned int round;

void main(void) {
    unsigned int i;
    SCON = 0x50;
    TMOD = 0x20;
    TH1 = 0xFD;
    TL1 = 0xFD;
    TR1 = 1;
    for (round = 0; round < 300; round++) {
        for (i = 0; i < 256; i++) buffer[i] = (unsigned char)(i * 7 + round);
        for (i = 0; i < 256; i++) checksum = checksum * 31 + buffer[i];
    }
    simif = 's';
    while (1);
}
