// A 10 ms tick from timer 0 (11.0592 MHz crystal) that ends idle; the program
// sleeps between ticks, prints the seconds at 9600 baud and after 100 s stops
// through the simif cell at XDATA 0xFFFF (where a simulator has one).
#include <8051.h>

__xdata __at(0xffff) volatile unsigned char simif;
volatile unsigned char ticks;
unsigned char seconds;

void timer0Isr(void) __interrupt(1) {
    TH0 = 0xDC;   // 65536 - 9216: 10 ms
    TL0 = 0x00;
    ticks++;
}

static void put(char c) {
    SBUF = c;
    while (!TI);
    TI = 0;
}

void main(void) {
    TMOD = 0x21;
    TH1 = TL1 = 0xFD;
    SCON = 0x40;
    TR1 = 1;
    TH0 = 0xDC;
    TL0 = 0x00;
    TR0 = 1;
    ET0 = 1;
    EA = 1;
    for (;;) {
        while (ticks < 100) PCON |= 1;
        ticks = 0;
        seconds++;
        put('0' + seconds / 10 % 10);
        put('0' + seconds % 10);
        put('\r');
        put('\n');
        if (seconds == 100) simif = 's';
    }
}
