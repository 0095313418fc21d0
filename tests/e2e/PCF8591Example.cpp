// The PCF8591 example through the headless runner: the firmware writes a ramp
// to the analog output, reads the four inputs with auto-increment, then three
// of them against AIN3, which the test sets through the host's commands
// before the run or types into the device window.
#include <gtest/gtest.h>

#include <string>

#include "support/ExampleProject.h"

namespace {

using test::Contains;

class PCF8591Example : public test::ExampleProject {
protected:
    PCF8591Example() : ExampleProject("pcf8591") {}
};

TEST_F(PCF8591Example, ReadsTheInputsAndRampsTheOutput)
{
    // Steps of 5 V / 256: 1.25 V is 0x40, 0.5 V is 25.6, sent as 0x19.
    const test::Outcome run = RunHeadless({"--command", "PCF8591_AIN0_0 = 1.25", "--command", "PCF8591_AIN1_0=2.5",
                                           "--command", "PCF8591_AIN2_0 = 3.75", "--command", "PCF8591_AIN3_0 = 0.5",
                                           "--at", "0.4:dir vtreg", "--for", "0.5"});
    const std::string serial = SerialOutput(run);
    EXPECT_EQ(serial.rfind("PCF8591 converter\n"
                           "dac 0x00 ain 0x40 0x80 0xc0 0x19\n"
                           "dac 0x40 ain 0x40 0x80 0xc0 0x19\n"
                           "dac 0x80 ain 0x40 0x80 0xc0 0x19\n"
                           "dac 0xc0 ain 0x40 0x80 0xc0 0x19\n"
                           // Against AIN3: 0.75 V, 2 V and 3.25 V, the last beyond 127 steps.
                           "diff 38 102 127\n"
                           "done\n",
                           0),
              0u)
        << run.out;
    // The last step of the ramp, 0xC0 of 5 V, on the output register and line.
    EXPECT_TRUE(Contains(serial, "PCF8591_VDA_0: float, 3.75\n")) << serial;
    EXPECT_TRUE(Contains(run.out, "[4016] static \"D/A: 3.75V (0xC0)\"")) << run.out;
    EXPECT_TRUE(Contains(run.out, "[4004] mask edit \" 1.25\"")) << run.out;
}

// Full scale and beyond saturate, single-ended and differential; the inputs
// are typed beside their labels in the device window.
TEST_F(PCF8591Example, InputsAtAndBeyondTheReferenceSaturate)
{
    const test::Outcome run = RunHeadless({"--act", "0:id 0/Ch 0:=5", "--act", "0:id 0/Ch 1:=2.5", "--act",
                                           "0:id 0/Ch 3:=4.5", "--act", "0:row 1/VREF=4", "--for", "0.5"});
    // VREF 4 V: AIN0 5 V and AIN3 4.5 V are beyond full scale; AIN1 - AIN3
    // = -2 V is -128 steps, AIN0 - AIN3 = 0.5 V is 32.
    EXPECT_EQ(SerialOutput(run).rfind("PCF8591 converter\n"
                                      "dac 0x00 ain 0xff 0xa0 0x00 0xff\n",
                                      0),
              0u)
        << run.out << run.err;
    EXPECT_TRUE(Contains(SerialOutput(run), "diff 32 -128 -128\ndone\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "[4017] mask edit \" 4.__\"")) << "as typed";
}

}  // namespace
