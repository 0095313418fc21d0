// The bus decoder of a device window, driven end to end: the I2C master
// writes port bits through the host, the line sampler queues each change and
// the decoder logs it, calls the chip model and drives SDA.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/Format.h"
#include "bus/DeviceDlg.h"
#include "bus/DeviceDlgIds.h"
#include "bus/DeviceListDlg.h"
#include "chips/ChipModel.h"
#include "host/HostLink.h"
#include "support/I2cMaster.h"
#include "support/ModuleHost.h"

namespace {

using test::I2cMaster;
using test::ModuleHost;

// Address byte with the read bit clear, as sent on the wire: 0x90 starts a write to the device and
// kAddress | 1, 0x91, a read from it.
constexpr uint8_t kAddress = 0x90;

// A chip model that records its calls and answers as it is told.
class FakeChip : public CChipModel {
public:
    // The parameter hides the member of the same name, so the base class gets the address of the
    // caller's window and not of a reference that is still unset.
    explicit FakeChip(CDeviceDlg& w) : CChipModel(&w), w(w) {}

    void Reset() override {}
    // The byte to send is handed over in the window's m_byData. Once toRead is used up the chip
    // answers 0, and next stays at the end.
    void OnReadByte() override
    {
        calls.push_back("read");
        w.m_byData = next < toRead.size() ? toRead[next++] : 0;
    }
    // Setting m_bAckRequest is what gets the byte acknowledged. With ackData false the flag is
    // left as it was found, so the master sees no acknowledge.
    void OnWriteByte() override
    {
        calls.push_back("write");
        received.push_back(w.m_byData);
        if (ackData)
            w.m_bAckRequest = 1;
    }
    // Answers through two flags: m_bCmdAck decides whether the byte is acknowledged, and
    // m_bCmdDone makes the bytes that follow go to OnWriteByte(). Without m_bCmdDone the transfer
    // stays in the command state.
    std::string OnCommandByte() override
    {
        calls.push_back("command");
        received.push_back(w.m_byData);
        w.m_bCmdAck = ackCommand;
        if (commandEndsPhase)
            w.m_bCmdDone = 1;
        return "cmd 0x" + Format("%02x", w.m_byData);
    }
    std::string CreateView() override { return "fake"; }
    // Recording the call lets a test tell a STOP that reached the model from one that the decoder
    // only logged.
    void OnStop() override { calls.push_back("stop"); }

    CDeviceDlg& w;
    int ackCommand = 1;
    bool commandEndsPhase = true;
    bool ackData = true;
    std::vector<uint8_t> toRead;
    // Index into toRead of the byte the next OnReadByte() sends.
    size_t next = 0;
    std::vector<std::string> calls;
    std::vector<uint8_t> received;
};

// The log entries from the oldest on.
std::vector<LogEntry> Entries(const CDeviceDlg& dlg)
{
    // The log is a ring whose head is the slot written next. In a full ring the head slot holds
    // the oldest entry, so the slots from there to the end come first: with 5000 entries and head
    // 1, slots 1 to 4999 and then slot 0.
    std::vector<LogEntry> entries;
    const size_t head = static_cast<size_t>(dlg.m_nLogHead);
    if (dlg.m_log.size() >= dlg.m_nBufferSize)
        for (size_t slot = head; slot < dlg.m_log.size(); ++slot)
            entries.push_back(dlg.m_log[slot]);
    // In a ring that is not yet full these are all the entries. The bound keeps a head beyond the
    // stored entries from reading past the vector.
    for (size_t slot = 0; slot < std::min(head, dlg.m_log.size()); ++slot)
        entries.push_back(dlg.m_log[slot]);
    return entries;
}

// The non-empty texts of the log, oldest first.
std::vector<std::string> Texts(const CDeviceDlg& dlg)
{
    // Edges that mean nothing to the decoder are logged with an empty text; they are left out
    // here, so back() is the last event with a meaning.
    std::vector<std::string> texts;
    for (const LogEntry& e : Entries(dlg))
        if (!e.Text().empty())
            texts.push_back(e.Text());
    return texts;
}

// Compares whole texts, so the uneven double blanks in the expected strings count.
bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Each test gets a fresh host, list and device. A test acts through m_master and then looks at the
// window m_dlg, the list row and the log.
class BusDecoderTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests use m_list and m_dlg
    // without a null check.
    void SetUp() override
    {
        ASSERT_TRUE(m_module.initialised());
        m_list = m_module.toggleList();
        ASSERT_NE(m_list, nullptr);
        m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", kAddress));
        m_dlg = m_list->m_devices.back().pDlg;
    }

    // Puts a recording model in the window's place for one. The old model is deleted first because
    // the pointer is overwritten; the fake then hangs on the window, and the returned reference is
    // good only while it stays installed. Call it before any traffic that the test wants recorded.
    FakeChip& InstallFake()
    {
        delete m_dlg->m_pDevice;
        auto* fake = new FakeChip(*m_dlg);
        m_dlg->m_pDevice = fake;
        return *fake;
    }

    // Column 5 of the list shows the transfer state; row 0 is the device that SetUp() added.
    std::string State(int row = 0) { return m_list->m_list.getItemText(row, 5); }
    std::string Status(int id) { return m_dlg->getDlgItemText(id); }

    ModuleHost m_module;
    CDeviceListDlg* m_list = nullptr;
    CDeviceDlg* m_dlg = nullptr;
    // Declared after m_module because its initialiser calls m_module.host(), and members are built
    // in the order of declaration.
    I2cMaster m_master{m_module.host(), {1, 6}, {1, 7}};
};

