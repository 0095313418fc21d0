// Line sampling, the line watches and the bus timer.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "bus/DeviceDlg.h"
#include "bus/DeviceDlgIds.h"
#include "bus/DeviceListDlg.h"
#include "bus/LineSampling.h"
#include "chips/ChipModel.h"
#include "chips/I2cDevice.h"
#include "host/HostLink.h"
#include "support/I2cMaster.h"
#include "support/ModuleHost.h"

namespace {

using test::I2cMaster;
using test::ModuleHost;

// The address byte as sent on the bus, with the read/write bit in bit 0 clear for a write. The
// same number appears as a key in the SFR watch map, but there it is the address of port 1.
constexpr uint8_t kAddress = 0x90;

// The watches the module sets, counted by address, forwarded to the host.
std::map<uint32_t, int> g_sfrWatches;
// Counted under the first address of the range only; the end of the range is not recorded.
std::map<uint32_t, int> g_memoryWatches;
// The host's own functions, saved in SetUp so that the counting versions can pass calls on and
// TearDown can put them back.
AgsiSetWatchOnSFR_t g_hostSetWatchOnSfr = nullptr;
AgsiSetWatchOnMemory_t g_hostSetWatchOnMemory = nullptr;

// The count goes up before the host is asked, so it shows how often the module requested a watch,
// whatever the host answers.
AgsiBool CountSfrWatch(uint32_t sfr, AgsiCallback callback, uint32_t access)
{
    ++g_sfrWatches[sfr];
    return g_hostSetWatchOnSfr(sfr, callback, access);
}

AgsiBool CountMemoryWatch(uint32_t first, uint32_t last, AgsiCallback callback, uint32_t access)
{
    ++g_memoryWatches[first];
    return g_hostSetWatchOnMemory(first, last, callback, access);
}

// The host function table is patched before the list is opened and before a device is added, so
// watches set from then on are counted. The maps are global and keep their contents between tests,
// hence the clearing. TearDown runs before the members are destroyed, so the module ends with the
// host's own functions in place.
class LineSamplingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.initialised());
        g_sfrWatches.clear();
        g_memoryWatches.clear();
        g_hostSetWatchOnSfr = g_hostFuncs.AgsiSetWatchOnSFR;
        g_hostSetWatchOnMemory = g_hostFuncs.AgsiSetWatchOnMemory;
        g_hostFuncs.AgsiSetWatchOnSFR = CountSfrWatch;
        g_hostFuncs.AgsiSetWatchOnMemory = CountMemoryWatch;
        m_list = m_module.toggleList();
        ASSERT_NE(m_list, nullptr);
    }
    void TearDown() override
    {
        g_hostFuncs.AgsiSetWatchOnSFR = g_hostSetWatchOnSfr;
        g_hostFuncs.AgsiSetWatchOnMemory = g_hostSetWatchOnMemory;
    }

    // The new record is the last in the list, so its window is read from there. A test that needs
    // several devices keeps the pointers it gets back.
    CDeviceDlg* Add(DeviceInfo d)
    {
        m_list->AddDevice(std::move(d));
        return m_list->m_devices.back().pDlg;
    }

    ModuleHost m_module;
    CDeviceListDlg* m_list = nullptr;
    // Built from m_module, so it must stay declared after it. SCL is port 1 bit 6 (mask 0x40) and
    // SDA is port 1 bit 7.
    I2cMaster m_master{m_module.host(), {1, 6}, {1, 7}};
};

TEST_F(LineSamplingTest, TwoDevicesOnTheSameLinesShareWatchAndTimerTick)
{
    CDeviceDlg* first = Add(ModuleHost::Device("TMP_DEVICE", kAddress));
    CDeviceDlg* second = Add(ModuleHost::Device("TMP_DEVICE", kAddress));
    // Both devices have both lines on port 1, yet the SFR is watched once: the map holds a single
    // key with the count 1. A second watch would run the sampling twice for each write.
    EXPECT_EQ(g_sfrWatches, (std::map<uint32_t, int>{{0x90, 1}}));

    m_master.start();
    for (int bit = 7; bit >= 0; --bit)
        m_master.writeBit((kAddress >> bit) & 1);
    // After the eight address bits the master lets go of SDA. Both windows have asked for an
    // acknowledge by now, but none is driven yet; the list's pending flag is what makes the next
    // timer tick act.
    m_master.setSda(true);
    EXPECT_EQ(first->m_bAckRequest, 1);
    EXPECT_EQ(second->m_bAckRequest, 1);
    EXPECT_EQ(m_list->m_bAckPending, 1);
    // One tick serves every requesting window: each request turns into an active acknowledge, and
    // the single pending flag is cleared for the whole list.
    m_master.wait(1);
    EXPECT_EQ(first->m_bAckActive, 1);
    EXPECT_EQ(second->m_bAckActive, 1);
    EXPECT_EQ(m_list->m_bAckPending, 0);
    EXPECT_EQ(first->m_nLogHead, second->m_nLogHead) << "each decodes its own sample of every pass";
}

