// A device window's layout against a golden file, and what the golden-file
// check reports when a text differs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bus/DeviceDlg.h"
#include "bus/DeviceDlgIds.h"
#include "chips/PCF857xFixture.h"
#include "kit/Dialog.h"
#include "kit/HexView.h"
#include "support/Files.h"
#include "support/Golden.h"

namespace {

class GoldenTest : public test::ExpanderTest<CI2cDevice> {};

// The checks of a failing comparison compare, whatever the run's mode.
class NoGoldenUpdate {
public:
    NoGoldenUpdate()
    {
        if (const char* value = std::getenv("WENDRA_UPDATE_GOLDEN"))
            m_saved = value;
        unsetenv("WENDRA_UPDATE_GOLDEN");
    }
    ~NoGoldenUpdate()
    {
        if (!m_saved.empty())
            setenv("WENDRA_UPDATE_GOLDEN", m_saved.c_str(), 1);
    }

private:
    std::string m_saved;
};

// The port blocks of the expanders with the interrupt label beside them: the
// ids, texts, states and places of every control.
TEST_F(GoldenTest, ExpanderLayoutsMatchTheirGoldenFiles)
{
    CDeviceDlg* pcf8574 = AddExpander("PCF8574", 0x40);
    EXPECT_TRUE(test::MatchesGolden(test::LayoutDump(*pcf8574, IDC_DEV_MODEL_FIRST), "pcf8574-layout.txt"));
    CDeviceDlg* pcf8575 = AddExpander("PCF8575", 0x42);
    EXPECT_TRUE(test::MatchesGolden(test::LayoutDump(*pcf8575, IDC_DEV_MODEL_FIRST), "pcf8575-layout.txt"));
}

TEST_F(GoldenTest, ADifferenceNamesItsFirstLineAndKeepsTheText)
{
    CDeviceDlg* dlg = AddExpander("PCF8575", 0x40);
    std::string text = test::LayoutDump(*dlg, IDC_DEV_MODEL_FIRST);
    const size_t secondLine = text.find('\n') + 1;
    text.insert(secondLine, "[4999] static \"extra\" @ 0,0 1,1\n");

    NoGoldenUpdate compare;
    const ::testing::AssertionResult result = test::MatchesGolden(text, "pcf8575-layout.txt");
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("differs at line 2"), std::string::npos) << message;
    EXPECT_NE(message.find("actual: \"[4999] static \"extra\" @ 0,0 1,1\""), std::string::npos) << message;
    const char* bin = std::getenv("WENDRA_BIN_DIR");
    EXPECT_EQ(test::ReadAll(std::string(bin != nullptr ? bin : ".") + "/pcf8575-layout.txt"), text);
}

// A run of rows of one byte value, a short last row included, reads as one
// line; every other row is shown whole, so the golden file still sees each
// byte.
TEST(Golden, HexRowsOfOneByteValueReadAsOneLine)
{
    kit::Dialog dlg;
    kit::DialogTemplate t;
    t.caption = "hex host";
    t.cx = 200;
    t.cy = 100;
    dlg.setTemplate(t);
    ASSERT_TRUE(dlg.createDialog());
    kit::HexView hex;
    ASSERT_TRUE(hex.create("", kit::ws::Child | kit::ws::Visible, {4, 4, 280, 100}, &dlg, 4005, 0));
    std::vector<std::uint8_t> bytes(24, 0x00);
    bytes[20] = 0x5A;
    bytes.resize(43, 0xFF);
    hex.setData(bytes.data(), bytes.size());

    const std::string text = test::LayoutDump(dlg, 4005);
    EXPECT_EQ(text.substr(text.find('\n') + 1), "    0000  16 × 00\n"
                                                "    0010  00 00 00 00 5A 00 00 00  ....Z...\n"
                                                "    0018  19 × FF\n");
}

TEST(Golden, AMissingFileFailsWithHowToWriteIt)
{
    NoGoldenUpdate compare;
    const ::testing::AssertionResult result = test::MatchesGolden("text\n", "no-such-golden.txt");
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("WENDRA_UPDATE_GOLDEN=1"), std::string::npos)
        << result.message();
}

}  // namespace
