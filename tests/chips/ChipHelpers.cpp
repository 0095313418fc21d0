// The helpers that chip models share: chip parameters, millisecond times as
// host states, extra lines and their tips, watched virtual registers, the
// newest-instance pointer of host callbacks, and the base class's usual
// answers.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "bus/DeviceDlg.h"
#include "bus/DeviceDlgIds.h"
#include "chips/ChipModel.h"
#include "chips/ChipParams.h"
#include "chips/DevicePCF8574.h"
#include "chips/ExtraLine.h"
#include "chips/NewestInstance.h"
#include "chips/VirtualRegister.h"
#include "support/ModuleHost.h"

namespace {

using test::ModuleHost;

// Declared ahead because the pointer below must exist before the struct, whose own member
// initialiser names it.
struct Served;
// The slot shared by all instances: the newest one, or null when that one is gone.
Served* g_pServed = nullptr;

// Stands in for a chip model that is served by a host callback. It counts its calls so that the
// test can see which instance was reached.
struct Served {
    void Call(int step) { calls += step; }
    int calls = 0;
    // Enters this object in the slot when it is constructed. On destruction the slot is cleared
    // only if it still holds this object, so an older instance cannot take the place away from a
    // newer one.
    NewestInstance<Served> newest{g_pServed, this};
};

class ChipHelpersTest : public ::testing::Test {
protected:
    // Builds a device window without the device list. The address is set by hand before
    // LoadChipParams, and the caller owns the window.
    std::unique_ptr<CDeviceDlg> MakeWindow(const std::string& chip = "TMP_DEVICE")
    {
        auto dlg = std::make_unique<CDeviceDlg>(ModuleHost::Device(chip, 0x90), nullptr);
        dlg->m_nDevAddr = 0x90;
        dlg->LoadChipParams();
        return dlg;
    }

    sim::Host& host() { return m_module.host(); }

