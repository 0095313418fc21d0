// The serial memories M24C08, M24C32, PCA8581 and PCF8570 through the real
// decoder with the test bus master: word addresses, the EEPROMs' page buffer
// and its commit or drop at the STOP, the write-control input _WC, the timed
// write cycle with acknowledge polling, the RAM's direct writes, and chip
// database entries the models cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bus/DeviceControls.h"
#include "bus/DeviceDlgIds.h"
#include "chips/ChipParams.h"
#include "chips/DeviceMemories.h"
#include "kit/Inspect.h"
#include "kit/Menu.h"
#include "kit/TestSupport.h"
#include "res/DeviceDlgTemplate.h"
#include "sim/Cpu8051.h"
#include "support/ChipTest.h"
#include "support/Golden.h"
#include "support/Picture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Acks = std::vector<bool>;
using namespace memories;

// One memory chip as the chip database of examples/ gives it.
struct MemoryChip {
    const char* name;      // chip name
    const char* testName;  // for the test's name
    uint8_t busAddress;    // write form
    int memSize;
    int pageSize;          // 0: no page buffer (the RAM)
    int wordAddressBytes;
    bool blockBits;        // the address byte's bits 3-1 lead the word address
    bool writeControl;     // _WC on the first extra line
    const char* description;
    const char* menuText;
    const char* infoTitle;
};

const MemoryChip kM24C08 = {"M24C08", "M24C08", 0xA0, 1024, 16, 1, true, true, "1024 Byte EEPROM",
                            "&About M24C08 Info", "Info to M24C08"};
const MemoryChip kM24C32 = {"M24C32", "M24C32", 0xA0, 4096, 32, 2, false, true, "4096 Byte EEPROM",
                            "&About M2432 Info", "Info to M24C32"};
const MemoryChip kPCA8581 = {"PCA8581(C)", "PCA8581", 0xA0, 128, 8, 1, false, false, "128 Byte EEPROM",
                             "&About PCF8581 Simulation", "Info to PCA8581"};
const MemoryChip kPCF8570 = {"PCF8570C", "PCF8570", 0xB0, 256, 0, 1, false, false, "256 Byte RAM",
                             "&Abaout PCF8570 Simulation", "Info to PCF8570"};

const MemoryChip kAll[] = {kM24C08, kM24C32, kPCA8581, kPCF8570};
const MemoryChip kEeproms[] = {kM24C08, kM24C32, kPCA8581};
const MemoryChip kWithWriteControl[] = {kM24C08, kM24C32};
// After a repeated START the decoder hands the M24C32 its first word-address
// byte as a second one (its command phase stays done), so a new word address
// there is the one-byte chips' case only.
const MemoryChip kOneByteWordAddress[] = {kM24C08, kPCA8581, kPCF8570};

void PrintTo(const MemoryChip& chip, std::ostream* os)
{
    *os << chip.name;
}

