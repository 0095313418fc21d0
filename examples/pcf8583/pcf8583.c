/* A PCF8583 clock/calendar at bus address 0xA0 on P1.6 (SCL) and P1.7 (SDA),
   its interrupt output wired to INT0 (P3.2). Sets the clock to 23:59:56 on
   28 February of year 1 and a daily alarm at midnight, then prints the time
   and date once a second over the serial port (9600 baud, 11.0592 MHz
   crystal), and the alarm when the clock pulls INT0 low. Clearing the alarm
   flag releases the interrupt line. */
#include "../common/i2c.h"
#include "../common/delay.h"
#include "../common/serial.h"

#define CLOCK 0xA0

#define CONTROL 0x00        /* word addresses */
#define HUNDREDTHS 0x01
#define ALARM_CONTROL 0x08

#define RUN_WITH_ALARM 0x04 /* control: clock mode, counting, alarm enabled */
#define ALARM_FLAG 0x02

volatile __bit alarm_signalled;  /* set by the INT0 handler */

/* Stopped; 23:59:56.00 in 24-hour form; year 1, 28; weekday 3, February. */
static const uint8_t __code clock_setting[] = {0x80, 0x00, 0x56, 0x59, 0x23, 0x68, 0x62};
/* Alarm interrupt, daily alarm; at 00:00:00.00. */
static const uint8_t __code alarm_setting[] = {0x90, 0x00, 0x00, 0x00, 0x00};
static const uint8_t __code run[] = {RUN_WITH_ALARM};

uint8_t now[6];      /* hundredths, seconds, minutes, hours, year/date, weekday/month */
uint8_t control;

void int0_isr(void) __interrupt(0)
{
    alarm_signalled = 1;
}

/* Writes count bytes from a word address; true when all were acknowledged. */
static __bit clock_write(uint8_t word, const uint8_t *bytes, uint8_t count)
{
    __bit ack;
    i2c_start();
    ack = i2c_write(CLOCK);
    if (ack)
        ack = i2c_write(word);
    while (ack && count--)
        ack = i2c_write(*bytes++);
    i2c_stop();
    return ack;
}

/* Reads count bytes from a word address (the address written, then a
   repeated START); true when the clock answered. */
static __bit clock_read(uint8_t word, uint8_t *bytes, uint8_t count)
{
    __bit ack;
    i2c_start();
    ack = i2c_write(CLOCK);
    if (ack)
        ack = i2c_write(word);
    if (ack) {
        i2c_start();
        ack = i2c_write(CLOCK | 1);
    }
    if (ack) {
        while (count--)
            *bytes++ = i2c_read(count != 0);
    }
    i2c_stop();
    return ack;
}

static void report_ack(const char *what, __bit ack)
{
    serial_puts(what);
    serial_puts(ack ? ": ACK\n" : ": NACK\n");
}

static void serial_bcd(uint8_t value)
{
    serial_put('0' + (value >> 4));
    serial_put('0' + (value & 0x0F));
}

/* "time 23:59:56, 28.02. year 1" */
static void report_time(void)
{
    serial_puts("time ");
    serial_bcd(now[3] & 0x3F);
    serial_put(':');
    serial_bcd(now[2]);
    serial_put(':');
    serial_bcd(now[1]);
    serial_puts(", ");
    serial_bcd(now[4] & 0x3F);
    serial_put('.');
    serial_bcd(now[5] & 0x1F);
    serial_puts(". year ");
    serial_put('0' + (now[4] >> 6));
    serial_puts("\n");
}

/* Reads the control register, reports the alarm and clears its flag. */
static void handle_alarm(void)
{
    if (!clock_read(CONTROL, &control, 1)) {
        serial_puts("alarm: NACK\n");
        return;
    }
    serial_puts("alarm: control ");
    serial_hex(control);
    wait_50ms();   /* past the alarm time, so the flag stays cleared */
    clock_write(CONTROL, run, 1);
    serial_puts(P3_2 ? ", INT released\n" : ", INT still low\n");
}

void main(void)
{
    uint8_t last_second = 0xFF;

    SCL = 1;
    SDA = 1;
    serial_init();
    serial_puts("PCF8583 example\n");

    IT0 = 1;   /* INT0 on the falling edge */
    EX0 = 1;
    EA = 1;
    report_ack("clock set", clock_write(CONTROL, clock_setting, sizeof clock_setting));
    report_ack("alarm set", clock_write(ALARM_CONTROL, alarm_setting, sizeof alarm_setting));
    report_ack("clock runs", clock_write(CONTROL, run, 1));

    for (;;) {
        if (alarm_signalled) {
            alarm_signalled = 0;
            handle_alarm();
        }
        if (!clock_read(HUNDREDTHS, now, sizeof now)) {
            serial_puts("read: NACK\n");
        } else if (now[1] != last_second) {
            last_second = now[1];
            report_time();
        }
        wait_50ms();
    }
}
