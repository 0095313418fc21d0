// Serial line echo at 9600 baud (11.0592 MHz crystal): sleeps in idle until
// the receive interrupt has queued a byte; each line (ended by CR or LF)
// comes back as "got <line>"; the line "off" answers "bye" and powers down.
#include <8051.h>

volatile unsigned char queue[16];
volatile unsigned char head, tail;
char line[32];
unsigned char length;

void serialIsr(void) __interrupt(4) {
    if (RI) {
        queue[head++ & 15] = SBUF;
        RI = 0;
    }
}

static void put(char c) {
    ES = 0;
    SBUF = c;
    while (!TI);
    TI = 0;
    ES = 1;
}

static void puts(const char* s) {
    while (*s) put(*s++);
}

static void answer(void) {
    line[length] = 0;
    if (line[0] == 'o' && line[1] == 'f' && line[2] == 'f' && line[3] == 0) {
        puts("bye\r\n");
        PCON |= 2;
    }
    puts("got ");
    puts(line);
    puts("\r\n");
}

void main(void) {
    SCON = 0x50;
    TMOD = 0x20;
    TH1 = TL1 = 0xFD;
    TR1 = 1;
    ES = 1;
    EA = 1;
    puts("ready\r\n");
    for (;;) {
        unsigned char byte;
        while (head == tail) PCON |= 1;
        byte = queue[tail++ & 15];
        if (byte == '\r' || byte == '\n') {
            if (length) answer();
            length = 0;
        } else if (length < sizeof line - 1) {
            line[length++] = byte;
        }
    }
}
