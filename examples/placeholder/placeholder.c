/* Talks to a placeholder chip at bus address 0x90 on P1.6 (SCL) and P1.7 (SDA)
   and reports over the serial port (9600 baud, 11.0592 MHz crystal) what it saw:
   the address acknowledge, the command byte's acknowledge, a byte read back, and
   an address where no device answers. Repeats every half second. */
#include "../common/i2c.h"
#include "../common/delay.h"
#include "../common/serial.h"

#define DEVICE 0x90
#define NOBODY 0xA0

uint16_t passes;              /* completed passes */
__xdata uint8_t last_read;    /* the byte the last read gave */

static void report(const char *what, uint8_t address, __bit ack)
{
    serial_puts(what);
    serial_hex(address);
    serial_puts(ack ? ": ACK\n" : ": NACK\n");
}

static void probe_write(uint8_t command)
{
    __bit ack;
    i2c_start();
    ack = i2c_write(DEVICE);
    report("write ", DEVICE, ack);
    if (ack) {
        ack = i2c_write(command);
        report("command ", command, ack);
    }
    i2c_stop();
}

static void probe_read(void)
{
    __bit ack;
    i2c_start();
    ack = i2c_write(DEVICE | 1);
    report("read ", DEVICE | 1, ack);
    if (ack) {
        last_read = i2c_read(0);
        serial_puts("data ");
        serial_hex(last_read);
        serial_puts("\n");
    }
    i2c_stop();
}

static void probe_nobody(void)
{
    __bit ack;
    i2c_start();
    ack = i2c_write(NOBODY);
    report("write ", NOBODY, ack);
    i2c_stop();
}

void main(void)
{
    uint8_t n;

    SCL = 1;
    SDA = 1;
    serial_init();
    serial_puts("Wendra I2C example\n");
    for (;;) {
        serial_puts("pass ");
        serial_dec(++passes);
        serial_puts("\n");
        probe_write(0x00);
        probe_read();
        probe_nobody();
        for (n = 0; n < 10; n++)
            wait_50ms();
    }
}
