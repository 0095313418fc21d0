// Serial receive in mode 1: four bytes polled on RI and read from SBUF, then
// four taken by the receive interrupt, which ends idle each time. Stops timer
// 1 and itself through the simif cell at XDATA 0xFFFF.
#include <8051.h>

__xdata __at(0xffff) volatile unsigned char simif;
unsigned char got[8];
__data __at(0x30) unsigned char stopBits;   // a fixed place for the test
volatile unsigned char n;

void serialIsr(void) __interrupt(4) {
    if (RI) {
        got[n++] = SBUF;
        RI = 0;
    }
}

void main(void) {
    TMOD = 0x20;   // timer 1 mode 2: the baud clock
    TH1 = 0xFD;
    TL1 = 0xFD;
    PCON = 0x80;   // SMOD
    TR1 = 1;
    SCON = 0x50;   // mode 1, receiver on
    while (n < 4) {
        while (!RI);
        got[n++] = SBUF;
        if (RB8) stopBits++;
        RI = 0;
    }
    ES = 1;
    EA = 1;
    while (n < 8) PCON |= 1;
    TR1 = 0;
    TL1 = 0;
    simif = 's';
    while (1);
}