// Both devices drive the acknowledge; the master's late release is seen by
// the first, which pulls SDA low again before the second samples it. Both end
// the acknowledge at the ninth fall and take the command byte.
TEST_F(LineSamplingTest, TwoDevicesOnOneLineOverruleALateReleaseOnce)
{
    CDeviceDlg* first = Add(ModuleHost::Device("TMP_DEVICE", kAddress));
    CDeviceDlg* second = Add(ModuleHost::Device("TMP_DEVICE", kAddress));
    m_master.timing().ackRelease = 2;  // after the timer tick
    m_master.start();
    EXPECT_TRUE(m_master.writeByte(kAddress));
    EXPECT_EQ(first->m_bAckForced, 1);
    EXPECT_EQ(second->m_bAckForced, 0) << "the line was low again when the second sampled it";
    EXPECT_TRUE(m_master.readSda()) << "the first releases the line it forced";
    for (CDeviceDlg* dlg : {first, second}) {
        EXPECT_EQ(dlg->m_bAckActive, 0);
        EXPECT_EQ(dlg->m_nBusState, 3);
        EXPECT_EQ(dlg->m_nBitCount, 0);
    }
    m_master.writeByte(0x00);
    for (CDeviceDlg* dlg : {first, second})
        EXPECT_EQ(dlg->getDlgItemText(IDC_DEV_CMD_STATUS), "a") << "the command byte reached both models";
    m_master.stop();
    EXPECT_EQ(first->m_nBusState, 0);
    EXPECT_EQ(second->m_nBusState, 0);
}

// Port 1 bit 0 is neither SCL nor SDA, but the watch covers the whole port, so the write still
// starts a sampling pass. The pass logs nothing, yet it settles m_bAckPending from the windows'
// requests: the 1 set by hand falls to 0 when no window asks, and stays 1 once the address byte
// has raised a request.
TEST_F(LineSamplingTest, WriteThatChangesNeitherLineQueuesNothing)
{
    CDeviceDlg* dlg = Add(ModuleHost::Device("TMP_DEVICE", kAddress));
    m_master.start();
    const int head = dlg->m_nLogHead;
    m_list->m_bAckPending = 1;  // no window requests an acknowledge
    m_module.host().writePortBit(1, 0, false);
    EXPECT_EQ(dlg->m_nLogHead, head);
    EXPECT_EQ(m_list->m_bAckPending, 0);

    for (int bit = 7; bit >= 0; --bit)
        m_master.writeBit((kAddress >> bit) & 1);
    ASSERT_EQ(dlg->m_bAckRequest, 1);
    const int headAfterByte = dlg->m_nLogHead;
    m_module.host().writePortBit(1, 0, true);
    EXPECT_EQ(m_list->m_bAckPending, 1) << "a window still requests the acknowledge";
    EXPECT_EQ(dlg->m_nLogHead, headAfterByte);
}

TEST_F(LineSamplingTest, OneWriteOfBothLinesGivesOneSclSample)
{
    CDeviceDlg* dlg = Add(ModuleHost::Device("TMP_DEVICE", kAddress));
    // Moves the clock to 7, so the times in the sample can be told from a default of 0.
    m_master.wait(7);
    const int head = dlg->m_nLogHead;
    m_master.setBoth(false, false);
    // Two lines changed but one entry is made, and it is filed under SCL. The head is the index of
    // the next free entry, so the new one is found at the old head.
    EXPECT_EQ(dlg->m_nLogHead, head + 1);
    ASSERT_FALSE(dlg->m_samples.empty());
    const LineSample& sample = dlg->m_samples.back();
    EXPECT_EQ(sample.sclTime, 7u);
    EXPECT_EQ(sample.sdaTime, 7u);
    EXPECT_EQ(sample.sclLevel, 0);
    EXPECT_EQ(sample.sdaLevel, 0);
    const LogEntry& e = dlg->m_log[static_cast<size_t>(head)];
    EXPECT_EQ(e.ChannelText(), "SCL");
    EXPECT_EQ(e.Text(), "I2C start") << "the SCL fall sees SDA low";
    // The pass stores the masked port value in the list's record, 0x40 for a high SCL and 0 for a
    // low one. The next pass compares against it to find changes.
    EXPECT_EQ(m_list->m_devices[0].SCL_Info.value, 0);
    EXPECT_EQ(m_list->m_devices[0].SDA_Info.value, 0);
}

