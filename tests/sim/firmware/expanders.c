/* Bit-banged I2C traffic for the pipeline benchmark: round after round, a
   byte written to and one read from each of 16 port expanders (PCF8574 at
   0x40..0x4E, PCF8574A at 0x70..0x7E) on P1.6 (SCL) and P1.7 (SDA). Every
   byte is sent and read whether or not an expander answers, so a run with no
   device on the bus (ucsim's) does the same work as one with all 16. After
   about 10 s of simulated time (153 overflows of Timer 0 at 12 MHz) it writes
   's' to the simulator interface cell at XDATA 0xFFFF, which stops ucsim,
   and then enters power-down. */
#include "../../../examples/common/i2c.h"

__xdata __at(0xFFFF) volatile uint8_t simif;

#define OVERFLOWS 153

static const uint8_t addresses[16] = {
    0x40, 0x42, 0x44, 0x46, 0x48, 0x4A, 0x4C, 0x4E,
    0x70, 0x72, 0x74, 0x76, 0x78, 0x7A, 0x7C, 0x7E,
};

void main(void)
{
    uint8_t overflows = 0;
    uint8_t value = 0;
    uint8_t i;

    SCL = 1;
    SDA = 1;
    TMOD = 0x01;   /* Timer 0 mode 1, free running */
    TR0 = 1;
    while (overflows < OVERFLOWS) {
        for (i = 0; i < 16; i++) {
            i2c_start();
            i2c_write(addresses[i]);
            i2c_write(value);
            i2c_stop();
            i2c_start();
            i2c_write(addresses[i] | 1);
            i2c_read(0);
            i2c_stop();
        }
        value++;
        if (TF0) {
            TF0 = 0;
            overflows++;
        }
    }
    simif = 's';
    PCON |= 0x02;
    for (;;)
        ;
}
