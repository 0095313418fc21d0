// The LM75A thermostat example through the headless runner: the firmware
// programs the set points, sets the pointer once and then reports the
// temperature every 100 ms and switches its fan on the sensor's O.S. output,
// while --at and --act raise and lower the sensor's input temperature at
// simulated times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "chips/DeviceLM75A.h"
#include "support/ExampleProject.h"

namespace {

using test::Contains;
using test::ControlLine;

const std::string kHeader = "LM75A thermostat\nTOS 0x1e 0x80 THYST 0x1c 0x00\n";

// The device window's text dump without its log rows.
std::string DeviceWindow(const std::string& out)
{
    const size_t start = out.find("dialog \"LM75A (ID: 0)\"");
    if (start == std::string::npos)
        return {};
    std::istringstream in(out.substr(start));
    std::string window;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("    ", 0) != 0)
            window += line + "\n";
    return window;
}

class LM75AExample : public test::ExampleProject {
protected:
    LM75AExample() : ExampleProject("lm75a") {}

    // --at for each of the temperature changes, then --for.
    test::Outcome Run(const QStringList& changes, const QString& seconds)
    {
        QStringList options;
        for (const QString& at : changes)
            options << "--at" << at;
        return RunHeadless(options << "--for" << seconds);
    }

    // The serial report's lines.
    static std::vector<std::string> ReportLines(const test::Outcome& run)
    {
        std::istringstream in(SerialOutput(run));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

// Above TOS the sensor pulls O.S. low at its next conversion: the firmware
// reads the new temperature and switches the fan on; the device window shows
// the active output.
TEST_F(LM75AExample, TemperatureAboveTosSwitchesTheFanOn)
{
    const test::Outcome run = Run({"0.5:LM75A_TEMP_0=35"}, "0.8");
    EXPECT_EQ(run.out.rfind(kHeader, 0), 0u) << run.out;
    const std::vector<std::string> lines = ReportLines(run);
    ASSERT_GE(lines.size(), 8u) << run.out;
    // Every 100 ms one report: 25 degrees until the input changes at 0.5 s.
    const std::vector<std::string> first(lines.begin() + 2, lines.begin() + 6);
    EXPECT_EQ(first, std::vector<std::string>(4, "temp 25.000")) << run.out;
    EXPECT_EQ(lines.back(), "temp 35.000") << run.out;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "fan on"), 1) << run.out;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "fan off"), 0) << run.out;

    const std::string window = DeviceWindow(run.out);
    EXPECT_TRUE(Contains(window, ControlLine(lm75a::kTosLabel, "static", "TOS: 0x1E80 (30.5°C)"))) << window;
    EXPECT_TRUE(Contains(window, ControlLine(lm75a::kThystLabel, "static", "THYST: 0x1C00 (28.0°C)"))) << window;
    EXPECT_TRUE(Contains(window, ControlLine(lm75a::kConvTempLabel, "static", "Conv. temp: 0x2300 (35.000°C)")))
        << window;
    EXPECT_TRUE(Contains(window, ControlLine(lm75a::kInputEdit, "mask edit", "  35.000\""))) << window;
    EXPECT_TRUE(Contains(window, ControlLine(lm75a::kOsLabel, "static", "O.S.OUT: 0"))) << window;
}

// Below THYST the sensor releases O.S. and the firmware switches the fan off;
// between THYST and TOS nothing changes.
TEST_F(LM75AExample, TemperatureBelowThystSwitchesTheFanOff)
{
    const test::Outcome run =
        Run({"0.5:LM75A_TEMP_0=35", "0.8:LM75A_TEMP_0 = 29", "1.1:LM75A_TEMP_0=27.25"}, "1.45");
    const std::vector<std::string> lines = ReportLines(run);
    auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    ASSERT_LT(at("fan off"), std::ptrdiff_t(lines.size())) << run.out;
    EXPECT_LT(at("temp 25.000"), at("temp 35.000"));
    EXPECT_LT(at("fan on"), at("temp 29.000")) << run.out;
    EXPECT_LT(at("temp 29.000"), at("temp 27.250")) << run.out;
    // The release comes with the conversion that takes 27.25: the report of
    // the fan follows that temperature's first report, or comes just before it.
    EXPECT_LE(std::abs(at("temp 27.250") - at("fan off")), 1) << run.out;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "fan on"), 1) << run.out;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "fan off"), 1) << run.out;
    EXPECT_EQ(lines.back(), "temp 27.250") << run.out;

    const std::string window = DeviceWindow(run.out);
    EXPECT_TRUE(Contains(window, ControlLine(lm75a::kConvTempLabel, "static", "Conv. temp: 0x1B40 (27.250°C)")))
        << window;
    EXPECT_TRUE(Contains(window, ControlLine(lm75a::kOsLabel, "static", "O.S.OUT: 1"))) << window;
}

// A temperature typed into the device window below zero: every read after
// the one pointer byte gives the new register, fraction and sign included.
TEST_F(LM75AExample, TypedNegativeTemperatureIsReadWithItsFraction)
{
    const test::Outcome typed = RunHeadless({"--act", "0.5:id 0/Input temperature=-12.625", "--for", "0.85"});
    const std::vector<std::string> lines = ReportLines(typed);
    ASSERT_FALSE(lines.empty()) << typed.out << typed.err;
    EXPECT_EQ(lines.back(), "temp -12.625") << typed.out;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "temp 25.000"), 4) << typed.out;
    const std::string window = DeviceWindow(typed.out);
    EXPECT_TRUE(Contains(window, ControlLine(lm75a::kConvTempLabel, "static", "Conv. temp: 0xF360 (-12.625°C)")))
        << window;
    EXPECT_TRUE(Contains(window, ControlLine(lm75a::kInputEdit, "mask edit", "-012.625\""))) << window;
}

}  // namespace