// A status line's text without the blanks the decoder pads it with.
std::string Trimmed(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string ChipTestName(const ::testing::TestParamInfo<MemoryChip>& info)
{
    return info.param.testName;
}

class MemoryTest : public test::ChipTest<CSerialMemory> {
protected:
    void SetUp() override
    {
        ChipTest::SetUp();
        if (HasFatalFailure())
            return;
        // _WC low: writes allowed.
        host().writePortBit(3, 2, false);
    }

    // Adds the chip, its first extra line on P3.2 when wired.
    void Open(const MemoryChip& chip, bool wireWc = true)
    {
        m_variant = chip;
        const bool wired = wireWc && chip.writeControl;
        ChipTest::Open(chip.name, chip.busAddress, wired ? test::ModuleHost::PortBit({3, 2}, "_WC") : PinInfo{});
        m_eeprom = dynamic_cast<CSerialEeprom*>(m_dlg->m_pDevice);
    }

    // The address byte (write form) and the word-address bytes of an address.
    std::pair<uint8_t, Bytes> Addressing(int address) const
    {
        uint8_t device = m_variant.busAddress;
        if (m_variant.blockBits)
            device = uint8_t(device | ((address >> 7) & 0x0E));
        if (m_variant.wordAddressBytes == 2)
            return {device, {uint8_t(address >> 8), uint8_t(address)}};
        return {device, {uint8_t(address)}};
    }

    // A write transfer at the address; its acknowledges, the word address
    // bytes' included.
    Acks WriteAt(int address, const Bytes& bytes)
    {
        auto [device, frame] = Addressing(address);
        frame.insert(frame.end(), bytes.begin(), bytes.end());
        return m_master.write(device, frame);
    }

    // START, the address byte and the word address, no STOP.
    void BeginWriteAt(int address)
    {
        const auto [device, frame] = Addressing(address);
        m_master.start();
        ASSERT_TRUE(m_master.writeByte(device));
        for (uint8_t byte : frame)
            ASSERT_TRUE(m_master.writeByte(byte));
    }

    Bytes ReadAt(int address, int count)
    {
        const auto [device, frame] = Addressing(address);
        m_master.write(device, frame);
        return m_master.read(device, count);
    }

    // Acknowledges of the word-address bytes and then of n data bytes.
    Acks AllAcknowledged(int dataBytes) const
    {
        return Acks(size_t(1 + m_variant.wordAddressBytes + dataBytes), true);
    }

    Bytes MemoryAt(int address, int count) const
    {
        const std::vector<uint8_t>& memory = m_chip->Memory();
        return Bytes(memory.begin() + address, memory.begin() + address + count);
    }

    Bytes View(unsigned int id)
    {
        auto* view = dynamic_cast<kit::HexView*>(m_dlg->getDlgItem(int(id)));
        return view != nullptr ? view->data() : Bytes{};
    }

    std::string Text(unsigned int id) { return Trimmed(ChipTest::Text(id)); }

    kit::Button* WriteTimeBox() { return dynamic_cast<kit::Button*>(m_dlg->getDlgItem(IDC_DEV_REAL_WRITE_TIME)); }

    void TickRealWriteTime() { Click(IDC_DEV_REAL_WRITE_TIME); }

    // The chip's "WriteTime" in host states.
    uint64_t WriteCycleStates()
    {
        const std::optional<int> ms = IntChipParam(*m_dlg, "WriteTime");
        return ms ? StatesForMs(*ms) : 0;
    }

    void SetWc(bool high) { host().writePortBit(3, 2, high); }

    // Sets a key of the chip's database entry for devices added from now on;
    // a null value removes the key.
    void ChangeChipEntry(const std::string& chip, const std::string& key, const char* value)
    {
        ChipProperties* props = m_list->m_chips.Find(chip);
        ASSERT_NE(props, nullptr) << chip;
        ChipProperties changed;
        for (const auto& [name, property] : *props)
            if (name != key)
                changed[name] = property;
        if (value != nullptr)
            changed[key] = ChipProperty{key, value};
        *props = std::move(changed);
    }

    MemoryChip m_variant{};
    CSerialEeprom* m_eeprom = nullptr;
};

// ---------------------------------------------------------------------------
// All four

class AnyMemory : public MemoryTest, public ::testing::WithParamInterface<MemoryChip> {};
class OneByteWordAddress : public MemoryTest, public ::testing::WithParamInterface<MemoryChip> {};

TEST_P(AnyMemory, DescribesItselfAndStartsEmpty)
{
    Open(GetParam());
    EXPECT_EQ(Text(IDC_DEV_DESCRIPTION), m_variant.description);
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), "offset: -");
    EXPECT_EQ(m_chip->Memory(), Bytes(size_t(m_variant.memSize), 0));
    EXPECT_EQ(View(kMemoryView), m_chip->Memory());
    kit::Menu* menu = m_dlg->getSystemMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->items().empty());
    EXPECT_EQ(menu->items().back().text, m_variant.menuText);
    EXPECT_EQ(menu->items().back().id, IDC_DEV_SYS_INFO);
    std::string title;
    kit::test::ScopedModalHook hook([&](kit::Dialog& dlg) {
        title = dlg.getWindowText();
        dlg.endDialog(kit::IdOk);
    });
    ASSERT_TRUE(kit::test::chooseSysCommand(*m_dlg, IDC_DEV_SYS_INFO));
    EXPECT_EQ(title, m_variant.infoTitle);
    EXPECT_EQ(m_dlg->m_pDevice->OnEditValue(kMemoryView, "12"), "wrong Editelement");
    EXPECT_EQ(m_dlg->m_pDevice->OnEditValue(0, ""), "wrong Editelement");
}

TEST_P(AnyMemory, WrittenBytesReadBackAndTheCounterRunsOn)
{
    Open(GetParam());
    EXPECT_EQ(WriteAt(0x41, {0x11, 0x22, 0x33}), AllAcknowledged(3));
    EXPECT_EQ(MemoryAt(0x40, 5), (Bytes{0x00, 0x11, 0x22, 0x33, 0x00}));
    EXPECT_EQ(View(kMemoryView), m_chip->Memory());
    EXPECT_EQ(m_chip->m_nAddress, 0x44);
    EXPECT_EQ(ReadAt(0x41, 2), (Bytes{0x11, 0x22}));
    // A read without a word address goes on where the last one ended.
    EXPECT_EQ(m_master.read(Addressing(0x41).first, 1), Bytes{0x33});
}