TEST_F(BusDecoderTest, AddressByteIsAcknowledgedOneStateAfterTheEighthFall)
{
    InstallFake();
    m_master.start();
    // The eight bits are clocked by hand, highest first, since writeByte() would go on through the
    // ninth clock and hide the moment under test.
    for (int bit = 7; bit >= 0; --bit)
        m_master.writeBit((kAddress >> bit) & 1);
    // The eighth fall only requests the acknowledge; the line is pulled later, by the timer.
    EXPECT_EQ(m_dlg->m_bAckRequest, 1);
    // The master lets go of SDA first, so a low level read afterwards can only be the device's.
    m_master.setSda(true);
    EXPECT_TRUE(m_master.readSda()) << "the acknowledge waits for the bus timer";
    m_master.wait(1);
    EXPECT_FALSE(m_master.readSda()) << "the timer tick pulls SDA low";
    EXPECT_EQ(m_dlg->m_bAckActive, 1);
    m_master.wait(4);
    // The ninth clock: the master samples the acknowledge while SCL is high, and the fall ends it.
    m_master.setScl(true);
    m_master.wait(5);
    m_master.setScl(false);

    const std::vector<std::string> expected = {
        "I2C start",
        "(dev)<- bit:1 value:1", "(dev)<- bit:2 value:0", "(dev)<- bit:3 value:0",
        "(dev)<- bit:4 value:1", "(dev)<- bit:5 value:0", "(dev)<- bit:6 value:0",
        "(dev)<- bit:7 value:0", "(dev)<- bit:8 Write Ack. Set", "-> Acknowlege Clear",
    };
    EXPECT_EQ(Texts(*m_dlg), expected);
    // State 3 is the command state, entered after an address byte that asks for a write.
    EXPECT_EQ(m_dlg->m_nBusState, 3);
    EXPECT_EQ(m_dlg->m_nBitCount, 0);
    EXPECT_EQ(m_dlg->m_bAckActive, 0);
    EXPECT_EQ(State(), "write");
    EXPECT_EQ(Status(IDC_DEV_ADDR_STATUS), "addr  : 0x90(write)");
    EXPECT_FALSE(m_master.readSda()) << "SDA is left to the master's next write";
}

TEST_F(BusDecoderTest, EntriesCarryChannelIconAndTimes)
{
    m_master.wait(100);
    m_master.start();  // SDA falls at 100, SCL at 105
    const std::vector<LogEntry> entries = Entries(*m_dlg);
    // A START gives two entries: the SDA fall, and the SCL fall after it, which carries the text
    // "I2C start".
    ASSERT_EQ(entries.size(), 2u);
    // The expected times are computed in float and then widened, so that they round as the texts
    // compared with them do.
    const float s = static_cast<float>(1.0 / 1000000);
    EXPECT_EQ(entries[0].ChannelText(), "SDA");
    EXPECT_EQ(entries[0].icon, 1);
    EXPECT_EQ(entries[0].TimeText(), Format("%.7f", double(100.0f * s)));
    EXPECT_EQ(entries[1].ChannelText(), "SCL");
    EXPECT_EQ(entries[1].Text(), "I2C start");
    EXPECT_EQ(entries[1].TimeText(), "0.0001050");
    // The first SCL edge since creation measures from state 0.
    EXPECT_EQ(entries[1].DifferenceText(), Format("%.7f", double(105.0f * s)));
}

// The clock rate is read when decoding starts, so a crystal set before a
// Clear All times the entries after it.
TEST_F(BusDecoderTest, TimesFollowTheCrystalSetBeforeDecodingStarts)
{
    m_master.wait(100);
    m_master.start();
    ASSERT_EQ(Entries(*m_dlg).size(), 2u);
    // Clearing comes before the new crystal, because the rate is taken over when decoding starts
    // again; without it the old microsecond scale would still apply.
    m_dlg->OnClearAll();
    m_module.host().setCrystalHz(24'000'000);   // 2 million states per second
    const uint64_t before = m_module.host().states();
    m_master.stop();
    m_master.wait(100);
    m_master.start();
    const std::vector<LogEntry> entries = Entries(*m_dlg);
    ASSERT_FALSE(entries.empty());
    const LogEntry& last = entries.back();
    // The SCL fall is the last thing start() does, so the host's present state count is the time
    // of the last entry.
    const uint64_t at = m_module.host().states();
    EXPECT_EQ(last.TimeText(), Format("%.7f", double(float(at) * static_cast<float>(1.0 / 2000000))))
        << "from state " << before;
}

