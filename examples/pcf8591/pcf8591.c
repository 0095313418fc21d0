/* A PCF8591 converter at bus address 0x90 on P1.6 (SCL) and P1.7 (SDA).
   Writes a ramp to the analog output in four steps and, after each step,
   reads the four single-ended inputs with auto-increment and reports them
   over the serial port (9600 baud, 11.0592 MHz crystal). Then reads AIN0,
   AIN1 and AIN2 against AIN3 (three differential inputs, signed results
   that saturate at -128 and 127) and reports them in steps. */
#include "../common/i2c.h"
#include "../common/serial.h"

#define CONVERTER 0x90
/* Analog output on, four single-ended inputs, auto-increment, channel 0. */
#define CONTROL 0x44
/* Analog output on, three differential inputs, auto-increment, channel 0. */
#define CONTROL_DIFFERENTIAL 0x54

/* The control byte, then the output value. */
static __bit write_output(uint8_t control, uint8_t value)
{
    __bit ack;
    i2c_start();
    ack = i2c_write(CONVERTER) && i2c_write(control) && i2c_write(value);
    i2c_stop();
    return ack;
}

/* Every read sends the conversion made at the one before: the first byte of
   a transfer is old, the next count are the channels from 0 on. */
static __bit read_inputs(uint8_t *inputs, uint8_t count)
{
    uint8_t n;
    i2c_start();
    if (!i2c_write(CONVERTER | 1)) {
        i2c_stop();
        return 0;
    }
    i2c_read(1);
    for (n = 0; n < count; n++)
        inputs[n] = i2c_read(n < count - 1);
    i2c_stop();
    return 1;
}

/* A differential result: two's complement steps. */
static void report_signed(int8_t steps)
{
    serial_put(' ');
    if (steps < 0) {
        serial_put('-');
        steps = -steps;
    }
    serial_dec((uint8_t)steps);
}

void main(void)
{
    uint8_t inputs[4];
    uint8_t step, n;
    SCL = 1;
    SDA = 1;
    serial_init();
    serial_puts("PCF8591 converter\n");

    for (step = 0; step < 4; step++) {
        if (!write_output(CONTROL, step * 0x40) || !read_inputs(inputs, 4)) {
            serial_puts("no converter\n");
            break;
        }
        serial_puts("dac ");
        serial_hex(step * 0x40);
        serial_puts(" ain");
        for (n = 0; n < 4; n++) {
            serial_put(' ');
            serial_hex(inputs[n]);
        }
        serial_puts("\n");
    }
    if (write_output(CONTROL_DIFFERENTIAL, 0xC0) && read_inputs(inputs, 3)) {
        serial_puts("diff");
        for (n = 0; n < 3; n++)
            report_signed((int8_t)inputs[n]);
        serial_puts("\n");
    }
    serial_puts("done\n");
    for (;;)
        ;
}