TEST_P(AnyMemory, ReadsRollOverAtTheEndOfTheMemory)
{
    Open(GetParam());
    const int last = m_variant.memSize - 1;
    ASSERT_EQ(WriteAt(last, {0x5A}), AllAcknowledged(1));
    ASSERT_EQ(WriteAt(0, {0xA5, 0x66}), AllAcknowledged(2));
    EXPECT_EQ(ReadAt(last, 3), (Bytes{0x5A, 0xA5, 0x66}));
    EXPECT_EQ(m_chip->m_nAddress, 2);
    // A word address beyond the memory reads as the address within it.
    if (m_variant.wordAddressBytes == 2 || m_variant.memSize < 256) {
        const auto [device, frame] = Addressing(m_variant.memSize + 1);
        if (m_variant.wordAddressBytes == 2)
            m_master.write(device, {uint8_t((m_variant.memSize + 1) >> 8), 0x01});
        else
            m_master.write(device, {uint8_t(m_variant.memSize + 1)});
        EXPECT_EQ(m_chip->m_nAddress, m_variant.memSize + 1);
        EXPECT_EQ(m_master.read(device, 1), Bytes{0x66});
    }
}

// The last of three bytes falls at the end: not acknowledged. An EEPROM's
// STOP then finds the bit counter at 9 and drops the page; the RAM keeps what
// it stored.
TEST_P(AnyMemory, DataByteAtTheEndOfTheMemoryIsNotAcknowledged)
{
    Open(GetParam());
    Acks expected = AllAcknowledged(3);
    expected.back() = false;
    EXPECT_EQ(WriteAt(m_variant.memSize - 2, {0x01, 0x02, 0x03}), expected);
    const Bytes kept = m_variant.pageSize != 0 ? Bytes{0x00, 0x00} : Bytes{0x01, 0x02};
    EXPECT_EQ(MemoryAt(m_variant.memSize - 2, 2), kept);
    EXPECT_EQ(View(kMemoryView), m_chip->Memory());
    // The device listens again after the STOP.
    EXPECT_EQ(WriteAt(0, {0x07}), AllAcknowledged(1));
    EXPECT_EQ(MemoryAt(0, 1), Bytes{0x07});
}

TEST_P(AnyMemory, StopInsideADataByte)
{
    Open(GetParam());
    BeginWriteAt(0x20);
    ASSERT_TRUE(m_master.writeByte(0x11));
    for (bool bit : {true, false, true, true})
        m_master.writeBit(bit);
    m_master.stop();
    if (m_variant.pageSize != 0) {
        EXPECT_EQ(MemoryAt(0x20, 1), Bytes{0x00}) << "the EEPROM drops its page buffer";
        EXPECT_EQ(View(kPageView), Bytes(size_t(m_variant.pageSize), 0));
        EXPECT_EQ(m_eeprom->m_bPageDirty, 0);
    } else {
        EXPECT_EQ(MemoryAt(0x20, 1), Bytes{0x11}) << "the RAM stored the whole byte";
    }
    EXPECT_EQ(WriteAt(0x21, {0x22}), AllAcknowledged(1));
    EXPECT_EQ(MemoryAt(0x21, 1), Bytes{0x22});
}

// Write, repeated START, the same word address again, repeated START, read:
// an EEPROM still reads the old contents; the page reaches the memory at the
// STOP after the read.
TEST_P(OneByteWordAddress, WriteThenRepeatedStartAndRead)
{
    Open(GetParam());
    ASSERT_EQ(WriteAt(0x30, {0x99}), AllAcknowledged(1));
    BeginWriteAt(0x30);
    ASSERT_TRUE(m_master.writeByte(0x77));
    const auto [device, frame] = Addressing(0x30);
    m_master.repeatedStart();
    ASSERT_TRUE(m_master.writeByte(device));
    ASSERT_TRUE(m_master.writeByte(frame.front()));
    m_master.repeatedStart();
    ASSERT_TRUE(m_master.writeByte(uint8_t(device | 1)));
    const uint8_t read = m_master.readByte(false);
    EXPECT_EQ(read, m_variant.pageSize != 0 ? 0x99 : 0x77);
    EXPECT_EQ(MemoryAt(0x30, 1), Bytes{read}) << "before the STOP";
    m_master.stop();
    EXPECT_EQ(MemoryAt(0x30, 1), Bytes{0x77});
    EXPECT_EQ(ReadAt(0x30, 1), Bytes{0x77});
}

