/* Busy waits on Timer 0 (11.0592 MHz crystal). */
#ifndef EXAMPLES_DELAY_H
#define EXAMPLES_DELAY_H

#include <8051.h>

/* 50 ms on Timer 0 (mode 1, 46080 machine cycles). */
static void wait_50ms(void)
{
    TMOD = (TMOD & 0xF0) | 0x01;
    TH0 = 0x4C;
    TL0 = 0x00;
    TF0 = 0;
    TR0 = 1;
    while (!TF0)
        ;
    TR0 = 0;
}

#endif
