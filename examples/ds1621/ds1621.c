/* A thermostat on a DS1621 digital thermometer at bus address 0x90 on P1.6
   (SCL) and P1.7 (SDA). Programs the high set point TH (30.5 degrees) and
   the low set point TL (28.0 degrees), reads them back, then every 100 ms
   starts a one-shot conversion (so that the temperature and the counters
   read after it come from the same conversion), reads the temperature at
   high resolution (TEMP_READ - 0.25 + (COUNT_PER_C - COUNT_REMAIN) /
   COUNT_PER_C) and reports it over the serial port (9600 baud, 11.0592 MHz
   crystal). The fan
   on P1.0 goes on when the configuration's THF flag says the temperature is
   above TH, and off when TLF says it is below TL. */
#include "../common/delay.h"
#include "../common/i2c.h"
#include "../common/serial.h"

#define THERMOMETER 0x90
#define READ_TEMP 0xAA
#define ACCESS_TH 0xA1
#define ACCESS_TL 0xA2
#define ACCESS_CONFIG 0xAC
#define READ_COUNTER 0xA8
#define READ_SLOPE 0xA9
#define START_CONVERT 0xEE

#define CONFIG_THF 0x40
#define CONFIG_TLF 0x20
#define CONFIG_ONE_SHOT 0x01
#define CONFIG_DONE 0x80

/* TH and TL: signed whole degrees, then the half degree in bit 7. */
#define TH_DEGREES 30
#define TH_HALF 0x80
#define TL_DEGREES 28
#define TL_HALF 0x00

#define FAN P1_0

/* Sends a command and its data bytes; false when the thermometer does not
   acknowledge them. */
static __bit write_command(uint8_t command, uint8_t count, uint8_t first, uint8_t second)
{
    __bit ack;
    i2c_start();
    ack = i2c_write(THERMOMETER) && i2c_write(command);
    if (ack && count > 0)
        ack = i2c_write(first);
    if (ack && count > 1)
        ack = i2c_write(second);
    i2c_stop();
    return ack;
}

/* Reads count (1 or 2) bytes after a command, the first in the high byte;
   0x8000 when the thermometer does not answer. */
static uint16_t read_command(uint8_t command, uint8_t count)
{
    uint8_t high, low = 0;
    i2c_start();
    if (!i2c_write(THERMOMETER) || !i2c_write(command)) {
        i2c_stop();
        return 0x8000;
    }
    i2c_start();
    if (!i2c_write(THERMOMETER | 1)) {
        i2c_stop();
        return 0x8000;
    }
    high = i2c_read(count > 1);
    if (count > 1)
        low = i2c_read(0);
    i2c_stop();
    return ((uint16_t)high << 8) | low;
}

/* Hundredths of a degree as degrees with two decimals. */
static void report_hundredths(int16_t hundredths)
{
    serial_puts("temp ");
    if (hundredths < 0) {
        serial_put('-');
        hundredths = -hundredths;
    }
    serial_dec((uint16_t)hundredths / 100);
    serial_put('.');
    serial_put('0' + (uint16_t)hundredths / 10 % 10);
    serial_put('0' + (uint16_t)hundredths % 10);
    serial_puts("\n");
}

/* The high-resolution temperature in hundredths of a degree; the 9-bit
   reading when the slope register reads 0. */
static int16_t high_resolution(uint16_t temp)
{
    int16_t temp_read = (int8_t)(temp >> 8);
    uint8_t count_remain = (uint8_t)(read_command(READ_COUNTER, 1) >> 8);
    uint8_t count_per_c = (uint8_t)(read_command(READ_SLOPE, 1) >> 8);
    if (count_per_c == 0)
        return temp_read * 100 + ((temp & 0x80) ? 50 : 0);
    return temp_read * 100 - 25 + (int16_t)(((uint16_t)(count_per_c - count_remain) * 100) / count_per_c);
}

void main(void)
{
    uint16_t temp;
    uint8_t config;
    SCL = 1;
    SDA = 1;
    FAN = 0;
    serial_init();
    serial_puts("DS1621 thermostat\n");

    if (!write_command(ACCESS_TH, 2, TH_DEGREES, TH_HALF) || !write_command(ACCESS_TL, 2, TL_DEGREES, TL_HALF) ||
        !write_command(ACCESS_CONFIG, 1, CONFIG_ONE_SHOT, 0))
        serial_puts("set-up: NACK\n");
    temp = read_command(ACCESS_TH, 2);
    serial_puts("TH ");
    serial_hex(temp >> 8);
    serial_put(' ');
    serial_hex(temp & 0xFF);
    temp = read_command(ACCESS_TL, 2);
    serial_puts(" TL ");
    serial_hex(temp >> 8);
    serial_put(' ');
    serial_hex(temp & 0xFF);
    serial_puts("\n");

    for (;;) {
        wait_50ms();
        wait_50ms();
        /* One conversion; DONE says when its result is there. */
        write_command(START_CONVERT, 0, 0, 0);
        do
            config = (uint8_t)(read_command(ACCESS_CONFIG, 1) >> 8);
        while (!(config & CONFIG_DONE));
        temp = read_command(READ_TEMP, 2);
        if (temp == 0x8000) {
            serial_puts("no thermometer\n");
            continue;
        }
        report_hundredths(high_resolution(temp));
        if ((config & CONFIG_THF) && !FAN) {
            FAN = 1;
            serial_puts("fan on\n");
        } else if ((config & CONFIG_TLF) && FAN) {
            FAN = 0;
            serial_puts("fan off\n");
        }
    }
}