// Late in a long run every edge keeps its own time and its difference.
TEST_F(BusDecoderTest, TimesStayExactLateInALongRun)
{
    struct Case {
        uint64_t at;  // host states, 1 per microsecond
        const char* time;
        const char* later;  // 5 states on
    };
    // The times are too large for narrow types: near 1'000'000'000 neighbouring floats are 64
    // apart, so a step of 5 states would vanish, and the other two cases do not fit 32 bits.
    const Case cases[] = {
        {1'000'000'000, "1000.0000000", "1000.0000050"},
        {11'914'401'300, "11914.4013000", "11914.4013050"},
        {86'400'000'001, "86400.0000010", "86400.0000060"},
    };
    const uint8_t scl = m_dlg->m_info.SCL_Info.MASK;
    const uint8_t sda = m_dlg->m_info.SDA_Info.MASK;
    // Kept across the cases so that every sample flips SDA and is therefore an edge.
    bool sdaHigh = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        for (uint64_t t : {c.at, c.at + 5}) {
            sdaHigh = !sdaHigh;
            // Handing samples straight to the decoder sets the time freely, without running the
            // host for billions of states. An SCL time of 0 says that SCL did not change.
            m_dlg->ProcessSample({scl, 0, uint8_t(sdaHigh ? sda : 0), t});
        }
        const std::vector<LogEntry> entries = Entries(*m_dlg);
        ASSERT_GE(entries.size(), 2u);
        EXPECT_EQ(entries[entries.size() - 2].TimeText(), c.time);
        EXPECT_EQ(entries.back().TimeText(), c.later);
        // The 5 states between the two samples are 5 microseconds, however large the times
        // themselves are.
        EXPECT_EQ(entries.back().DifferenceText(), "0.0000050");
    }
}

TEST_F(BusDecoderTest, WriteOfCommandAndDataBytesReachesTheModel)
{
    FakeChip& chip = InstallFake();
    // Four acknowledges come back: one for the address byte and one for each of the three bytes
    // after it.
    const std::vector<bool> acks = m_master.write(kAddress, {0x12, 0x55, 0xAA});
    EXPECT_EQ(acks, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(chip.calls, (std::vector<std::string>{"command", "write", "write", "stop"}));
    EXPECT_EQ(chip.received, (std::vector<uint8_t>{0x12, 0x55, 0xAA}));
    const std::vector<std::string> texts = Texts(*m_dlg);
    EXPECT_TRUE(Contains(texts, "(dev)<- bit:8 value:0  Ack. SET"));
    // Received bits are counted from 1 at the highest: 0x12 is 0001 0010, so bit 4 is a 1. In the
    // same way bit 2 of 0x55, 0101 0101, is a 1.
    EXPECT_TRUE(Contains(texts, "(adr)<- bit:4  value:1"));
    EXPECT_TRUE(Contains(texts, "(val) <- bit:2  value:1"));
    // The eighth bits tell the two data bytes apart: 0x55 ends in 1 and 0xAA in 0.
    EXPECT_TRUE(Contains(texts, "(val)<- bit:8  value:1 Ack. Set"));
    EXPECT_TRUE(Contains(texts, "(val)<- bit:8  value:0 Ack. Set"));
    EXPECT_EQ(texts.back(), "I2C stop");
    // STOP pads the idle texts with blanks, 44 here and 38 for the address line; a repeated START
    // writes the command text without them.
    EXPECT_EQ(Status(IDC_DEV_CMD_STATUS), std::string("Cmd : -") + std::string(44, ' '));
    EXPECT_EQ(Status(IDC_DEV_ADDR_STATUS), std::string("addr  : idle") + std::string(38, ' '));
    EXPECT_EQ(State(), "idle");
}

TEST_F(BusDecoderTest, UnacknowledgedBytesLeaveTheCountAtNineUntilStop)
{
    FakeChip& chip = InstallFake();
    // The model refuses the command byte. The decoder then ignores the rest of the transfer: 0x34
    // is neither acknowledged nor passed to the model.
    chip.ackCommand = 0;
    const std::vector<bool> acks = m_master.write(kAddress, {0x12, 0x34});
    EXPECT_EQ(acks, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(chip.calls, (std::vector<std::string>{"command"})) << "no stop from state 3";
    EXPECT_TRUE(Contains(Texts(*m_dlg), "(dev)<- bit:8 value:0"));
    EXPECT_EQ(m_dlg->m_nBusState, 0);
}

TEST_F(BusDecoderTest, ForeignAddressIsNotAcknowledged)
{
    FakeChip& chip = InstallFake();
    const std::vector<bool> acks = m_master.write(0x40, {0x12});
    // The byte after a foreign address gets no acknowledge either, and the model hears nothing of
    // the whole transfer.
    EXPECT_EQ(acks, (std::vector<bool>{false, false}));
    EXPECT_TRUE(chip.calls.empty());
    EXPECT_TRUE(Contains(Texts(*m_dlg), "wrong addr:0x40"));
}

TEST_F(BusDecoderTest, StopInTheCommandStateCallsNoStop)
{
    FakeChip& chip = InstallFake();
    // An address byte alone leaves the decoder in state 3, waiting for a command, and from there
    // STOP is not passed to the model. One accepted command byte is enough to change that.
    m_master.write(kAddress, {});
    EXPECT_TRUE(chip.calls.empty());
    m_master.write(kAddress, {0x01});
    EXPECT_EQ(chip.calls, (std::vector<std::string>{"command", "stop"}));
}

TEST_F(BusDecoderTest, StopInsideAByteEndsTheTransfer)
{
    FakeChip& chip = InstallFake();
    m_master.start();
    m_master.writeByte(kAddress);
    m_master.writeByte(0x01);
    // Two bits of a data byte, so that STOP comes with the byte incomplete.
    m_master.writeBit(true);
    m_master.writeBit(false);
    EXPECT_EQ(m_dlg->m_nBitCount, 2);
    m_master.stop();
    EXPECT_EQ(chip.calls.back(), "stop");
    EXPECT_EQ(m_dlg->m_nBusState, 0);
    // The two bits are dropped; left in the count they would shift the next transfer's address
    // byte.
    EXPECT_EQ(m_dlg->m_nBitCount, 0);
}

TEST_F(BusDecoderTest, MasterWritingSdaHighDuringTheAcknowledgeIsOverruled)
{
    InstallFake();
    m_master.timing().ackRelease = 2;  // after the timer tick
    m_master.start();
    for (int bit = 7; bit >= 0; --bit)
        m_master.writeBit((kAddress >> bit) & 1);
    // The tick one state after the eighth fall has pulled SDA low by now, so the master's high
    // write below meets an active acknowledge.
    m_master.wait(2);
    m_master.setSda(true);
    // The newest entry sits just before the head. Only a few entries are logged here, so the head
    // is above 0 and the index does not go negative.
    const LogEntry forced = m_dlg->m_log[static_cast<size_t>(m_dlg->m_nLogHead - 1)];
    EXPECT_EQ(forced.Text(), "Acknowlege is activ !");
    EXPECT_EQ(forced.icon, 9);
    // Remembers that the master's high level was overwritten, which the device has to make good
    // when the acknowledge ends.
    EXPECT_EQ(m_dlg->m_bAckForced, 1);
    EXPECT_FALSE(m_master.readSda()) << "written low again";
    m_master.wait(3);
    m_master.setScl(true);
    m_master.wait(5);
    m_master.setScl(false);
    // Here the line goes back to high, since the master has already written its 1 and will not do
    // so again. After an acknowledge that was not forced the line is left low.
    EXPECT_TRUE(m_master.readSda()) << "released at the ninth fall";
    EXPECT_EQ(Texts(*m_dlg).back(), "-> Acknowlege Clear");
}

// The device's own drive fires no watch. A master that releases SDA after
// the device pulled it low is overruled also when the byte's last bit, and so
// the level the master writes again, was already high.
TEST_F(BusDecoderTest, LateReleaseAfterAOneBitIsOverruledToo)
{
    InstallFake();
    m_master.timing().ackRelease = 2;  // after the timer tick
    m_master.start();
    EXPECT_TRUE(m_master.writeByte(kAddress));
    EXPECT_TRUE(m_master.writeByte(0x01));
    EXPECT_TRUE(m_master.writeByte(0xFF));
    m_master.stop();
    const std::vector<std::string> texts = Texts(*m_dlg);
    // One for each acknowledged byte. 0x90 ends in a 0 bit, so its release changes the level the
    // master last wrote; 0x01 and 0xFF end in 1, so there the same level is written twice.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Acknowlege is activ !"), 3);
}

TEST_F(BusDecoderTest, ReadAfterALateReleaseGivesTheDevicesBits)
{
    FakeChip& chip = InstallFake();
    chip.toRead = {0x5A};
    // The release falls into the acknowledge of the address byte, right before the device sends.
    // The high level must not spill into bit 7 of 0x5A, which is 0.
    m_master.timing().ackRelease = 2;
    m_master.start();
    EXPECT_TRUE(m_master.writeByte(kAddress | 1));
    EXPECT_EQ(m_master.readByte(false), 0x5A);
    m_master.stop();
}

// The user's hold of "I2C_SDA_0" keeps the line low against the device's own
// bits too; the decoder follows every clock meanwhile.
TEST_F(BusDecoderTest, HeldSdaStaysLowWhileTheDeviceSendsOnes)
{
    FakeChip& chip = InstallFake();
    chip.toRead = {0xFF, 0xFF};
    m_master.start();
    // The address byte 0x91 is clocked by hand up to the high phase of the ninth clock, so that
    // the hold is in place before the fall that puts out the first data bit.
    for (int bit = 7; bit >= 0; --bit)
        m_master.writeBit(((kAddress | 1) >> bit) & 1);
    m_master.wait(2);
    m_master.setSda(true);
    m_master.setScl(true);
    m_master.wait(5);
    ASSERT_FALSE(m_master.readSda()) << "acknowledged";
    ASSERT_TRUE(m_module.host().setVtreg("I2C_SDA_0", 0));
    // The ninth fall: the device now sends bit 7 of its first 0xFF.
    m_master.setScl(false);
    EXPECT_FALSE(m_master.readSda()) << "bit 7 of 0xFF is held low";
    EXPECT_EQ(m_master.readByte(true), 0x00);

    ASSERT_TRUE(m_module.host().setVtreg("I2C_SDA_0", 0xFF));
    // Bit 7 of the second 0xFF was put out while the hold was still on and reads 0; the seven bits
    // after it read 1, which gives 0111 1111.
    EXPECT_EQ(m_master.readByte(false), 0x7F) << "the bit sent under the hold stays low, the next ones are the device's";
    m_master.stop();
    // One fetch follows the address and one the master's acknowledge. The NACK at the end prevents
    // a third.
    EXPECT_EQ(chip.calls, (std::vector<std::string>{"read", "read", "stop"}));
}

TEST_F(BusDecoderTest, ReadWithMasterAckAndNack)
{
    FakeChip& chip = InstallFake();
    // The third byte is never fetched: the calls below show two reads, so the 0xFF read last comes
    // from the free line and not from this list.
    chip.toRead = {0xA5, 0x3C, 0xFF};
    m_master.start();
    m_master.writeByte(kAddress | 1);
    // State 4 is the sending state, entered after an address byte that asks for a read.
    EXPECT_EQ(m_dlg->m_nBusState, 4);
    EXPECT_EQ(m_dlg->m_nBitCount, 1) << "bit 7 is out right after the acknowledge";
    EXPECT_TRUE(m_master.readSda());
    EXPECT_EQ(m_master.readByte(true), 0xA5);
    EXPECT_EQ(m_master.readByte(false), 0x3C);
    EXPECT_EQ(State(), "No Ack");
    EXPECT_EQ(Status(IDC_DEV_ADDR_STATUS), "addr  : No Ack found");
    EXPECT_EQ(m_master.readByte(false), 0xFF) << "after a NACK the device leaves SDA free";
    m_master.stop();

    EXPECT_EQ(chip.calls, (std::vector<std::string>{"read", "read", "stop"}));
    const std::vector<std::string> texts = Texts(*m_dlg);
    EXPECT_TRUE(Contains(texts, "(dev)<- bit:8 Read  Ack. Set"));
    // Sent bits are counted from 0 at the highest, unlike received ones: 0xA5 is 1010 0101, so bit
    // 0 is a 1 and bit 1 a 0.
    EXPECT_TRUE(Contains(texts, "(val) -> bit:0  value:1"));
    EXPECT_TRUE(Contains(texts, "(val) -> bit:1  value:0"));
    // SDA is freed for the master's answer after each of the two bytes sent; the first answer is
    // an ACK, the second a NACK.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "-> get ack free"), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "<- ACK found"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "<- No ACK found"), 1);
    EXPECT_EQ(State(), "idle");
}

// In a read the device holds SDA low for a 0 bit: the master can make no
// START then, and only STOP ends the read.
TEST_F(BusDecoderTest, RepeatedStartIsRecognisedInAWriteAndNotWhileTheDeviceSendsA0)
{
    FakeChip& chip = InstallFake();
    // Keeps the decoder in the command state after the command byte, so the repeated START is met
    // in state 3.
    chip.commandEndsPhase = false;
    chip.toRead = {0x81, 0x42};
    m_master.start();
    m_master.writeByte(kAddress);
    m_master.writeByte(0x07);
    EXPECT_EQ(m_dlg->m_nBusState, 3);
    m_master.repeatedStart();
    EXPECT_EQ(Texts(*m_dlg).back(), "I2C Repeated start");
    // State 1 takes an address byte next, as after a first START.
    EXPECT_EQ(m_dlg->m_nBusState, 1);
    EXPECT_EQ(State(), "idle");
    EXPECT_EQ(Status(IDC_DEV_CMD_STATUS), "Cmd : -");

    m_master.writeByte(kAddress | 1);
    EXPECT_EQ(m_master.readByte(true), 0x81);
    // The acknowledge has made the device fetch 0x42, whose bit 7 is 0. It holds SDA low, so the
    // master has no high level from which SDA could fall.
    m_master.repeatedStart();
    EXPECT_EQ(m_dlg->m_nBusState, 4) << "only STOP ends a read";
    const std::vector<std::string> texts = Texts(*m_dlg);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "I2C Repeated start"), 1);
    m_master.stop();
    EXPECT_EQ(chip.calls, (std::vector<std::string>{"command", "read", "read", "stop"}));
}

// START and STOP as a real bus has them: SDA falling or rising while SCL is
// high, in whatever state the transfer is, with driver code that does so.
struct ConditionCase {
    const char* what;
    std::vector<uint8_t> toRead;
    // The master's part; gives what it saw (acknowledges as 1/0, bytes read).
    std::function<std::vector<int>(I2cMaster&, CDeviceDlg&)> run;
    // Acknowledges and bytes read in the order of the master's calls: {1, 0x12, 1, 1} is an
    // acknowledged address, a byte read and two more acknowledges.
    std::vector<int> seen;
    // What the fake model must have recorded by the end of the case.
    std::vector<std::string> calls;
    int stops;             // "I2C stop" entries
    int repeatedStarts;    // "I2C Repeated start" entries
};

// The stop routine of a ported driver: SDA falls and rises again within
// one SCL-high phase.
void DriverStop(I2cMaster& m)
{
    // With SCL high the fall of SDA is a START and its rise a STOP. Both come before SCL falls
    // again, so the pair must count as one STOP and no repeated START. Both lines are left high.
    m.setScl(true);
    m.wait(2);
    m.setSda(false);
    m.wait(2);
    m.setSda(true);
    m.wait(5);
}

const ConditionCase kConditionCases[] = {
    {"a read ended by the driver's stop routine, then a write", {0x12},
     [](I2cMaster& m, CDeviceDlg&) {
         // The read ends in a NACK, so SDA is free and the stop routine can move it. 0xAA is the
         // first byte after a write address and so reaches the model as a command.
         m.start();
         std::vector<int> seen{m.writeByte(kAddress | 1), m.readByte(false)};
         DriverStop(m);
         m.start();
         seen.push_back(m.writeByte(kAddress));
         seen.push_back(m.writeByte(0xAA));
         DriverStop(m);
         return seen;
     },
     {1, 0x12, 1, 1}, {"read", "stop", "command", "stop"}, 2, 0},
    {"START and STOP with nothing between, then a write", {},
     [](I2cMaster& m, CDeviceDlg&) {
         // The STOP right after START is logged but not passed to the model, as no byte was
         // transferred. The two "I2C stop" entries are this one and the one that ends the write.
         m.start();
         m.stop();
         DriverStop(m);  // from idle: nothing to end
         const std::vector<bool> acks = m.write(kAddress, {0x01});
         return std::vector<int>(acks.begin(), acks.end());
     },
     {1, 1}, {"command", "stop"}, 2, 0},
    {"repeated START after an unacknowledged byte", {0x34},
     [](I2cMaster& m, CDeviceDlg&) {
         m.start();
         // The braces make a vector with this one result in it; parentheses would take the number
         // as a size.
         std::vector<int> seen{m.writeByte(0x40)};  // a foreign address
         m.repeatedStart();
         seen.push_back(m.writeByte(kAddress | 1));
         seen.push_back(m.readByte(false));
         m.stop();
         return seen;
     },
     {0, 1, 0x34}, {"read", "stop"}, 1, 1},
    {"acknowledge polling with repeated STARTs and no STOP", {},
     [](I2cMaster& m, CDeviceDlg& w) {
         // A busy chip compares no address, so the first two tries go unacknowledged and the
         // third, made after the flag is cleared, succeeds.
         w.m_bBusy = 1;
         m.start();
         std::vector<int> seen{m.writeByte(kAddress)};
         m.repeatedStart();
         seen.push_back(m.writeByte(kAddress));
         w.m_bBusy = 0;  // the write cycle ends
         m.repeatedStart();
         seen.push_back(m.writeByte(kAddress));
         seen.push_back(m.writeByte(0x05));
         m.stop();
         return seen;
     },
     {0, 0, 1, 1}, {"command", "stop"}, 1, 2},
    {"repeated START after the master's NACK", {0x81},
     [](I2cMaster& m, CDeviceDlg&) {
         m.start();
         std::vector<int> seen{m.writeByte(kAddress | 1), m.readByte(false)};
         // After the NACK the device has let SDA go, so the master can make a START. The read ends
         // without a call to OnStop(); the only "stop" is that of the write.
         m.repeatedStart();
         seen.push_back(m.writeByte(kAddress));
         seen.push_back(m.writeByte(0x07));
         m.stop();
         return seen;
     },
     {1, 0x81, 1, 1}, {"read", "command", "stop"}, 1, 1},
    {"repeated START while the device sends a 1", {0xFF, 0x80},
     [](I2cMaster& m, CDeviceDlg&) {
         m.start();
         std::vector<int> seen{m.writeByte(kAddress | 1), m.readByte(true)};
         // The opposite of a first bit of 0: the 1 leaves SDA high, the master can pull it low,
         // and the decoder must leave the sending state for a new address.
         m.repeatedStart();  // bit 7 of 0x80 is on SDA
         seen.push_back(m.writeByte(kAddress));
         seen.push_back(m.writeByte(0x07));
         m.stop();
         return seen;
     },
     {1, 0xFF, 1, 1}, {"read", "read", "command", "stop"}, 1, 1},
    {"SDA dips low and back while SCL is high in a data byte", {},
     [](I2cMaster& m, CDeviceDlg&) {
         m.start();
         std::vector<int> seen{m.writeByte(kAddress), m.writeByte(0x01)};
         m.wait(4);
         // SDA is high before SCL rises, so the clock begins like an ordinary 1 bit and turns into
         // a START and a STOP only by the two writes below.
         m.setSda(true);
         m.wait(1);
         m.setScl(true);
         m.wait(2);
         m.setSda(false);  // START
         m.setSda(true);   // STOP: the bus is idle
         m.wait(5);
         // A complete new transfer shows that the dip left the decoder idle. It also accounts for
         // the second "command" and "stop".
         const std::vector<bool> acks = m.write(kAddress, {0x02});
         seen.insert(seen.end(), acks.begin(), acks.end());
         return seen;
     },
     {1, 1, 1, 1}, {"command", "stop", "command", "stop"}, 2, 0},
};

// Runs the table on one host, each case with a window of its own, so that logs, counts and calls
// start empty.
TEST_F(BusDecoderTest, StartAndStopInEveryState)
{
    for (const ConditionCase& c : kConditionCases) {
        SCOPED_TRACE(c.what);
        m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", kAddress));
        // One device on the bus per case: the earlier ones answer no more.
        for (auto& device : m_list->m_devices)
            device.pDlg->m_nDevAddr = 0x02;
        CDeviceDlg& w = *m_list->m_devices.back().pDlg;
        w.m_nDevAddr = kAddress;
        auto* chip = new FakeChip(w);
        delete w.m_pDevice;
        w.m_pDevice = chip;
        chip->toRead = c.toRead;
        // Brings the lines to rest before the case, whatever the one before it left.
        m_master.idle();

        EXPECT_EQ(c.run(m_master, w), c.seen);
        EXPECT_EQ(chip->calls, c.calls);
        const std::vector<std::string> texts = Texts(w);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "I2C stop"), c.stops);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "I2C Repeated start"), c.repeatedStarts);
        EXPECT_EQ(w.m_nBusState, 0);
        // A device still holding SDA here would spoil the next case, which shares the bus.
        EXPECT_TRUE(m_master.readSda()) << "the device has let SDA go";
    }
}

