/* Continuous I2C traffic on P1.6 (SCL) and P1.7 (SDA) for speed measurements:
   write transfers of a command and three data bytes to bus address 0x90, back
   to back. After about 5 s of simulated time (76 overflows of Timer 0 at
   12 MHz) it writes 's' to the simulator interface cell at XDATA 0xFFFF, which
   stops ucsim, and then enters power-down. */
#include "../common/i2c.h"

__xdata __at(0xFFFF) volatile uint8_t simif;

#define OVERFLOWS 76

void main(void)
{
    uint8_t overflows = 0;
    uint8_t value = 0;

    SCL = 1;
    SDA = 1;
    TMOD = 0x01;   /* Timer 0 mode 1, free running */
    TR0 = 1;
    while (overflows < OVERFLOWS) {
        i2c_start();
        if (i2c_write(0x90)) {
            i2c_write(0x00);
            i2c_write(value);
            i2c_write(value + 1);
            i2c_write(value + 2);
        }
        i2c_stop();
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
