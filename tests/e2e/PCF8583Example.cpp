// The PCF8583 example end to end through the headless runner: its firmware
// sets the clock a few seconds before midnight with a daily alarm at
// midnight, prints the time once a second, takes the alarm on INT0 (the
// clock's first extra line on P3.2) and clears it, which releases the line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

namespace {

QString binDir() { return qEnvironmentVariable("WENDRA_BIN_DIR"); }
QString sourceDir() { return qEnvironmentVariable("WENDRA_SOURCE_DIR"); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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

TEST(PCF8583Example, HeadlessRunPrintsTheTimeAndTheAlarm)
{
    ASSERT_FALSE(binDir().isEmpty()) << "WENDRA_BIN_DIR is not set";
    if (!QFile::exists(binDir() + "/Wendra.so"))
        GTEST_SKIP() << "Wendra.so is not built";
    const QString firmware = sourceDir() + "/examples/pcf8583/pcf8583.ihx";
    ASSERT_TRUE(QFile::exists(firmware));
    // A copy of the example's project: closing the device list writes to it.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString project = scratch.filePath("project");
    ASSERT_TRUE(QDir().mkpath(project));
    const QString examples = sourceDir() + "/examples/pcf8583/project/";
    for (const QString& name : QDir(examples).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(examples + name, project + "/" + name));

    QProcess process;
    process.setProgram(binDir() + "/wendra-sim");
    process.setArguments({"--headless", firmware, "--xtal", "11059200", "--project", project, "--show-devices",
                          "--for", "5.5"});
    process.start();
    ASSERT_TRUE(process.waitForFinished(120'000));
    const std::string out = process.readAllStandardOutput().toStdString();
    const std::string err = process.readAllStandardError().toStdString();
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0) << err;
    EXPECT_EQ(out.substr(0, out.find("=== open module windows ===")), kSerial) << out;

    const size_t device = out.find("dialog \"PCF8583 (ID: 0)\"");
    ASSERT_NE(device, std::string::npos) << out;
    const std::string window = out.substr(device);
    EXPECT_TRUE(contains(out, "| PCF8583 | Clock/Calendar | 0xA0 | P1.6 | P1.7 | idle | 0")) << out;
    for (const char* line : {"[4001] static \"Time: 00.00.01.", "[4004] static \"Date: 01.03.01 ",
                             "[4003] static \"Alarm time: 00.00.00.00 ", "[4006] static \"Ctrl: 0x04 ",
                             "[4005] static \"Alarm Ctrl: 0x90 ", "[4007] static \"_INT: 1 ",
                             "[3998] static \"RTC & 240 Byte RAM "})
        EXPECT_TRUE(contains(window, line)) << line << "\n" << window;
    EXPECT_TRUE(contains(window, "    0008  90 00 00 00 00 00 00 00")) << "alarm control and alarm time in the RAM view";
}

}  // namespace