TEST_F(BusDecoderTest, FirstSampleAfterCreationOrClearIsAnSclFallWhenSclIsLow)
{
    // SCL falls before the window exists, so the new decoder has not seen the edge.
    m_master.setScl(false);
    m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", kAddress));
    CDeviceDlg* dlg = m_list->m_devices.back().pDlg;
    m_master.wait(3);
    // The first sample has no predecessor to compare with. A low SCL is then taken as a fall, and
    // the entry goes to SCL although SDA is the line that moved.
    m_master.setSda(false);  // SCL did not change
    std::vector<LogEntry> entries = Entries(*dlg);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].ChannelText(), "SCL");
    EXPECT_EQ(entries[0].icon, 1);
    EXPECT_EQ(entries[0].Text(), "I2C start");

    dlg->OnClearAll();
    // Set by hand, because the sample above was decoded as a START and the second half is to begin
    // from idle too.
    dlg->m_nBusState = 0;
    m_master.wait(3);
    m_master.setSda(true);
    entries = Entries(*dlg);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].ChannelText(), "SCL") << "the rule holds again after a clear";
    EXPECT_EQ(entries[0].TimeText(), "0.0000000") << "SCL did not change: its time is 0";
}

TEST_F(BusDecoderTest, FirstSampleWithBothLinesHighHasNoEdge)
{
    // Both lines go low first, so that raising them together is a change that the new window gets
    // as its first sample.
    m_master.setBoth(false, false);
    m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", kAddress));
    CDeviceDlg* dlg = m_list->m_devices.back().pDlg;
    m_master.setBoth(true, true);
    const std::vector<LogEntry> entries = Entries(*dlg);
    // Two lines changing at once make one sample and one entry. With both lines high and no
    // earlier sample there is no fall to report, so the entry stays blank.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].icon, 0);
    EXPECT_EQ(entries[0].ChannelText(), "");
    EXPECT_EQ(entries[0].Text(), "");
    EXPECT_EQ(entries[0].TimeText(), "");
    EXPECT_EQ(entries[0].DifferenceText(), "");
}

