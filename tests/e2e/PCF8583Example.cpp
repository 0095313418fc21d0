// The PCF8583 example end to end through the headless runner: its firmware
// sets the clock a few seconds before midnight with a daily alarm at
// midnight, prints the time once a second, takes the alarm on INT0 (the
// clock's first extra line on P3.2) and clears it, which releases the line.
#include <gtest/gtest.h>

#include <string>

#include "bus/DeviceDlgIds.h"
#include "chips/DevicePCF8583.h"
#include "support/ExampleProject.h"

namespace {

using test::Contains;

// The start of a label's line in the window dump.
std::string Label(unsigned int id, const std::string& text) { return test::ControlLine(id, "static", text); }

class PCF8583Example : public test::ExampleProject {
protected:
    PCF8583Example() : ExampleProject("pcf8583") {}
};

// 23:59:56 to 00:00:01 with the alarm at midnight: 5.5 simulated seconds.
const std::string kSerial =
    "PCF8583 example\n"
    "clock set: ACK\n"
    "alarm set: ACK\n"
    "clock runs: ACK\n"
    "time 23:59:56, 28.02. year 1\n"
    "time 23:59:57, 28.02. year 1\n"
    "time 23:59:58, 28.02. year 1\n"
    "time 23:59:59, 28.02. year 1\n"
    "alarm: control 0x06, INT released\n"
    "time 00:00:00, 01.03. year 1\n"
    "time 00:00:01, 01.03. year 1\n";

TEST_F(PCF8583Example, HeadlessRunPrintsTheTimeAndTheAlarm)
{
    const test::Outcome run = RunHeadless({"--for", "5.5"});
    EXPECT_EQ(SerialOutput(run), kSerial) << run.out;

    EXPECT_TRUE(Contains(run.out, "| PCF8583 | Clock/Calendar | 0xA0 | P1.6 | P1.7 | idle | 0")) << run.out;
    const size_t device = run.out.find("dialog \"PCF8583 (ID: 0)\"");
    ASSERT_NE(device, std::string::npos) << run.out;
    const std::string window = run.out.substr(device);
    using namespace pcf8583;
    for (const std::string& line :
         {Label(kTimeLine, "Time: 00.00.01."), Label(kDateLine, "Date: 01.03.01 "),
          Label(kAlarmLine, "Alarm time: 00.00.00.00 "), Label(kControlLine, "Ctrl: 0x04 "),
          Label(kAlarmControlLine, "Alarm Ctrl: 0x90 "), Label(kIntLabel, "_INT: 1 "),
          Label(IDC_DEV_DESCRIPTION, "RTC & 240 Byte RAM ")})
        EXPECT_TRUE(Contains(window, line)) << line << "\n" << window;
    EXPECT_TRUE(Contains(window, "    0008  90 00 00 00 00 00 00 00"))
        << "alarm control and alarm time in the RAM view";
}

}  // namespace