INSTANTIATE_TEST_SUITE_P(Memories, OneByteWordAddress, ::testing::ValuesIn(kOneByteWordAddress), ChipTestName);

TEST_P(AnyMemory, StatusLineShowsTheOffsets)
{
    Open(GetParam());
    const bool eeprom = m_variant.pageSize != 0;
    const std::string word = m_variant.name == std::string("PCA8581(C)") || !eeprom ? "offset: 0x12" : "offset: 0x0012";
    const std::string next = m_variant.name == std::string("PCA8581(C)") || !eeprom ? "offset: 0x13" : "offset: 0x0013";
    BeginWriteAt(0x12);
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), word) << "the word address";
    ASSERT_TRUE(m_master.writeByte(0x44));
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), next) << "the address after the byte written";
    m_master.stop();
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), "offset: -");

    const auto [device, frame] = Addressing(0x12);
    m_master.write(device, frame);
    m_master.start();
    ASSERT_TRUE(m_master.writeByte(uint8_t(device | 1)));
    EXPECT_EQ(m_master.readByte(false), 0x44);
    // An EEPROM names the address it read; the RAM leaves the line alone.
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), eeprom ? word : "offset: -");
    m_master.stop();
}

INSTANTIATE_TEST_SUITE_P(Memories, AnyMemory, ::testing::ValuesIn(kAll), ChipTestName);

// ---------------------------------------------------------------------------
// The EEPROMs' page buffer

class Eeprom : public MemoryTest, public ::testing::WithParamInterface<MemoryChip> {};

// PageSize + 2 bytes from the start of the second page: the last two land on
// the first two bytes of the same page, all are acknowledged, and the word
// address ends PageSize + 2 further on.
TEST_P(Eeprom, WriteBeyondThePageWrapsInsideIt)
{
    Open(GetParam());
    const int page = m_variant.pageSize;
    Bytes bytes;
    for (int i = 0; i < page + 2; ++i)
        bytes.push_back(uint8_t(0x80 + i));
    BeginWriteAt(page);
    for (uint8_t byte : bytes)
        ASSERT_TRUE(m_master.writeByte(byte));
    EXPECT_EQ(m_chip->Memory(), Bytes(size_t(m_variant.memSize), 0)) << "nothing before the STOP";
    Bytes buffered(bytes.begin(), bytes.begin() + page);
    buffered[0] = bytes[size_t(page)];
    buffered[1] = bytes[size_t(page) + 1];
    EXPECT_EQ(View(kPageView), buffered);
    m_master.stop();

    EXPECT_EQ(MemoryAt(page, page), buffered);
    EXPECT_EQ(MemoryAt(0, page), Bytes(size_t(page), 0));
    EXPECT_EQ(MemoryAt(2 * page, page), Bytes(size_t(page), 0)) << "the next page is untouched";
    EXPECT_EQ(m_chip->m_nAddress, 2 * page + 2);
    EXPECT_EQ(View(kPageView), Bytes(size_t(page), 0));
    EXPECT_EQ(View(kMemoryView), m_chip->Memory());
}

// From two bytes before the end of a page: the bytes past the end fill the
// start of that page; positions not written keep their contents.
TEST_P(Eeprom, WriteFromMidPageAcrossTheEnd)
{
    Open(GetParam());
    const int page = m_variant.pageSize;
    ASSERT_EQ(WriteAt(page + 3, {0xEE}), AllAcknowledged(1));
    EXPECT_EQ(WriteAt(2 * page - 2, {0x01, 0x02, 0x03, 0x04}), AllAcknowledged(4));
    Bytes expected(size_t(page), 0);
    expected[size_t(page) - 2] = 0x01;
    expected[size_t(page) - 1] = 0x02;
    expected[0] = 0x03;
    expected[1] = 0x04;
    expected[3] = 0xEE;
    EXPECT_EQ(MemoryAt(page, page), expected);
    EXPECT_EQ(MemoryAt(2 * page, page), Bytes(size_t(page), 0));
}

