// One symbol of every kind for the symbol loader's test.
#include <8051.h>

__sfr __at(0xC8) MYSFR;
// Bit address 0x97 is bit 7 of port 1 (0x90).
__sbit __at(0x97) SDA_LINE;
__bit ready;
__bit busy;
unsigned char count;
unsigned int wide;
long total;
__idata unsigned char ibuf[4];
__xdata unsigned char xbuf[16];
__xdata unsigned long xlong;
__code const unsigned char ctable[4] = {1, 2, 3, 4};
static unsigned char hidden;

void helper(void) { count++; hidden++; }

void main(void) {
    ready = 1;
    busy = !ready;
    SDA_LINE = 0;
    // count is still 0 here, since helper() runs later, so this stores ctable[0] = 1; the mask
    // keeps the index within the four entries.
    xbuf[1] = ctable[count & 3];
    ibuf[2] = 4;
    wide = 0x1234;
    total = -1;
    xlong = 7;
    helper();
    MYSFR = 1;
    while (1);
}
