/* An M24C08 serial EEPROM (1 Kbyte, pages of 16 bytes) at bus address 0xa0 on
   P1.6 (SCL) and P1.7 (SDA), its write-control input _WC wired to P3.2.
   Writes a text in page writes, each followed by acknowledge polling until
   the chip has programmed the page, reads the text back in one sequential
   read and prints it over the serial port (9600 baud, 11.0592 MHz crystal).
   Then it raises _WC and shows that the chip refuses a write. */
#include "../common/i2c.h"
#include "../common/serial.h"

#define EEPROM 0xA0
#define PAGE 16
#define TEXT_AT 0x1F8   /* eight bytes before a block boundary */
#define WC P3_2
#define MAX_POLLS 1000

static const char text[] = "Wendra writes pages to an M24C08 and reads them back.";

/* The device select code of a word address: A9 and A8 in bits 2 and 1. */
static uint8_t select_code(uint16_t address)
{
    return EEPROM | ((address >> 7) & 0x06);
}

/* START, select code and word address; true when both were acknowledged. */
static __bit address_write(uint16_t address)
{
    i2c_start();
    if (!i2c_write(select_code(address)))
        return 0;
    return i2c_write((uint8_t)address);
}

/* One page write; true when every byte was acknowledged. */
static __bit write_page(uint16_t address, const char *data, uint8_t count)
{
    __bit ack = address_write(address);
    uint8_t n;
    for (n = 0; ack && n < count; n++)
        ack = i2c_write(data[n]);
    i2c_stop();
    return ack;
}

/* Acknowledge polling: while the chip programs a page it does not
   acknowledge its select code. Gives the polls that were not acknowledged. */
static uint16_t wait_ready(uint8_t code)
{
    uint16_t busy = 0;
    for (;;) {
        i2c_start();
        if (i2c_write(code) || busy == MAX_POLLS) {
            i2c_stop();
            return busy;
        }
        i2c_stop();
        busy++;
    }
}

static void report_page(uint16_t address, uint8_t count, uint16_t busy)
{
    serial_puts("page at ");
    serial_dec(address);
    serial_puts(": ");
    serial_dec(count);
    serial_puts(" bytes, ");
    if (busy == 0)
        serial_puts("ready at once\n");
    else if (busy == MAX_POLLS)
        serial_puts("still busy\n");
    else
        serial_puts("ready after polling\n");
}

/* Writes the whole text with its terminating zero, page by page. */
static __bit write_text(void)
{
    uint16_t address = TEXT_AT;
    uint8_t done = 0;
    uint8_t count;
    while (done < sizeof text) {
        count = PAGE - (address % PAGE);
        if (count > sizeof text - done)
            count = sizeof text - done;
        if (!write_page(address, text + done, count)) {
            serial_puts("page write: NACK\n");
            return 0;
        }
        report_page(address, count, wait_ready(select_code(address)));
        address += count;
        done += count;
    }
    return 1;
}

/* Random read of the text's address, then a sequential read of the text. */
static void read_text(void)
{
    uint8_t n;
    uint8_t differs = 0;
    char c;
    if (!address_write(TEXT_AT)) {
        i2c_stop();
        serial_puts("read: NACK\n");
        return;
    }
    i2c_start();
    if (!i2c_write(select_code(TEXT_AT) | 1)) {
        i2c_stop();
        serial_puts("read: NACK\n");
        return;
    }
    serial_puts("read: ");
    for (n = 0; n < sizeof text; n++) {
        c = i2c_read(n + 1 < sizeof text);
        if (c != text[n])
            differs = 1;
        if (c)
            serial_put(c);
    }
    i2c_stop();
    serial_puts(differs ? "\ntext differs\n" : "\ntext read back\n");
}

void main(void)
{
    WC = 0;
    SCL = 1;
    SDA = 1;
    serial_init();
    serial_puts("M24C08 example\n");

    if (write_text())
        read_text();

    WC = 1;
    serial_puts(write_page(TEXT_AT, "X", 1) ? "_WC high: ACK\n" : "_WC high: NACK\n");
    serial_puts("done\n");
    for (;;)
        ;
}