// The write cycle: while WriteTime runs the address is not acknowledged and
// the page is not in memory; after it the address is acknowledged and the
// data is there.
TEST_P(Eeprom, RealWriteTimeHoldsTheAcknowledgeUntilTheCycleEnds)
{
    Open(GetParam());
    m_dlg->showWindow(kit::SwShowNormal);
    kit::Button* box = WriteTimeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isWindowVisible());
    EXPECT_EQ(box->getWindowText(), "Real write time");
    EXPECT_EQ(box->getCheck(), 0);
    TickRealWriteTime();
    EXPECT_EQ(m_dlg->m_bRealWriteTime, 1);

    const uint64_t cycle = WriteCycleStates();
    ASSERT_GT(cycle, 100u);
    const uint8_t device = Addressing(0x10).first;
    ASSERT_EQ(WriteAt(0x10, {0xC1, 0xC2}), AllAcknowledged(2));
    const uint64_t stop = host().states();
    EXPECT_EQ(m_dlg->m_bBusy, 1);
    EXPECT_EQ(MemoryAt(0x10, 2), (Bytes{0x00, 0x00}));
    EXPECT_EQ(m_master.write(device, {}), Acks{false}) << "polled at once";
    host().advanceStates(cycle / 2);
    EXPECT_EQ(m_master.write(device, {}), Acks{false}) << "polled half-way";
    EXPECT_EQ(MemoryAt(0x10, 2), (Bytes{0x00, 0x00}));
    host().advanceStates(stop + cycle - host().states());
    EXPECT_EQ(m_dlg->m_bBusy, 0);
    EXPECT_EQ(MemoryAt(0x10, 2), (Bytes{0xC1, 0xC2}));
    EXPECT_EQ(View(kMemoryView), m_chip->Memory());
    EXPECT_EQ(m_master.write(device, {}), Acks{true}) << "polled after the cycle";
    EXPECT_EQ(ReadAt(0x10, 2), (Bytes{0xC1, 0xC2}));
}

TEST_P(Eeprom, UntickedTheWriteIsInMemoryAtTheStop)
{
    Open(GetParam());
    EXPECT_EQ(m_dlg->m_bRealWriteTime, 0);
    ASSERT_EQ(WriteAt(0x10, {0xC1}), AllAcknowledged(1));
    EXPECT_EQ(m_dlg->m_bBusy, 0);
    EXPECT_EQ(MemoryAt(0x10, 1), Bytes{0xC1});
    EXPECT_EQ(m_master.write(Addressing(0x10).first, {}), Acks{true});
}

TEST_P(Eeprom, WithoutAWriteTimeTheBoxIsNotOffered)
{
    ChangeChipEntry(GetParam().name, "WriteTime", nullptr);
    Open(GetParam());
    m_dlg->showWindow(kit::SwShowNormal);
    ASSERT_TRUE(m_dlg->isWindowVisible());
    EXPECT_FALSE(WriteTimeBox()->isWindowVisible());
    m_dlg->m_bRealWriteTime = 1;
    ASSERT_EQ(WriteAt(0x10, {0xC1}), AllAcknowledged(1));
    EXPECT_EQ(m_dlg->m_bBusy, 0);
    EXPECT_EQ(MemoryAt(0x10, 1), Bytes{0xC1});
}

// The bus timer's deferred stop ends the cycle at once: the page goes to
// memory even when the master is in the middle of a byte then.
TEST_P(Eeprom, DeferredStopDuringTheCycleCommitsAtOnce)
{
    Open(GetParam());
    TickRealWriteTime();
    ASSERT_EQ(WriteAt(0x10, {0xD1, 0xD2}), AllAcknowledged(2));
    ASSERT_EQ(m_dlg->m_bBusy, 1);
    m_master.start();
    for (bool bit : {true, false, true, false})
        m_master.writeBit(bit);
    m_list->DeliverPendingStops();
    EXPECT_EQ(m_dlg->m_bBusy, 0);
    EXPECT_EQ(MemoryAt(0x10, 2), (Bytes{0xD1, 0xD2}));
    EXPECT_EQ(m_eeprom->m_bPageDirty, 0);
    m_master.stop();
    // The stopped write timer does not commit a later page early.
    BeginWriteAt(0x20);
    ASSERT_TRUE(m_master.writeByte(0xD3));
    host().advanceStates(2 * WriteCycleStates());
    EXPECT_EQ(MemoryAt(0x20, 1), Bytes{0x00});
    m_master.stop();
    EXPECT_EQ(m_dlg->m_bBusy, 1) << "a new cycle";
    host().advanceStates(WriteCycleStates());
    EXPECT_EQ(MemoryAt(0x20, 1), Bytes{0xD3});
}

INSTANTIATE_TEST_SUITE_P(Memories, Eeprom, ::testing::ValuesIn(kEeproms), ChipTestName);

// ---------------------------------------------------------------------------
// The write-control input _WC

class WriteControl : public MemoryTest, public ::testing::WithParamInterface<MemoryChip> {};

