/* A PCF8574 I/O expander at bus address 0x40 on P1.6 (SCL) and P1.7 (SDA),
   its interrupt output wired to INT0 (P3.2). Writes a pattern to the port and
   reads the pins back, then writes every pin 1 (an input) and waits, as a
   keypad driver does: each change of the pins that the expander signals on
   INT0 is read and reported over the serial port (9600 baud, 11.0592 MHz
   crystal); the read itself releases the interrupt line for the next change. */
#include "../common/i2c.h"
#include "../common/serial.h"

#define EXPANDER 0x40
#define PATTERN 0x5A
#define INPUTS 0xFF

volatile __bit pin_changed;   /* set by the INT0 handler */
uint8_t changes;              /* interrupts taken */
uint8_t pins;                 /* the pins last read */

void int0_isr(void) __interrupt(0)
{
    pin_changed = 1;
    changes++;
}

static void report_ack(const char *what, uint8_t value, __bit ack)
{
    serial_puts(what);
    serial_hex(value);
    serial_puts(ack ? ": ACK\n" : ": NACK\n");
}

/* Writes the port latch; true when address and byte were acknowledged. */
static __bit expander_write(uint8_t value)
{
    __bit ack;
    i2c_start();
    ack = i2c_write(EXPANDER);
    if (ack)
        ack = i2c_write(value);
    i2c_stop();
    report_ack("write ", value, ack);
    return ack;
}

/* Reads the pins into `pins`; true when the address was acknowledged. */
static __bit expander_read(void)
{
    __bit ack;
    i2c_start();
    ack = i2c_write(EXPANDER | 1);
    if (ack)
        pins = i2c_read(0);
    i2c_stop();
    if (!ack) {
        serial_puts("read: NACK\n");
        return 0;
    }
    serial_puts("read ");
    serial_hex(pins);
    serial_puts("\n");
    return 1;
}

void main(void)
{
    SCL = 1;
    SDA = 1;
    serial_init();
    serial_puts("PCF8574 example\n");

    expander_write(PATTERN);
    if (expander_read())
        serial_puts(pins == PATTERN ? "pattern read back\n" : "pattern differs\n");

    IT0 = 1;   /* INT0 on the falling edge */
    EX0 = 1;
    EA = 1;
    expander_write(INPUTS);
    serial_puts("waiting for INT0\n");

    for (;;) {
        if (!pin_changed)
            continue;
        pin_changed = 0;
        serial_puts("INT0 ");
        serial_dec(changes);
        serial_puts(": ");
        expander_read();
    }
}