// The hold register with suffix 0 belongs to the first device. While it is 0, a pass that finds
// SDA high writes the port bit back to 0 and stops there: no entry, no update of the record, no
// turn for the second device.
TEST_F(LineSamplingTest, HeldSdaIsWrittenBackAndEndsThePass)
{
    CDeviceDlg* first = Add(ModuleHost::Device("TMP_DEVICE", kAddress));
    CDeviceDlg* second = Add(ModuleHost::Device("TMP_DEVICE", kAddress));
    m_master.setSda(false);
    const int firstHead = first->m_nLogHead;
    const int secondHead = second->m_nLogHead;
    ASSERT_TRUE(m_module.host().setVtreg("I2C_SDA_0", 0));

    m_master.setSda(true);
    EXPECT_FALSE(m_master.readSda()) << "the held line is written back to 0";
    EXPECT_EQ(first->m_nLogHead, firstHead);
    EXPECT_EQ(second->m_nLogHead, secondHead) << "later devices are not sampled in that pass";

    // An SCL change seen in a held pass is seen again in the next one.
    m_master.setBoth(false, true);
    EXPECT_FALSE(m_master.readSda());
    EXPECT_EQ(m_list->m_devices[0].SCL_Info.value, 0x40) << "nothing of the entry is written back";
    EXPECT_EQ(first->m_nLogHead, firstHead);

    // Setting the register does not sample by itself; the write after it does. That pass finds SCL
    // at 0 against the stored 0x40 and SDA high against the stored 0, and joins both in one entry
    // under SCL, although this write changed only SDA.
    ASSERT_TRUE(m_module.host().setVtreg("I2C_SDA_0", 0xFF));
    m_master.setSda(true);
    EXPECT_TRUE(m_master.readSda());
    EXPECT_EQ(first->m_nLogHead, firstHead + 1);
    EXPECT_EQ(first->m_log[static_cast<size_t>(firstHead)].ChannelText(), "SCL");
    EXPECT_EQ(second->m_nLogHead, secondHead + 1);
}

// The hold register outlives its device: a device of the same instance number
// in a reopened list is held by it at once, and released by its next write.
TEST_F(LineSamplingTest, HoldRegisterOfAnEarlierDeviceHoldsTheNewOne)
{
    Add(ModuleHost::Device("TMP_DEVICE", kAddress));
    m_master.setSda(false);
    ASSERT_TRUE(m_module.host().setVtreg("I2C_SDA_0", 0));
    // The first toggle closes the list and the second opens it again, so m_list has to be fetched
    // anew. The register is left at 0 on purpose, as nothing in closing or reopening resets it.
    m_module.toggleList();
    m_list = m_module.toggleList();
    ASSERT_NE(m_list, nullptr);
    CDeviceDlg* dlg = Add(ModuleHost::Device("TMP_DEVICE", kAddress));
    const int head = dlg->m_nLogHead;

    m_master.setSda(true);
    EXPECT_FALSE(m_master.readSda()) << "held by the register the first device left at 0";
    EXPECT_EQ(dlg->m_nLogHead, head);

    ASSERT_TRUE(m_module.host().setVtreg("I2C_SDA_0", 0xFF));
    m_master.setSda(true);
    EXPECT_TRUE(m_master.readSda());
    EXPECT_EQ(dlg->m_nLogHead, head + 1);
}

TEST_F(LineSamplingTest, WatchCallbacksWhileTheListIsClosed)
{
    DeviceInfo d = ModuleHost::Device("TMP_DEVICE", kAddress);
    // SFR 0 makes the address count as a memory address, so SDA gets a memory watch while SCL
    // keeps its SFR watch. One device thus exercises both callbacks.
    d.SDA_Info.SFR = 0;
    d.SDA_Info.Address.val = sim::Host::encodeAddress(sim::Space::Data, 0x30);
    d.SDA_Info.length = 1;
    Add(d);
    EXPECT_EQ(g_memoryWatches.size(), 1u);

    // Closing destroys the window but leaves the global pointer set and the watches in place. A
    // callback must therefore look at the window handle, not just at the pointer, to know whether
    // the list is open.
    m_list->OnClose();
    ASSERT_EQ(g_pDeviceListDlg, m_list);
    ASSERT_EQ(m_list->GetSafeHwnd(), nullptr);
    // Cleared after closing, so that a 1 seen later can come only from the accesses that follow.
    g_bLineActivity = 0;
    m_module.host().accessMemory(sim::Space::Data, 0x30, true);
    EXPECT_EQ(g_bLineActivity, 0u) << "the memory watch does nothing while closed";
    m_master.setScl(false);
    EXPECT_EQ(g_bLineActivity, 1u) << "the SFR watch still marks line activity";
}

