// The PCF8574 example end to end: its firmware on the 8051 core talks to the
// module's expander over bit-banged I2C, takes the expander's interrupt on
// INT0 when the pins change, and reports over the serial port; once in this
// process (the pins changed through the pin register, as a user does) and
// once through the headless runner.
#include <gtest/gtest.h>

#include <QDir>

#include <string>

#include "chips/DevicePCF8574.h"
#include "sim/Host.h"
#include "support/ExampleHost.h"
#include "support/ExampleProject.h"

namespace {

using test::Contains;
using test::ControlLine;

constexpr uint32_t kCrystal = 11'059'200;  // the example's 9600 baud crystal

const std::string kStartReport =
    "PCF8574 example\n"
    "write 0x5a: ACK\n"
    "read 0x5a\n"
    "pattern read back\n"
    "write 0xff: ACK\n"
    "waiting for INT0\n";

class PCF8574Example : public test::ExampleProject {
protected:
    PCF8574Example() : ExampleProject("pcf8574") {}
};

// The host in this process: the module's device list opens the example's
// set-up file, and the test changes the pins as the user does.
TEST_F(PCF8574Example, PinChangesReachTheFirmwareThroughInt0)
{
    // The project directory is the current one, as the simulator makes it.
    struct CurrentDir {
        QString previous = QDir::currentPath();
        explicit CurrentDir(const QString& dir) { QDir::setCurrent(dir); }
        ~CurrentDir() { QDir::setCurrent(previous); }
    } current(m_project);
    {
        test::ExampleHost example;
        ASSERT_TRUE(example.Start(Firmware(), m_project, kCrystal)) << example.messages;
        sim::Host& host = example.host;
        std::string& serial = example.serial;
        const std::string& messages = example.messages;
        ASSERT_TRUE(host.pickMenuItem(0));
        const AgsiVtrHandle pinRegister = host.findVtreg("PCF8574_IO_0");
        ASSERT_NE(pinRegister, 0u) << "the set-up file's PCF8574 is listed";
        auto pins = [&] {
            uint32_t value = 0;
            host.readVtreg(pinRegister, value);
            return value;
        };
        auto int0High = [&] { return (host.readSfr(0xB0) & 0x04) != 0; };
        const uint64_t tenth = host.statesPerSecond() / 10;

        host.runFor(2 * tenth);
        EXPECT_EQ(serial, kStartReport) << messages;
        EXPECT_EQ(pins(), 0xFFu);
        EXPECT_TRUE(int0High());

        struct Change {
            uint32_t pins;
            const char* report;
        };
        // Keys pressed and released: the firmware only reads, and every
        // change, also back to a value read before, raises INT0 again.
        const Change changes[] = {
            {0xF7, "INT0 1: read 0xf7\n"},
            {0x7E, "INT0 2: read 0x7e\n"},
            {0xF7, "INT0 3: read 0xf7\n"},
            {0xFE, "INT0 4: read 0xfe\n"},
        };
        for (const Change& change : changes) {
            serial.clear();
            ASSERT_TRUE(host.setVtreg("PCF8574_IO_0", change.pins));
            EXPECT_FALSE(int0High()) << "the expander pulls its interrupt output low at once";
            host.runFor(tenth);
            EXPECT_EQ(serial, change.report);
            EXPECT_EQ(pins(), change.pins) << "a read leaves the pins";
            EXPECT_TRUE(int0High()) << "the read released the interrupt line";
        }

        // A register write equal to the latch is no pin change: no interrupt.
        serial.clear();
        ASSERT_TRUE(host.setVtreg("PCF8574_IO_0", 0xFF));
        host.runFor(tenth);
        EXPECT_EQ(serial, "");
    }
}

// What a user's CI sees: the serial log with the pins the firmware read, the
// device list with the expander, and the expander's window with its pins and
// its bus log.
TEST_F(PCF8574Example, HeadlessRunShowsTheLogAndTheDevice)
{
    const test::Outcome run = RunHeadless({"--for", "0.5"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string& out = run.out;
    EXPECT_EQ(out.rfind(kStartReport, 0), 0u) << out;
    const size_t windows = out.find("=== open module windows ===");
    ASSERT_NE(windows, std::string::npos) << out;
    EXPECT_TRUE(Contains(out.substr(windows), "PCF8574.I2C")) << out;
    EXPECT_TRUE(Contains(out.substr(windows), "| PCF8574 | I/O-Expander | 0x40 | P1.6 | P1.7 | idle | 0")) << out;
    const size_t device = out.find("dialog \"PCF8574 (ID: 0)\"", windows);
    ASSERT_NE(device, std::string::npos) << out;
    const std::string window = out.substr(device);
    EXPECT_TRUE(Contains(window, ControlLine(pcf8574::kPinEdit, "mask edit", "0xFF\"")))
        << "the pins, as the firmware left them";
    EXPECT_TRUE(Contains(window, ControlLine(pcf8574::kInterruptLabel, "static", "Interrupt: 1\"")));
    EXPECT_TRUE(Contains(window, "| I2C start")) << "the bus log is shown";
    EXPECT_TRUE(Contains(window, "| I2C stop"));
}

// The headless runner paints when wall-clock time says so, but the windows'
// contents follow simulated time only: two runs print the same, log included.
TEST_F(PCF8574Example, HeadlessDumpIsTheSameRunAfterRun)
{
    const test::Outcome first = RunHeadless({"--for", "0.5"});
    const test::Outcome second = RunHeadless({"--for", "0.5"});
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_TRUE(Contains(first.out, "| I2C stop")) << first.out;
    EXPECT_EQ(first.out, second.out);
}

// The chip's register exists for --command once --open-devices has opened
// the list, and --at changes the pins at a simulated time: the firmware
// reports each change after its time and only then.
TEST_F(PCF8574Example, CommandsAndTimedCommandsReachTheChip)
{
    const test::Outcome run = test::runSimulator(
        {"--headless", Firmware(), "--xtal", QString::number(kCrystal), "--project", m_project, "--open-devices",
         "--command", "dir vtreg", "--at", "0.3:PCF8574_IO_0 = 0xF7", "--at", "0.25:dir public", "--at",
         "0.6:PCF8574_IO_0=0x7e", "--for", "0.8"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string& out = run.out;
    const size_t listing = out.find("PCF8574_IO_0: uchar, 0xFF\n");
    const size_t start = out.find(kStartReport);
    const size_t publics = out.find(" pins uchar\n");   // a variable of the firmware
    const size_t first = out.find("INT0 1: read 0xf7\n");
    const size_t second = out.find("INT0 2: read 0x7e\n");
    ASSERT_NE(listing, std::string::npos) << out;
    ASSERT_NE(start, std::string::npos) << out;
    ASSERT_NE(publics, std::string::npos) << out;
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_LT(listing, start);
    EXPECT_LT(start, publics);
    EXPECT_LT(publics, first);
    EXPECT_LT(first, second);
    EXPECT_FALSE(Contains(out, "INT0 3")) << out;
}

}  // namespace
