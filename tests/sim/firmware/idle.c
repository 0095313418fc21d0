// Idle mode woken by timer 0 and by the serial port: after each wake the
// program records what it sees, then stops the timers and itself through
// the simif cell at XDATA 0xFFFF.
#include <8051.h>

__xdata __at(0xffff) volatile unsigned char simif;
volatile unsigned char t0Wakes, serialWakes;
unsigned char seen[16];
unsigned char n;

void timer0Isr(void) __interrupt(1) {
    t0Wakes++;
    TH0 = 0xF0;
}

void serialIsr(void) __interrupt(4) {
    if (TI) {
        TI = 0;
        serialWakes++;
    }
}

static void record(void) {
    seen[n++] = TH0;
    seen[n++] = t0Wakes + serialWakes;
}

void main(void) {
    unsigned char i;
    TMOD = 0x21;   // timer 1 mode 2 (baud clock), timer 0 mode 1
    TH1 = 0xFD;
    TL1 = 0xFD;
    SCON = 0x40;
    PCON = 0x80;   // SMOD
    TR1 = 1;
    TH0 = 0xF0;
    TL0 = 0x00;
    TR0 = 1;
    ET0 = 1;
    EA = 1;
    for (i = 0; i < 3; i++) {
        PCON |= 1;
        record();
    }
    ET0 = 0;
    // The end of a transmission.
    ES = 1;
    SBUF = 'x';
    PCON |= 1;
    record();
    seen[n++] = t0Wakes;
    seen[n++] = serialWakes;
    TR0 = 0;
    TR1 = 0;
    TL0 = TH0 = TL1 = 0;
    simif = 's';
    while (1);
}