TEST_F(BusDecoderTest, RingHoldsTheNewestBufferSizeEntries)
{
    std::vector<std::string> times;
    for (int edge = 1; edge <= 5001; ++edge) {
        m_master.wait(1);
        // Odd edges fall and even ones rise. SDA starts high, so every one of the 5001 writes is a
        // change and gives an entry.
        m_master.setSda(edge % 2 == 0);
        // The newest entry is one slot before the head, counted round the ring: head 1 gives slot
        // 0, and head 0 gives slot 4999.
        times.push_back(m_dlg->m_log[static_cast<size_t>((m_dlg->m_nLogHead + 4999) % 5000)].TimeText());
    }
    EXPECT_EQ(m_dlg->m_log.size(), 5000u);
    EXPECT_EQ(m_dlg->m_nLogHead, 1);
    // Entry 5001 has replaced the first one in slot 0. Slot 1 still holds the second edge and is
    // now the oldest.
    EXPECT_EQ(m_dlg->m_log[0].TimeText(), times[5000]);
    EXPECT_EQ(m_dlg->m_log[1].TimeText(), times[1]);
    EXPECT_EQ(m_dlg->m_log[4999].TimeText(), times[4999]);
}

TEST_F(BusDecoderTest, LoweringTheBufferSizeBelowTheHeadWrapsAtTheNextEntry)
{
    for (int edge = 0; edge < 10; ++edge)
        m_master.setSda(edge % 2 == 0 ? false : true);
    // Ten entries were added one after the other, so the head stands well past the new size of 4.
    ASSERT_EQ(m_dlg->m_nLogHead, 10);
    m_dlg->m_nBufferSize = 4;
    m_master.setSda(false);
    // The next entry takes the head from 10 to 0 and not to 11; the one after it moves it to 1 as
    // usual.
    EXPECT_EQ(m_dlg->m_nLogHead, 0);
    m_master.setSda(true);
    EXPECT_EQ(m_dlg->m_nLogHead, 1);
}

