/* I2C code in the style of widely used 8051 drivers, on P1.6 (SCL) and P1.7
   (SDA): a DS1621 thermometer at 0x90 and an M24C08 EEPROM at 0xA0. The
   byte routines leave SCL high after a read's acknowledge clock, and the stop
   routine is SCL = 1; SDA = 0; SDA = 1, so after a NACK SDA falls and rises
   again within one SCL-high phase. The EEPROM's acknowledge is polled with
   repeated STARTs and no STOP, and the read follows the poll directly.
   Reports go to the serial port (9600 baud, 11.0592 MHz crystal). */
#include "../common/serial.h"

#define SCL P1_6
#define SDA P1_7

#define THERMOMETER 0x90
#define READ_TEMPERATURE 0xAA
#define ACCESS_TH 0xA1
#define START_CONVERT 0xEE
#define EEPROM 0xA0
#define WORD_ADDRESS 0x10

static const char text[] = "I2C!";

static void drv_start(void)
{
    SDA = 1;
    SCL = 1;
    SDA = 0;
    SCL = 0;
}

static void drv_stop(void)
{
    SCL = 1;
    SDA = 0;
    SDA = 1;
}

/* Eight bits and the acknowledge clock; true when acknowledged. */
static __bit drv_send(uint8_t byte)
{
    __bit ack;
    uint8_t n;
    for (n = 0; n < 8; n++) {
        SDA = (byte & 0x80) ? 1 : 0;
        SCL = 1;
        SCL = 0;
        byte <<= 1;
    }
    SDA = 1;
    SCL = 1;
    ack = !SDA;
    SCL = 0;
    return ack;
}

/* Eight bits read, then the acknowledge clock; SCL stays high after it. */
static uint8_t drv_receive(__bit ack)
{
    uint8_t byte = 0;
    uint8_t n;
    SCL = 0;
    SDA = 1;
    for (n = 0; n < 8; n++) {
        SCL = 1;
        byte = (byte << 1) | (SDA ? 1 : 0);
        SCL = 0;
    }
    SDA = ack ? 0 : 1;
    SCL = 1;
    return byte;
}

static __bit thermometer_command(uint8_t command)
{
    __bit ack;
    drv_start();
    ack = drv_send(THERMOMETER) && drv_send(command);
    drv_stop();
    return ack;
}

/* The two bytes of a register, read after a repeated START. */
static uint16_t thermometer_read(uint8_t command)
{
    uint8_t msb = 0xFF, lsb = 0xFF;
    drv_start();
    if (drv_send(THERMOMETER) && drv_send(command)) {
        drv_start();
        if (drv_send(THERMOMETER | 1)) {
            msb = drv_receive(1);
            lsb = drv_receive(0);
        }
    }
    drv_stop();
    return ((uint16_t)msb << 8) | lsb;
}

static void report(const char *what, uint16_t value)
{
    serial_puts(what);
    serial_hex(value >> 8);
    serial_puts(" ");
    serial_hex(value & 0xFF);
    serial_puts("\n");
}

/* START and the address until the EEPROM answers; no STOP in between. */
static uint8_t poll_eeprom(void)
{
    uint8_t polls = 0;
    do {
        drv_start();
        polls++;
    } while (!drv_send(EEPROM) && polls < 100);
    return polls;
}

void main(void)
{
    uint8_t n;
    uint8_t polls;
    SCL = 1;
    SDA = 1;
    serial_init();
    serial_puts("ported drivers\n");

    thermometer_command(START_CONVERT);
    for (n = 0; n < 3; n++) {
        report("TH ", thermometer_read(ACCESS_TH));
        report("T ", thermometer_read(READ_TEMPERATURE));
    }

    drv_start();
    if (drv_send(EEPROM) && drv_send(WORD_ADDRESS)) {
        for (n = 0; text[n]; n++)
            drv_send(text[n]);
    }
    drv_stop();
    polls = poll_eeprom();
    serial_puts("polls ");
    serial_dec(polls);
    serial_puts("\nread ");
    if (drv_send(WORD_ADDRESS)) {
        drv_start();
        if (drv_send(EEPROM | 1)) {
            for (n = 0; n < 4; n++)
                serial_put(drv_receive(n < 3));
        }
    }
    drv_stop();
    serial_puts("\ndone\n");
    for (;;)
        ;
}
