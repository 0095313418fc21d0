/* A thermostat on an LM75A temperature sensor at bus address 0x90 on P1.6
   (SCL) and P1.7 (SDA), its O.S. output wired to P3.2. Programs the
   over-temperature set point TOS (30.5 degrees) and the hysteresis THYST
   (28 degrees), reads them back, sets the pointer to the temperature once
   and then every 100 ms reads the temperature (the sensor keeps the pointer,
   and every read starts with the MSB) and reports it over the serial port
   (9600 baud, 11.0592 MHz crystal). The O.S. output (comparator mode, active
   low) switches the fan on P1.0: on while O.S. is low, off again once the
   sensor releases it below THYST. */
#include "../common/delay.h"
#include "../common/i2c.h"
#include "../common/serial.h"

#define SENSOR 0x90
#define POINTER_TEMP 0
#define POINTER_THYST 2
#define POINTER_TOS 3
/* Set points: signed whole degrees, then the half degree in bit 7. */
#define TOS_DEGREES 30
#define TOS_HALF 0x80
#define THYST_DEGREES 28
#define THYST_HALF 0x00

#define OS P3_2
#define FAN P1_0

/* Writes a set point into the register under the pointer. */
static __bit write_set_point(uint8_t pointer, uint8_t degrees, uint8_t half)
{
    __bit ack;
    i2c_start();
    ack = i2c_write(SENSOR) && i2c_write(pointer) && i2c_write(degrees) && i2c_write(half);
    i2c_stop();
    return ack;
}

/* Sets the pointer; false when the sensor does not answer. */
static __bit set_pointer(uint8_t pointer)
{
    __bit ack;
    i2c_start();
    ack = i2c_write(SENSOR) && i2c_write(pointer);
    i2c_stop();
    return ack;
}

/* Reads the two bytes of the register under the pointer, which stays;
   0x8000 when the sensor does not answer. */
static uint16_t read_selected(void)
{
    uint8_t msb, lsb;
    i2c_start();
    if (!i2c_write(SENSOR | 1)) {
        i2c_stop();
        return 0x8000;
    }
    msb = i2c_read(1);
    lsb = i2c_read(0);
    i2c_stop();
    return ((uint16_t)msb << 8) | lsb;
}

static uint16_t read_register(uint8_t pointer)
{
    return set_pointer(pointer) ? read_selected() : 0x8000;
}

/* A register in eighths of a degree, printed as degrees with three decimals. */
static void report_temperature(uint16_t reg)
{
    int16_t eighths = (int16_t)reg >> 5;
    serial_puts("temp ");
    if (eighths < 0) {
        serial_put('-');
        eighths = -eighths;
    }
    serial_dec((uint16_t)eighths >> 3);
    serial_put('.');
    eighths = (eighths & 7) * 125;
    serial_put('0' + eighths / 100);
    serial_put('0' + eighths / 10 % 10);
    serial_put('0' + eighths % 10);
    serial_puts("\n");
}

void main(void)
{
    uint16_t reg;
    SCL = 1;
    SDA = 1;
    OS = 1;
    FAN = 0;
    serial_init();
    serial_puts("LM75A thermostat\n");

    if (!write_set_point(POINTER_TOS, TOS_DEGREES, TOS_HALF) ||
        !write_set_point(POINTER_THYST, THYST_DEGREES, THYST_HALF))
        serial_puts("set points: NACK\n");
    reg = read_register(POINTER_TOS);
    serial_puts("TOS ");
    serial_hex(reg >> 8);
    serial_put(' ');
    serial_hex(reg & 0xFF);
    reg = read_register(POINTER_THYST);
    serial_puts(" THYST ");
    serial_hex(reg >> 8);
    serial_put(' ');
    serial_hex(reg & 0xFF);
    serial_puts("\n");

    set_pointer(POINTER_TEMP);
    for (;;) {
        wait_50ms();
        wait_50ms();
        reg = read_selected();
        if (reg == 0x8000) {
            serial_puts("no sensor\n");
            continue;
        }
        report_temperature(reg);
        if (!OS && !FAN) {
            FAN = 1;
            serial_puts("fan on\n");
        } else if (OS && FAN) {
            FAN = 0;
            serial_puts("fan off\n");
        }
    }
}