TEST_F(BusDecoderTest, SampleQueueKeepsOnlyThePreviousSample)
{
    FakeChip& chip = InstallFake();
    chip.toRead = {0x5A};
    for (int i = 0; i < 50; ++i) {
        m_master.write(kAddress, {0x01, uint8_t(i)});
        m_master.read(kAddress, 1);
        // The one sample kept is the last decoded, against which the next is compared to find its
        // edges. A longer queue would mean that decoded samples pile up.
        ASSERT_LE(m_dlg->m_samples.size(), 1u);
    }
    // The next sample to decode is the one behind the kept sample, at index 1.
    EXPECT_EQ(m_dlg->m_nNextSample, 1);
    // One STOP for each of the 50 writes and one for each of the 50 reads.
    EXPECT_EQ(std::count(chip.calls.begin(), chip.calls.end(), "stop"), 100);
}

struct BlockCase {
    int memSize;
    uint8_t addressByte;
    bool matches;
    int blockBits;
};

TEST_F(BusDecoderTest, AddressCompareWithMemoryBlockBits)
{
    // A memory is addressed in blocks of 256 bytes, with the block number in the address byte
    // above the read bit. 1024 bytes are 4 blocks: 0xA6 differs from 0xA0 by 0x06, which is block
    // 3 and gives 0x300, while 0xA8 lies outside. With 256 bytes there is one block, so 0xA2 is
    // foreign.
    const BlockCase cases[] = {
        {1024, 0xA0, true, 0x000}, {1024, 0xA2, true, 0x100}, {1024, 0xA4, true, 0x200},
        {1024, 0xA6, true, 0x300}, {1024, 0xA7, true, 0x300}, {1024, 0xA8, false, 0x000},
        {512, 0xA2, true, 0x100},  {512, 0xA4, false, 0x000}, {2048, 0xAE, true, 0x700},
        {256, 0xA2, false, 0x000},
    };
    m_dlg->m_nDevAddr = 0xA0;
    m_dlg->m_bHasMemory = 1;
    for (const BlockCase& c : cases) {
        m_dlg->m_nMemSize = c.memSize;
        m_dlg->m_byData = c.addressByte;
        m_dlg->m_bAddrMatched = 0;
        m_dlg->m_bAckRequest = 0;
        // No result can be -1, so the 0x000 expected after a mismatch must have been written by
        // CheckAddress().
        m_dlg->m_nBlockBits = -1;
        const std::string result = m_dlg->CheckAddress();
        SCOPED_TRACE(Format("size %d byte 0x%02x", c.memSize, c.addressByte));
        EXPECT_EQ(m_dlg->m_bAddrMatched, c.matches ? 1 : 0);
        EXPECT_EQ(m_dlg->m_nBlockBits, c.blockBits);
        EXPECT_EQ(result, c.matches ? "-> Acknowlege SET" : Format("wrong addr:0x%02x", c.addressByte));
        if (c.matches) {
            // The direction is taken from the lowest bit: 0xA7 selects the same block as 0xA6, but
            // for a read.
            EXPECT_EQ(m_dlg->m_bRead, c.addressByte & 1);
        }
    }
    m_dlg->m_bHasMemory = 0;
    // A value that no block gives, so it shows whether CheckAddress() touched the field.
    m_dlg->m_nBlockBits = 7;
    m_dlg->m_byData = 0xA2;
    EXPECT_EQ(m_dlg->CheckAddress(), "wrong addr:0xa2");
    EXPECT_EQ(m_dlg->m_nBlockBits, 7) << "without memory the block bits stay";
}