// SCL lies in memory and SDA in a virtual register, so just one watch is expected, for SCL.
// Changes of SDA alone start no pass in such a setup; they are picked up when SCL is accessed.
TEST_F(LineSamplingTest, MemoryWatchSamplesWhileOpen)
{
    DeviceInfo d = ModuleHost::Device("TMP_DEVICE", kAddress);
    d.SCL_Info.SFR = 0;
    d.SCL_Info.Address.val = sim::Host::encodeAddress(sim::Space::Data, 0x30);
    d.SDA_Info.SFR = 0;
    d.SDA_Info.VTREG = 1;
    Add(d);
    EXPECT_EQ(g_memoryWatches.size(), 1u) << "a virtual-register line gets no watch";
    EXPECT_TRUE(g_sfrWatches.empty());
    g_bLineActivity = 0;
    m_module.host().accessMemory(sim::Space::Data, 0x30, false);
    EXPECT_EQ(g_bLineActivity, 1u);
}

// A mask of 0 turns every port value into 0, so that device never sees a change and its log stays
// empty. The addresses 0x12 and 0x00 lie below the SFR range, which starts at 0x80, and give no
// entries either. With SCL and SDA on the same bit each edge moves both lines; entries appear, but
// waiting samples must not pile up beyond one.
TEST_F(LineSamplingTest, DeviceRecordsWithOddValuesAreSampledSafely)
{
    DeviceInfo noMask = ModuleHost::Device("TMP_DEVICE", kAddress);
    noMask.SCL_Info.MASK = 0;
    noMask.SDA_Info.MASK = 0;
    DeviceInfo noSfr = ModuleHost::Device("TMP_DEVICE", kAddress);
    noSfr.SCL_Info.Address.val = 0x12;
    noSfr.SDA_Info.Address.val = 0x00;
    DeviceInfo sameBit = ModuleHost::Device("TMP_DEVICE", kAddress, {1, 6}, {1, 6});
    CDeviceDlg* a = Add(noMask);
    CDeviceDlg* b = Add(noSfr);
    CDeviceDlg* c = Add(sameBit);
    Add(ModuleHost::Device("UNKNOWN CHIP", kAddress));
    for (int i = 0; i < 20; ++i) {
        m_master.write(kAddress, {uint8_t(i)});
        m_master.read(kAddress, 1);
    }
    EXPECT_EQ(a->m_nLogHead, 0);
    EXPECT_EQ(b->m_nLogHead, 0);
    EXPECT_GT(c->m_nLogHead, 0);
    EXPECT_LE(c->m_samples.size(), 1u);
}

TEST_F(LineSamplingTest, BusTimerWithoutPendingAcknowledgeDeliversStops)
{
    CDeviceDlg* dlg = Add(ModuleHost::Device("TMP_DEVICE", kAddress));
    // Counts OnStop and ignores everything else, so the count shows exactly when the timer hands a
    // stop to the model.
    struct StopCounter : CChipModel {
        using CChipModel::CChipModel;
        int stops = 0;
        void Reset() override {}
        void OnReadByte() override {}
        void OnWriteByte() override {}
        std::string OnCommandByte() override { return {}; }
        std::string CreateView() override { return {}; }
        void OnStop() override { ++stops; }
    };
    auto* model = new StopCounter(dlg);
    // The window's pointer is overwritten next, so the old model is freed here. The test does not
    // free its own model afterwards.
    delete dlg->m_pDevice;
    dlg->m_pDevice = model;
    // With no acknowledge pending, a tick on a busy window delivers the stop and clears the busy
    // flag. That flag is what keeps the second tick from delivering it again.
    dlg->m_bBusy = 1;
    m_list->m_bAckPending = 0;
    OnBusTimer();
    EXPECT_EQ(model->stops, 1);
    EXPECT_EQ(dlg->m_bBusy, 0);
    OnBusTimer();
    EXPECT_EQ(model->stops, 1);

    // Busy and pending are now both set, and pending wins: the tick turns the request into an
    // active acknowledge and clears the forced flag as well, so each acknowledge starts with its
    // own chance to overrule a late release. The stop count stays at 1.
    dlg->m_bBusy = 1;
    dlg->m_bAckRequest = 1;
    dlg->m_bAckForced = 1;
    m_list->m_bAckPending = 1;
    OnBusTimer();
    EXPECT_EQ(model->stops, 0 + 1) << "an acknowledge tick delivers no stop";
    EXPECT_EQ(dlg->m_bAckActive, 1);
    EXPECT_EQ(dlg->m_bAckRequest, 0);
    EXPECT_EQ(dlg->m_bAckForced, 0);
    EXPECT_EQ(m_list->m_bAckPending, 0);
}

}  // namespace
