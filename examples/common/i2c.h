/* I2C master bit-banged on P1.6 (SCL) and P1.7 (SDA), standard mode.
   At 11.0592 MHz every half clock lasts at least 6 machine cycles (6.5 us). */
#ifndef EXAMPLES_I2C_H
#define EXAMPLES_I2C_H

#include <8051.h>
#include <stdint.h>

#define SCL P1_6
#define SDA P1_7

static void i2c_delay(void)
{
    __asm
        nop
        nop
    __endasm;
}

static void i2c_start(void)
{
    SDA = 1;
    SCL = 1;
    i2c_delay();
    SDA = 0;
    i2c_delay();
    SCL = 0;
    i2c_delay();
}

static void i2c_stop(void)
{
    SDA = 0;
    i2c_delay();
    SCL = 1;
    i2c_delay();
    SDA = 1;
    i2c_delay();
}

/* Sends one byte, releases SDA and clocks the acknowledge; true when the
   device acknowledged the byte. */
static __bit i2c_write(uint8_t byte)
{
    __bit ack;
    uint8_t n;
    for (n = 0; n < 8; n++) {
        SDA = (byte & 0x80) ? 1 : 0;
        i2c_delay();
        SCL = 1;
        i2c_delay();
        SCL = 0;
        byte <<= 1;
    }
    SDA = 1;
    i2c_delay();
    SCL = 1;
    i2c_delay();
    ack = !SDA;
    SCL = 0;
    i2c_delay();
    return ack;
}

/* Reads one byte, then acknowledges it (more to come) or not (the last). */
static uint8_t i2c_read(__bit more)
{
    uint8_t byte = 0;
    uint8_t n;
    for (n = 0; n < 8; n++) {
        i2c_delay();
        SCL = 1;
        i2c_delay();
        byte = (byte << 1) | (SDA ? 1 : 0);
        SCL = 0;
    }
    SDA = more ? 0 : 1;
    i2c_delay();
    SCL = 1;
    i2c_delay();
    SCL = 0;
    SDA = 1;
    i2c_delay();
    return byte;
}

#endif