TEST_F(BusDecoderTest, SdaLineThatIsNoSfrLineMatchesWithoutAcknowledge)
{
    // With no SFR behind SDA the device has no port line to pull, so the address is matched and
    // shown but no acknowledge is requested.
    m_dlg->m_info.SDA_Info.SFR = 0;
    m_dlg->m_byData = kAddress | 1;
    EXPECT_EQ(m_dlg->CheckAddress(), "addr  : 0x91 found");
    EXPECT_EQ(m_dlg->m_bAckRequest, 0);
    EXPECT_EQ(m_dlg->m_bAddrMatched, 1);
    EXPECT_EQ(Status(IDC_DEV_ADDR_STATUS), "addr  : 0x90(read)");
    EXPECT_EQ(State(), "read");
}

TEST_F(BusDecoderTest, BusyChipComparesNoAddress)
{
    FakeChip& chip = InstallFake();
    m_dlg->m_bBusy = 1;
    const std::vector<bool> acks = m_master.write(kAddress, {0x01});
    EXPECT_EQ(acks, (std::vector<bool>{false, false}));
    // The byte is logged with its direction only, without a match or a "wrong addr" text.
    EXPECT_TRUE(Contains(Texts(*m_dlg), "(dev)<- Write"));
    EXPECT_TRUE(chip.calls.empty());
}

// Samples queued while no pass ran are decoded in one pass. A bit the device
// drives while decoding one of them changes the stored level of that sample,
// not of the newest: a STOP queued behind keeps its SDA rise.
TEST_F(BusDecoderTest, OnePassOverSeveralSamplesKeepsAQueuedStop)
{
    FakeChip& chip = InstallFake();
    chip.toRead = {0x00};
    m_master.start();
    ASSERT_TRUE(m_master.writeByte(kAddress | 1));
    ASSERT_EQ(m_dlg->m_nBitCount, 1) << "the device sends the first bit of 0x00";

    const uint8_t scl = m_dlg->m_info.SCL_Info.MASK;
    const uint8_t sda = m_dlg->m_info.SDA_Info.MASK;
    const uint64_t t = HostStates();
    // A time of 0 marks the line that did not change. The SDA level is 0 in this and the next two
    // samples because the device is sending a 0.
    m_dlg->m_samples.push_back({scl, t + 1, 0, 0});    // SCL rise
    m_dlg->m_samples.push_back({0, t + 2, 0, 0});      // SCL fall: the device drives its next 0
    m_dlg->m_samples.push_back({scl, t + 3, 0, 0});    // SCL rise
    // If the 0 driven for the fall above were stored in this newest sample, its SDA level would
    // drop to low and the STOP would be lost.
    m_dlg->m_samples.push_back({scl, 0, sda, t + 4});  // SDA rise while SCL is high: STOP
    // Decodes all four samples in one pass, which is where the driven level could reach the wrong
    // one.
    m_dlg->ProcessSamples();

    EXPECT_EQ(Texts(*m_dlg).back(), "I2C stop");
    EXPECT_EQ(m_dlg->m_nBusState, 0);
    EXPECT_EQ(chip.calls, (std::vector<std::string>{"read", "stop"}));
    EXPECT_EQ(State(), "idle");
}

