// The DS1621 thermostat example through the headless runner: the firmware
// programs TH and TL, reads the temperature at high resolution every 100 ms
// and switches its fan on the THF and TLF flags, while --act types the input
// temperature into the device window at simulated times.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "chips/DeviceDS1621.h"
#include "support/ExampleProject.h"

namespace {

using test::Contains;
using test::ControlLine;

class DS1621Example : public test::ExampleProject {
protected:
    DS1621Example() : ExampleProject("ds1621") {}

    // The serial report's lines of a run with these --act temperatures.
    std::vector<std::string> Report(const QStringList& temperatures, const QString& seconds, test::Outcome& run)
    {
        QStringList options;
        for (const QString& t : temperatures)
            options << "--act" << t.section(':', 0, 0) + ":id 0/Input temperature=" + t.section(':', 1);
        run = RunHeadless(options << "--for" << seconds);
        std::istringstream in(SerialOutput(run));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(DS1621Example, HighResolutionReadingsSwitchTheFanAboveThAndBelowTl)
{
    test::Outcome run;
    const std::vector<std::string> lines =
        Report({"0.45:31.2", "0.85:29", "1.25:27.9", "1.65:-7.3"}, "2.0", run);
    ASSERT_GE(lines.size(), 2u) << run.out << run.err;
    EXPECT_EQ(lines[0], "DS1621 thermostat");
    EXPECT_EQ(lines[1], "TH 0x1e 0x80 TL 0x1c 0x00") << "the set points the firmware wrote";
    auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    const std::ptrdiff_t end = std::ptrdiff_t(lines.size());
    // Every temperature to the hundredth, in order; the fan follows the flags.
    for (const char* line : {"temp 25.00", "temp 31.20", "fan on", "temp 29.00", "temp 27.90", "fan off", "temp -7.30"})
        EXPECT_LT(at(line), end) << line << "\n" << run.out;
    EXPECT_LT(at("temp 25.00"), at("temp 31.20"));
    EXPECT_EQ(at("fan on"), at("temp 31.20") + 1) << run.out;
    EXPECT_LT(at("temp 29.00"), at("temp 27.90")) << "between TL and TH the fan stays on";
    EXPECT_EQ(at("fan off"), at("temp 27.90") + 1) << run.out;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "fan on"), 1) << run.out;
    EXPECT_EQ(lines.back(), "temp -7.30") << run.out;

    const std::string window = run.out.substr(run.out.find("dialog \"DS1621 (ID: 0)\""));
    EXPECT_TRUE(Contains(window, ControlLine(ds1621::kThLabel, "static", "TH: 0x1E80 (30.5°C)"))) << window;
    EXPECT_TRUE(Contains(window, ControlLine(ds1621::kTlLabel, "static", "TL: 0x1C00 (28.0°C)"))) << window;
    EXPECT_TRUE(Contains(window, ControlLine(ds1621::kConvTempLabel, "static", "Conv. temp: 0xF880 (-7.5°C)")))
        << window;
    EXPECT_TRUE(Contains(window, ControlLine(ds1621::kInputEdit, "mask edit", "-007.3\""))) << window;
    EXPECT_TRUE(Contains(window, ControlLine(ds1621::kConfigLabel, "static", "AC: 0xA9"))) << window;
}

}  // namespace
