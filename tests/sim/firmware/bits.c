// Bit variables, SFR bits, port read-modify-write and timer 0 polled.
#include <8051.h>

__bit flagA;
__bit flagB;
unsigned char toggles;
unsigned int ticks;

void main(void) {
    unsigned char i;
    TMOD = 0x21;  // timer 0 mode 1, timer 1 mode 2
    TH1 = 0xF0;
    TL0 = 0x00;
    TH0 = 0xFC;
    TR0 = 1;
    TR1 = 1;
    for (i = 0; i < 200; i++) {
        flagA = !flagA;
        flagB = flagA ^ (i & 1);
        P1_3 = flagB;
        P1 ^= 0x81;
        if (flagA && flagB) toggles++;
        if (TF0) {
            TF0 = 0;
            TH0 = 0xFC;
            ticks++;
        }
    }
    while (1) {
        if (TF0) {
            TF0 = 0;
            ticks++;
        }
    }
}