    ModuleHost m_module;
};

// Leading blanks and one sign are accepted, and reading stops at the first character that is no
// digit, so " 300ms" gives 300. A text without digits gives no value rather than 0, and a number
// too large for an int is held at INT_MAX.
TEST_F(ChipHelpersTest, IntChipParamReadsTheLeadingDecimalNumber)
{
    auto dlg = MakeWindow();
    struct Case {
        const char* value;
        std::optional<int> read;
    };
    const Case cases[] = {
        {"2048", 2048}, {" 300ms", 300}, {"-5", -5}, {"+7", 7}, {"99999999999", INT_MAX}, {"ms", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        dlg->m_props["ConvTime"] = ChipProperty{"ConvTime", c.value};
        EXPECT_EQ(IntChipParam(*dlg, "ConvTime"), c.read) << '"' << c.value << '"';
    }
    EXPECT_EQ(IntChipParam(*dlg, "MemSize"), std::nullopt) << "a missing key";
}

// The factor is single precision, and so is the product: at 921600 states
// a second 40 ms give 36864 states; the same factor times 40 in double
// precision would give 36863.
TEST_F(ChipHelpersTest, StatesForMsTruncatesTheSinglePrecisionProduct)
{
    struct Case {
        uint32_t crystalHz;
        int ms;
        uint32_t states;
    };
    // 12 MHz gives 1000 states per ms. 11.0592 MHz gives 921.6, so 1 ms is cut to 921, while 10 ms
    // is 9216 and not ten times 921. Negative times give 0, and a product beyond 32 bits stays at
    // UINT32_MAX instead of wrapping.
    const Case cases[] = {
        {12000000, 10, 10000}, {12000000, 1000, 1000000}, {12000000, 0, 0}, {12000000, -3, 0},
        {11059200, 40, 36864}, {11059200, 10, 9216}, {11059200, 1, 921},
        {12000000, INT_MAX, UINT32_MAX},
    };
    for (const Case& c : cases) {
        // StatesForMs takes no frequency, it follows the host's present crystal, so this must come
        // before the call.
        host().setCrystalHz(c.crystalHz);
        EXPECT_EQ(StatesForMs(c.ms), c.states) << c.crystalHz << " Hz, " << c.ms << " ms";
    }
    host().setCrystalHz(11059200);
    EXPECT_FLOAT_EQ(StatesPerMs(), 921.6f);
}

TEST_F(ChipHelpersTest, ExtraLineIsReadAndDrivenThroughItsSfrBit)
{
    const PinInfo line = ModuleHost::PortBit({3, 2}, "_INT");
    EXPECT_TRUE(IsWired(line));
    EXPECT_FALSE(IsWired(PinInfo{}));

    host().writePortBit(3, 2, false);
    EXPECT_FALSE(ReadExtraLine(line));
    host().writePortBit(3, 2, true);
    EXPECT_TRUE(ReadExtraLine(line));

    DriveExtraLine(line, false);
    // 0xB0 is port 3 and mask 0x04 its bit 2, the pin given to PortBit above.
    EXPECT_EQ(host().readSfr(0xB0) & 0x04, 0);
    EXPECT_EQ(host().readSfr(0xB0) & ~0x04 & 0xFF, 0xFB) << "the other bits stay";
    DriveExtraLine(line, true);
    EXPECT_EQ(host().readSfr(0xB0) & 0x04, 0x04);

    PinInfo memoryLine = line;
    // SFR 0 marks a line that is not in the SFR space. The bit was driven high just before, so a
    // low driven by mistake would show.
    memoryLine.SFR = 0;
    DriveExtraLine(memoryLine, false);
    EXPECT_EQ(host().readSfr(0xB0) & 0x04, 0x04) << "a line that is no SFR line is not driven";
}

TEST_F(ChipHelpersTest, ExtraLineTipNamesSymbolAddressAndBit)
{
    PinInfo line = ModuleHost::PortBit({1, 0}, "_WC");
    for (int bit = 0; bit < 8; ++bit) {
        // A mask with a single bit is turned into its bit number, 0x04 into 2 for example.
        line.MASK = uint8_t(1u << bit);
        EXPECT_EQ(ExtraLineTip(line),
                  (std::vector<std::string>{"Symbol:P1.0", "SFR:0x90 Bit:" + std::to_string(bit)}));
    }
    // Two bits have no single number, so the tip keeps the address and leaves the bit out.
    line.MASK = 0x03;
    EXPECT_EQ(ExtraLineTip(line), (std::vector<std::string>{"Symbol:P1.0", "SFR:0x90 "}));

    // Ids of labels a model might give its lines.
    constexpr unsigned int kSfrLineLabel = IDC_DEV_MODEL_FIRST + 2;
    // A second id, so that the search below cannot find the tip added for the first label.
    constexpr unsigned int kMemoryLineLabel = IDC_DEV_MODEL_FIRST + 3;
    CInfoTip tip;
    AddExtraLineTip(tip, kSfrLineLabel, line);
    ASSERT_NE(tip.FindTip(kSfrLineLabel), nullptr);
    EXPECT_EQ(tip.FindTip(kSfrLineLabel)->m_crBack, kTipBackColor);
    line.SFR = 0;
    AddExtraLineTip(tip, kMemoryLineLabel, line);
    EXPECT_EQ(tip.FindTip(kMemoryLineLabel), nullptr) << "a line that is no SFR line gets no tip";
}

// A global, because the watch callback is a plain function without an argument that could carry a
// counter.
int g_watchCalls = 0;
void CountWatch() { ++g_watchCalls; }

TEST_F(ChipHelpersTest, WatchedVtregStartsAtItsValueAndReportsEveryWrite)
{
    g_watchCalls = 0;
    const AgsiVtrHandle handle = DefineWatchedVtreg("HELPER_TEST_0", AGSI_VTR_WORD, 0x1234, CountWatch);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(ReadVtreg(handle), 0x1234u);
    // Taken as the base for the counts below, so the test does not depend on whether the
    // definition itself calls the watch.
    const int afterDefinition = g_watchCalls;

    WriteVtreg(handle, 0x0042);
    EXPECT_EQ(ReadVtreg(handle), 0x0042u);
    EXPECT_EQ(g_watchCalls, afterDefinition + 1) << "the model's own write";
    EXPECT_TRUE(host().setVtreg("HELPER_TEST_0", 7));
    EXPECT_EQ(g_watchCalls, afterDefinition + 2) << "the user's write";
    EXPECT_EQ(ReadVtreg(handle), 7u);
}

// A model that gives only what a chip must; the rest comes from the base.
class CMinimalModel : public CChipModel {
public:
    using CChipModel::CChipModel;
    void Reset() override {}
    void OnReadByte() override {}
    void OnWriteByte() override {}
    std::string OnCommandByte() override { return {}; }
    std::string CreateView() override { return {}; }
    using CChipModel::AddInfoMenuItem;
};

TEST_F(ChipHelpersTest, BaseClassGivesTheUsualAnswers)
{
    auto dlg = MakeWindow("PCF8574");
    // Declared after the window and therefore destroyed before it, while m_pWnd still points to a
    // live object.
    CMinimalModel model(dlg.get());
    EXPECT_EQ(model.m_pWnd, dlg.get());
    EXPECT_EQ(model.m_bViewBuilt, 0);
    EXPECT_EQ(model.OnEditValue(pcf8574::kLatchEdit, "0x12"), "wrong Editelement");
    // This call and OnStop have no result to compare; they must simply be accepted by a model that
    // does not override them.
    model.OnCheckButton(pcf8574::PinBox(0), 1);
    model.OnStop();

    dlg->showWindow(kit::SwShowNormal);
    model.m_tip.SetParentWnd(dlg.get());
    model.m_tip.AddTip(pcf8574::kPinEdit, {"a tip"}, kTipBackColor, kTipTextColor);
    model.OnMouseOver(pcf8574::kPinEdit);
    EXPECT_EQ(model.m_tip.m_nShownId, pcf8574::kPinEdit);
}

// Each new instance becomes the newest; deleting an older one keeps the
// newest served, deleting the newest leaves none.
TEST(NewestInstance, AnOlderInstanceGoingLeavesTheNewestServed)
{
    // Slot, method and argument are template arguments, so the result is a plain function pointer
    // that the host can call without a context. The 1 arrives as the step in Call.
    constexpr AgsiCallback serve = ServeNewest<Served, g_pServed, &Served::Call, 1>;
    auto oldest = std::make_unique<Served>();
    auto older = std::make_unique<Served>();
    auto newest = std::make_unique<Served>();
    serve();
    EXPECT_EQ(newest->calls, 1);
    EXPECT_EQ(older->calls + oldest->calls, 0);

    // Both older instances go while the newest is in the slot; had either cleared it, the next
    // call would reach nothing.
    older.reset();
    oldest.reset();
    EXPECT_EQ(g_pServed, newest.get());
    serve();
    EXPECT_EQ(newest->calls, 2);

    newest.reset();
    EXPECT_EQ(g_pServed, nullptr);
    serve();  // no instance: nothing is called
}

}  // namespace
