// Integer and floating arithmetic through SDCC's library routines.
#include <8051.h>

__xdata unsigned long results[16];
__xdata float fresults[4];
unsigned int counter;
long signedValue = -12345;

// A zero b ends the recursion, so gcd(0, 360) steps to gcd(360, 0) and returns 360.
static unsigned int gcd(unsigned int a, unsigned int b) { return b ? gcd(b, a % b) : a; }

void main(void) {
    unsigned char i;
    unsigned long x = 1;
    float f = 1.5f;
    for (i = 0; i < 16; i++) {
        x = x * 7 + i;
        results[i] = x / (i + 3) + x % 11;
    }
    for (i = 0; i < 4; i++) {
        f = f * 2.25f - i;
        fresults[i] = f / 3.0f;
    }
    // The division truncates toward zero: the first pass takes -37035 / 2 = -18517 and adds 360,
    // giving -18157.
    for (counter = 0; counter < 500; counter++) signedValue = signedValue * 3 / 2 + gcd(counter, 360);
    while (1) counter++;
}