TEST_P(WriteControl, LabelShowsTheLevelWithItsTip)
{
    SetWc(true);
    Open(GetParam());
    EXPECT_EQ(Text(kWcLabel), "_WC: 1");
    EXPECT_EQ(m_eeprom->m_bWcWired, 1);
    std::string lines;
    for (const CTipEntry* tip : m_eeprom->m_tip.m_tips)
        if (tip->m_nTipId == kWcLabel)
            for (const std::string& line : tip->m_lines)
                lines += line + "\n";
    EXPECT_EQ(lines, "Symbol:P3.2\nSFR:0xb0 Bit:2\n");
}

// _WC high at the word address: not acknowledged, the device ignores the rest
// of the transfer, nothing is stored, the word address keeps its value.
TEST_P(WriteControl, HighAtTheWordAddressRefusesTheWrite)
{
    Open(GetParam());
    ASSERT_EQ(WriteAt(0x05, {}), AllAcknowledged(0));
    SetWc(true);
    const auto [device, frame] = Addressing(0x340);
    m_master.start();
    ASSERT_TRUE(m_master.writeByte(device));
    for (size_t i = 0; i + 1 < frame.size(); ++i)
        EXPECT_TRUE(m_master.writeByte(frame[i])) << "the M24C32's high byte";
    EXPECT_FALSE(m_master.writeByte(frame.back()));
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), "offset: ----");
    EXPECT_EQ(Text(kWcLabel), "_WC: 1");
    EXPECT_FALSE(m_master.writeByte(0x55));
    m_master.stop();
    EXPECT_EQ(MemoryAt(0x340, 1), Bytes{0x00});
    const int kept = m_variant.wordAddressBytes == 2 ? 0x0300 : 0x05;
    EXPECT_EQ(m_chip->m_nAddress, kept) << "the M24C32 keeps the high byte alone";
    SetWc(false);
    EXPECT_EQ(WriteAt(0x340, {0x56}), AllAcknowledged(1));
    EXPECT_EQ(Text(kWcLabel), "_WC: 0");
    EXPECT_EQ(MemoryAt(0x340, 1), Bytes{0x56});
}

// _WC going high in the middle of a write: that byte is acknowledged and
// dropped with what was buffered before it; bytes that follow while the line
// is low again start a new page buffer at the unchanged word address.
TEST_P(WriteControl, HighInTheMiddleOfAWriteDropsTheBufferedBytes)
{
    Open(GetParam());
    BeginWriteAt(0x20);
    ASSERT_TRUE(m_master.writeByte(0xA1));
    SetWc(true);
    EXPECT_TRUE(m_master.writeByte(0xA2));
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), "offset: ----");
    EXPECT_EQ(m_eeprom->m_bPageDirty, 0);
    EXPECT_EQ(View(kPageView), Bytes(size_t(m_variant.pageSize), 0));
    SetWc(false);
    EXPECT_TRUE(m_master.writeByte(0xA3));
    EXPECT_TRUE(m_master.writeByte(0xA4));
    m_master.stop();
    EXPECT_EQ(MemoryAt(0x20, 3), (Bytes{0x00, 0xA3, 0xA4}));
}

TEST_P(WriteControl, NotWiredNeverInhibits)
{
    SetWc(true);
    Open(GetParam(), false);
    EXPECT_EQ(m_eeprom->m_bWcWired, 0);
    EXPECT_EQ(m_dlg->getDlgItem(int(kWcLabel)), nullptr);
    EXPECT_EQ(WriteAt(0x08, {0x42}), AllAcknowledged(1));
    EXPECT_EQ(MemoryAt(0x08, 1), Bytes{0x42});
}

INSTANTIATE_TEST_SUITE_P(Memories, WriteControl, ::testing::ValuesIn(kWithWriteControl), ChipTestName);

// ---------------------------------------------------------------------------
// One chip each

// Bits 2-1 of the address byte at 10 select the third 256-byte block.
TEST_F(MemoryTest, M24C08BlockBitsLeadTheWordAddress)
{
    Open(kM24C08);
    EXPECT_EQ(m_master.write(0xA4, {0x10, 0x3C}), (Acks{true, true, true}));
    EXPECT_EQ(MemoryAt(0x210, 1), Bytes{0x3C});
    EXPECT_EQ(MemoryAt(0x010, 1), Bytes{0x00});
    m_master.write(0xA4, {0x10});
    EXPECT_EQ(m_master.read(0xA5, 1), Bytes{0x3C});
    EXPECT_EQ(m_master.write(0xA8, {0x10}), Acks({false, false})) << "E2 is part of the address";
}