// Line levels for a run of samples, one line changing per step.
std::vector<LineSample> SamplesOf(const std::vector<std::pair<bool, bool>>& levels, uint8_t sclMask, uint8_t sdaMask,
                                  uint64_t t)
{
    std::vector<LineSample> samples;
    // Starts from the idle bus, so a first step of {true, false} is an SDA fall.
    std::pair<bool, bool> was{true, true};
    for (const auto& [scl, sda] : levels) {
        // Time moves on by 7 states at each step, also when a step repeats the levels before it;
        // such a sample has 0 for both times.
        t += 7;
        samples.push_back({uint8_t(scl ? sclMask : 0), scl != was.first ? t : 0, uint8_t(sda ? sdaMask : 0),
                           sda != was.second ? t : 0});
        was = {scl, sda};
    }
    return samples;
}

// The levels of START, the bytes' bits (with the ninth clock), and STOP.
std::vector<std::pair<bool, bool>> Transfer(const std::vector<std::vector<int>>& bytes)
{
    // START: SDA falls while SCL is high, then SCL falls so that the first bit can be set up.
    std::vector<std::pair<bool, bool>> levels = {{true, false}, {false, false}};
    for (const std::vector<int>& bits : bytes)
        for (int bit : bits)
            levels.insert(levels.end(), {{false, bit != 0}, {true, bit != 0}, {false, bit != 0}});
    // STOP: SDA goes low while SCL is low, SCL rises, and then SDA rises.
    levels.insert(levels.end(), {{false, false}, {true, false}, {true, true}});
    return levels;
}

// A sample decoded at once when nothing else is queued leaves what queueing
// it and running a pass leaves: the log, the bus state and the kept sample,
// with the levels the device drove (acknowledges, read bits) in it.
TEST_F(BusDecoderTest, ASampleDecodedAtOnceLeavesWhatAPassLeaves)
{
    m_list->AddDevice(ModuleHost::Device("TMP_DEVICE", kAddress));
    CDeviceDlg* queued = m_list->m_devices.back().pDlg;
    FakeChip& chip = InstallFake();
    auto* queuedChip = new FakeChip(*queued);
    delete queued->m_pDevice;
    queued->m_pDevice = queuedChip;
    // Both models must send the same byte, or the logs would differ for a reason other than the
    // way of decoding.
    chip.toRead = queuedChip->toRead = {0x5A};

    const uint8_t scl = m_dlg->m_info.SCL_Info.MASK;
    const uint8_t sda = m_dlg->m_info.SDA_Info.MASK;
    // 0x90 and a ninth 1, with which the master leaves SDA free for the acknowledge.
    const std::vector<int> write = {1, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<int> read = {1, 0, 0, 1, 0, 0, 0, 1, 1};
    // All ones: the master leaves SDA free while the device sends its byte, and the ninth 1 is a
    // NACK.
    const std::vector<int> data = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::vector<std::vector<std::vector<int>>> transfers = {{write, {0, 0, 0, 1, 0, 0, 1, 0, 1}}, {read, data}};
    for (const auto& transfer : transfers) {
        for (const LineSample& sample : SamplesOf(Transfer(transfer), scl, sda, HostStates())) {
            // One window decodes the sample directly, the other through its queue. Comparing after
            // every sample shows the first step at which they part.
            m_dlg->ProcessSample(sample);
            queued->m_samples.push_back(sample);
            queued->ProcessSamples();
            // No host time passes in this loop, so the bus timer's part, pulling SDA low for a
            // requested acknowledge, is done by hand for both windows.
            for (CDeviceDlg* w : {m_dlg, queued})
                if (w->m_bAckRequest == 1)
                    w->DriveAck();
            ASSERT_EQ(m_dlg->m_samples.size(), queued->m_samples.size());
            const LineSample& a = m_dlg->m_samples.back();
            const LineSample& b = queued->m_samples.back();
            // The kept sample holds the levels after the device's own drive. If one way of
            // decoding missed that, the next edge would be judged from a wrong level.
            EXPECT_EQ(std::tie(a.sclLevel, a.sclTime, a.sdaLevel, a.sdaTime),
                      std::tie(b.sclLevel, b.sclTime, b.sdaLevel, b.sdaTime));
            EXPECT_EQ(std::tie(m_dlg->m_nBusState, m_dlg->m_nBitCount, m_dlg->m_byData, m_dlg->m_bAckActive),
                      std::tie(queued->m_nBusState, queued->m_nBitCount, queued->m_byData, queued->m_bAckActive));
        }
    }
    const std::vector<LogEntry> once = Entries(*m_dlg);
    const std::vector<LogEntry> passes = Entries(*queued);
    ASSERT_EQ(once.size(), passes.size());
    for (size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(once[i].Text(), passes[i].Text()) << i;
        EXPECT_EQ(once[i].TimeText() + once[i].DifferenceText(), passes[i].TimeText() + passes[i].DifferenceText()) << i;
        EXPECT_EQ(once[i].icon, passes[i].icon) << i;
        EXPECT_EQ(once[i].ChannelText(), passes[i].ChannelText()) << i;
    }
    EXPECT_EQ(chip.calls, queuedChip->calls);
    // Guards against two windows that agree because neither sent anything: 0x5A is 0101 1010, so
    // bit 1, counted from 0, is a 1.
    EXPECT_TRUE(Contains(Texts(*m_dlg), "(val) -> bit:1  value:1")) << "the device sent the byte read";
}

TEST_F(BusDecoderTest, PlaceholderChipEndToEnd)
{
    // No fake is installed here: this test runs the model that the module itself gave the device.
    EXPECT_EQ(Status(IDC_DEV_DESCRIPTION), "Temperature Sensor");
    const std::vector<bool> acks = m_master.write(kAddress, {0x12});
    EXPECT_EQ(acks, (std::vector<bool>{true, false})) << "address acknowledged, command byte not";
    // The model's answer stays in the command status line until STOP pads it back to idle.
    m_master.start();
    m_master.writeByte(kAddress);
    m_master.writeByte(0x34);
    // The text returned for the command byte is shown although the byte was not acknowledged.
    EXPECT_EQ(Status(IDC_DEV_CMD_STATUS), "a");
    m_master.stop();
    EXPECT_EQ(m_master.read(kAddress, 3), (std::vector<uint8_t>{0x00, 0x00, 0x00}));
    EXPECT_EQ(State(), "idle");
}

}  // namespace
