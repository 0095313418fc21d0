// Driver code in the style of widely used 8051 drivers, through the headless
// runner: a stop routine whose SDA falls and rises within one SCL-high phase
// ends every transfer with a DS1621, reads of TH and of the temperature
// alternate, and an EEPROM's acknowledge is polled with repeated STARTs and
// no STOP before the read that follows, also while a timed write cycle
// refuses them.
#include <gtest/gtest.h>

#include <string>

#include "support/ExampleProject.h"

namespace {

using test::Contains;

class DriversExample : public test::ExampleProject {
protected:
    DriversExample() : ExampleProject("drivers") {}
};

TEST_F(DriversExample, EveryStopIsSeenAndThePolledEepromIsRead)
{
    const test::Outcome run = RunHeadless({"--for", "0.5"});
    EXPECT_EQ(SerialOutput(run),
              "ported drivers\n"
              "TH 0x70 0x00\n"
              "T 0x19 0x00\n"
              "TH 0x70 0x00\n"
              "T 0x19 0x00\n"
              "TH 0x70 0x00\n"
              "T 0x19 0x00\n"
              "polls 1\n"
              "read I2C!\n"
              "done\n")
        << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "| DS1621 | Thermometer | 0x90 | P1.6 | P1.7 | idle | 0")) << run.out;
    EXPECT_TRUE(Contains(run.out, "| M24C08 | EEPROM | 0xA0 | P1.6 | P1.7 | idle | 1")) << run.out;
    const size_t thermometer = run.out.find("dialog \"DS1621 (ID: 0)\"");
    ASSERT_NE(thermometer, std::string::npos) << run.out;
    EXPECT_TRUE(Contains(run.out.substr(thermometer), "\"Conv. temp: 0x1900 (25.0°C)\"")) << "the STOP ended the conversion command";
    const size_t eeprom = run.out.find("dialog \"M24C08 (ID: 1)\"");
    ASSERT_NE(eeprom, std::string::npos) << run.out;
    EXPECT_TRUE(Contains(run.out.substr(eeprom), "    0010  49 32 43 21 00 00 00 00  I2C!....\n")) << run.out;
}

// With "Real write time" ticked the EEPROM is busy after the page write: the
// polls before its acknowledge are refused and each is followed by a START
// without STOP; the first acknowledged one goes straight on to the read.
TEST_F(DriversExample, PollsWithoutStopWaitOutTheWriteCycle)
{
    const test::Outcome run = RunHeadless({"--act", "0:id 1/Real write time=on", "--for", "0.5"});
    const std::string serial = SerialOutput(run);
    const size_t polls = serial.find("polls ");
    ASSERT_NE(polls, std::string::npos) << serial << run.err;
    EXPECT_GT(std::stoi(serial.substr(polls + 6)), 1) << serial;
    EXPECT_LT(std::stoi(serial.substr(polls + 6)), 100) << "the EEPROM answered in the end";
    EXPECT_TRUE(Contains(serial, "\nread I2C!\ndone\n")) << serial;
}

}  // namespace