TEST_F(MemoryTest, M24C32AddressTexts)
{
    Open(kM24C32);
    m_master.start();
    ASSERT_TRUE(m_master.writeByte(0xA0));
    ASSERT_TRUE(m_master.writeByte(0x0A));
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), "offset: 0x0axx");
    ASSERT_TRUE(m_master.writeByte(0xBC));
    EXPECT_EQ(Text(IDC_DEV_CMD_STATUS), "offset: 0x0abc");
    EXPECT_EQ(m_chip->m_nAddress, 0x0ABC);
    m_master.stop();
}

TEST_F(MemoryTest, PCF8570StoresEveryByteAtOnce)
{
    Open(kPCF8570);
    BeginWriteAt(0x40);
    ASSERT_TRUE(m_master.writeByte(0x12));
    EXPECT_EQ(MemoryAt(0x40, 1), Bytes{0x12});
    EXPECT_EQ(View(kMemoryView), m_chip->Memory());
    EXPECT_EQ(m_dlg->getDlgItem(int(kPageView)), nullptr);
    m_master.stop();
    EXPECT_EQ(MemoryAt(0x40, 2), (Bytes{0x12, 0x00}));
    m_dlg->showWindow(kit::SwShowNormal);
    ASSERT_TRUE(m_dlg->isWindowVisible());
    EXPECT_FALSE(WriteTimeBox()->isWindowVisible()) << "a RAM has no write cycle";
}

// Only the newest device of a type gets the write timer, so only it runs
// timed cycles; the older writes at once instead of staying busy.
TEST_F(MemoryTest, OnlyTheNewestEepromOfATypeRunsTimedCycles)
{
    Open(kM24C08);
    CDeviceDlg* older = m_dlg;
    TickRealWriteTime();
    ASSERT_EQ(m_master.write(0xA0, {0x01, 0x11}), (Acks{true, true, true}));
    ASSERT_EQ(older->m_bBusy, 1);

    DeviceInfo d = test::ModuleHost::Device("M24C08", 0xA8);
    m_list->AddDevice(d);
    EXPECT_EQ(older->m_bBusy, 0) << "its cycle ended when the timer passed on";
    EXPECT_EQ(MemoryAt(0x01, 1), Bytes{0x11});

    ASSERT_EQ(m_master.write(0xA0, {0x02, 0x22}), (Acks{true, true, true}));
    EXPECT_EQ(older->m_bBusy, 0);
    EXPECT_EQ(MemoryAt(0x02, 1), Bytes{0x22});
    EXPECT_EQ(m_master.write(0xA0, {}), Acks{true});
}

// The older EEPROM deleted, the newest keeps the write timer and its timed
// cycles.
TEST_F(MemoryTest, DeletingAnOlderEepromLeavesTheNewestItsTimedCycles)
{
    Open(kM24C08);
    CDeviceDlg* newest = Add("M24C08", 0xA8);
    DeleteRow(0);
    ASSERT_EQ(m_list->m_devices.size(), 1u);
    m_dlg = newest;
    TickRealWriteTime();
    ASSERT_EQ(m_master.write(0xA8, {0x01, 0x11}), (Acks{true, true, true}));
    EXPECT_EQ(newest->m_bBusy, 1) << "a timed cycle runs";
    host().advanceStates(WriteCycleStates() + 1);
    EXPECT_EQ(newest->m_bBusy, 0);
    m_master.write(0xA8, {0x01});
    EXPECT_EQ(m_master.read(0xA8, 1), Bytes{0x11});
}

// The example firmware's page writes with acknowledge polling: with the box
// ticked every page keeps the chip busy for its WriteTime, the firmware polls
// until the chip answers again, and the text reads back whole.
TEST_F(MemoryTest, ExampleFirmwarePollsThroughEveryWriteCycle)
{
    Open(kM24C08);
    TickRealWriteTime();
    sim::Host& h = host();
    h.setCrystalHz(11'059'200);
    ASSERT_TRUE(h.loadFirmware(test::ModuleHost::SourceDir() + "/examples/m24c08/m24c08.ihx"));
    std::string serial;
    h.cpu()->onSerialByte = [&](uint8_t byte) {
        if (byte != '\r')
            serial += char(byte);
    };
    h.runFor(h.statesPerSecond() / 2);
    h.cpu()->onSerialByte = nullptr;
    EXPECT_EQ(serial,
              "M24C08 example\n"
              "page at 504: 8 bytes, ready after polling\n"
              "page at 512: 16 bytes, ready after polling\n"
              "page at 528: 16 bytes, ready after polling\n"
              "page at 544: 14 bytes, ready after polling\n"
              "read: Wendra writes pages to an M24C08 and reads them back.\n"
              "text read back\n"
              "_WC high: NACK\n"
              "done\n");
    const std::string text = "Wendra writes pages to an M24C08 and reads them back.";
    EXPECT_EQ(MemoryAt(0x1F8, int(text.size())), Bytes(text.begin(), text.end()));
    EXPECT_EQ(m_dlg->m_bBusy, 0);
    EXPECT_EQ(Text(kWcLabel), "_WC: 1");
}

