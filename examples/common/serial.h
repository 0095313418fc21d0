/* Serial output at 9600 baud from Timer 1 (11.0592 MHz crystal). */
#ifndef EXAMPLES_SERIAL_H
#define EXAMPLES_SERIAL_H

#include <8051.h>
#include <stdint.h>

static void serial_init(void)
{
    SCON = 0x50;              /* mode 1, 8 data bits, receiver on */
    TMOD = (TMOD & 0x0F) | 0x20;  /* Timer 1 mode 2, auto reload */
    TH1 = 0xFD;               /* 9600 baud at 11.0592 MHz, SMOD 0 */
    TL1 = 0xFD;
    TR1 = 1;
}

static void serial_put(char c)
{
    SBUF = c;
    while (!TI)
        ;
    TI = 0;
}

static void serial_puts(const char *s)
{
    while (*s) {
        if (*s == '\n')
            serial_put('\r');
        serial_put(*s++);
    }
}

static void serial_hex(uint8_t value)
{
    static const char digits[] = "0123456789abcdef";
    serial_put('0');
    serial_put('x');
    serial_put(digits[value >> 4]);
    serial_put(digits[value & 0x0F]);
}

static void serial_dec(uint16_t value)
{
    char text[6];
    uint8_t n = 0;
    do {
        text[n++] = '0' + value % 10;
        value /= 10;
    } while (value);
    while (n)
        serial_put(text[--n]);
}

#endif