// ---------------------------------------------------------------------------
// Chip database entries the models cannot use

struct BadEntry {
    const char* chip;
    const char* key;
    const char* value;  // null: the key is missing
    const char* description;
};

const BadEntry kBadEntries[] = {
    {"M24C08", "MemSize", nullptr, "MemSize missing or bad"},
    {"M24C08", "MemSize", "many", "MemSize missing or bad"},
    {"M24C08", "MemSize", "0", "MemSize missing or bad"},
    {"M24C32", "MemSize", "-4096", "MemSize missing or bad"},
    {"M24C32", "MemSize", "65537", "MemSize missing or bad"},
    {"PCF8570C", "MemSize", "0", "MemSize missing or bad"},
    {"PCA8581(C)", "PageSize", nullptr, "PageSize missing or bad"},
    {"M24C08", "PageSize", "0", "PageSize missing or bad"},
    {"M24C32", "PageSize", "512", "PageSize missing or bad"},
    {"M24C08", "PageSize", "24", "PageSize missing or bad"},  // 1024 is no multiple of it
};

void PrintTo(const BadEntry& bad, std::ostream* os)
{
    *os << bad.chip << " " << bad.key << ": " << (bad.value != nullptr ? bad.value : "(missing)");
}

class BadChipEntry : public MemoryTest, public ::testing::WithParamInterface<BadEntry> {};

// The device has no memory: no data byte is acknowledged, reads give 0xFF,
// and the description line names the key.
TEST_P(BadChipEntry, LeavesTheDeviceWithoutMemory)
{
    const BadEntry& bad = GetParam();
    ChangeChipEntry(bad.chip, bad.key, bad.value);

    for (const MemoryChip& chip : kAll)
        if (chip.name == std::string(bad.chip))
            Open(chip);
    ASSERT_NE(m_chip, nullptr);
    EXPECT_EQ(Text(IDC_DEV_DESCRIPTION), bad.description);
    EXPECT_TRUE(m_chip->Memory().empty());
    Acks expected = AllAcknowledged(2);
    expected[expected.size() - 2] = expected.back() = false;
    EXPECT_EQ(WriteAt(0x00, {0x01, 0x02}), expected);
    EXPECT_EQ(ReadAt(0x00, 2), (Bytes{0xFF, 0xFF}));
    EXPECT_TRUE(View(kMemoryView).empty());
}

INSTANTIATE_TEST_SUITE_P(Memories, BadChipEntry, ::testing::ValuesIn(kBadEntries));

// ---------------------------------------------------------------------------
// The look

class MemoryLayout : public MemoryTest, public ::testing::WithParamInterface<MemoryChip> {};

// The memory view above the page view (EEPROMs), the _WC label in the row
// below the status lines, the "Real write time" box.
TEST_P(MemoryLayout, MatchesItsGoldenFile)
{
    Open(GetParam());
    std::string name = m_variant.testName;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    EXPECT_TRUE(test::MatchesGolden(test::LayoutDump(*m_dlg, int(IDC_DEV_MODEL_FIRST)), name + "-layout.txt"));
}

INSTANTIATE_TEST_SUITE_P(Memories, MemoryLayout, ::testing::ValuesIn(kAll), ChipTestName);

// A picture of an M24C08 window with _WC wired and a text written, in the
// build's bin directory, so that the look can be judged.
TEST_F(MemoryTest, M24C08WindowPicture)
{
    Open(kM24C08);
    const std::string text = "Wendra M24C08";
    ASSERT_EQ(WriteAt(0x00, Bytes(text.begin(), text.end())), AllAcknowledged(int(text.size())));
    BeginWriteAt(0x10);
    ASSERT_TRUE(m_master.writeByte('p'));
    ASSERT_TRUE(m_master.writeByte('g'));
    test::SavePicture(*m_dlg, "m24c08-window.png");
    EXPECT_TRUE(WriteTimeBox()->isWindowVisible());
    m_master.stop();
}

}  // namespace
