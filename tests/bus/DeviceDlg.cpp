// The device window: construction, chip-model factory, chip parameters, the
// log ring and its view, show/hide, Advance, header sorting and the services
// and controls it offers a chip model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bus/DeviceControls.h"
#include "bus/DeviceDlg.h"
#include "bus/DeviceDlgIds.h"
#include "chips/DevicePCF8574.h"
#include "chips/DeviceTmp.h"
#include "chips/I2cDevice.h"
#include "kit/Inspect.h"
#include "kit/TestSupport.h"
#include "res/Artwork.h"
#include "res/DeviceDlgTemplate.h"

#include <QImage>
#include "support/ModuleHost.h"

namespace {

using test::ModuleHost;

// A chip model that records what the window tells it and builds a few
// controls through the window's services.
class RecordingModel : public CI2cDevice {
public:
    explicit RecordingModel(CDeviceDlg* wnd) : m_pWnd(wnd) {}

    void ShowInfo() override { ++infoCount; }
    // Records the text before it rewrites anything. SetEditText calls back into this method, so a
    // nested change is listed after the one that caused it.
    std::string OnEditValue(unsigned int id, std::string text) override
    {
        edits.emplace_back(id, text);
        if (text == rewriteFrom)
            m_pWnd->SetEditText(id, rewriteTo);
        return "OK";
    }
    void OnCheckButton(unsigned int id, int state) override { checks.emplace_back(id, state); }
    void Reset() override { ++resetCount; }
    void OnReadByte() override {}
    void OnWriteByte() override {}
    std::string OnCommandByte() override { return {}; }
    std::string CreateView() override { return "Recording"; }
    void OnStop() override {}
    void OnMouseOver(unsigned int id) override { mouseOver.push_back(id); }

    CDeviceDlg* m_pWnd;
    int infoCount = 0;
    int resetCount = 0;
    std::vector<std::pair<unsigned, std::string>> edits;
    std::vector<std::pair<unsigned, int>> checks;
    std::vector<unsigned> mouseOver;
    // A default that no test enters as text, so the model rewrites nothing until a test sets its
    // own pair.
    std::string rewriteFrom = "\x01";
    std::string rewriteTo;
};

class DeviceDlgTest : public ::testing::Test {
protected:
    // The message texts are kept outside the fixture, so those of an earlier test would otherwise
    // count in this one.
    void SetUp() override { kit::test::clearMessageTexts(); }

    // A device window as AddDevice completes it.
    std::unique_ptr<CDeviceDlg> MakeWindow(const std::string& chip, int id = 0,
                                           std::vector<std::pair<std::string, std::string>> props = {})
    {
        auto dlg = std::make_unique<CDeviceDlg>(ModuleHost::Device(chip, 0x40), nullptr);
        dlg->m_nDevAddr = 0x40;
        dlg->m_nId = id;
        for (auto& [key, value] : props)
            dlg->m_props[key] = ChipProperty{key, value};
        // Must follow the property loop, because the speed, the memory size and the command line
        // are worked out from m_props here.
        dlg->LoadChipParams();
        return dlg;
    }

    // A window whose model is a RecordingModel.
    std::unique_ptr<CDeviceDlg> MakeRecordingWindow(RecordingModel*& model)
    {
        // The name matches no chip model, so the window has no model of its own that the next
        // assignment would overwrite.
        auto dlg = MakeWindow("no model");
        model = new RecordingModel(dlg.get());
        dlg->m_pDevice = model;
        return dlg;
    }

    static std::string Text(const CDeviceDlg& dlg, int id) { return dlg.getDlgItemText(id); }

    // Makes a numbered entry whose text tells its place in the storing order: entry n lies at n
    // microseconds, with a difference of 1 microsecond. The icon stays at its default.
    static LogEntry Entry(int n)
    {
        LogEntry e;
        e.channel = LogEntry::Line::Scl;
        e.SetText("entry %d", n);
        e.SetTimes(n * 1e-6f, 1e-6f);
        return e;
    }

    // OnAdvance toggles the state, so this expands only a window that is still collapsed, as a new
    // one is.
    static void ShowExpanded(CDeviceDlg& dlg)
    {
        dlg.showWindow(kit::SwShowNormal);
        dlg.OnAdvance();
    }

    // Texts of column 3 of the log view, top row first.
    static std::vector<std::string> Rows(CDeviceDlg& dlg)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < dlg.m_logList.getItemCount(); ++i)
            rows.push_back(dlg.m_logList.getItemText(i, 3));
        return rows;
    }

    // As a fixture member the host is built before the test body and outlives the windows, which
    // are locals of the test.
    ModuleHost m_host;
};

// --- construction ---------------------------------------------------------

TEST_F(DeviceDlgTest, ConstructionGivesTitleStatusLinesAndStartValues)
{
    auto dlg = MakeWindow("TMP_DEVICE", 3);
    EXPECT_EQ(dlg->getWindowText(), "TMP_DEVICE (ID: 3)");
    EXPECT_EQ(Text(*dlg, IDC_DEV_DESCRIPTION), "Temperature Sensor");
    EXPECT_EQ(Text(*dlg, IDC_DEV_ADDR_STATUS), "addr  : idle");
    EXPECT_EQ(Text(*dlg, IDC_DEV_CMD_STATUS), "Cmd : -");
    EXPECT_FALSE(dlg->isWindowVisible());
    EXPECT_EQ(dlg->m_bShown, 0);
    EXPECT_EQ(dlg->m_bExpanded, 0);
    EXPECT_EQ(dlg->m_nBufferSize, 5000u);
    // No column is sorted yet. With -1 the first header click counts as a new column and sorts
    // ascending, whichever column it hits.
    EXPECT_EQ(dlg->m_nSortColumn, -1);
    EXPECT_EQ(dlg->m_bSortAscending, 1);
    EXPECT_EQ(dlg->m_nMaxSpeed, 100);
    EXPECT_EQ(dlg->m_bHasMemory, 0);
    EXPECT_EQ(dlg->m_nLabelStyle, 0x5001010Bu);
    EXPECT_EQ(dlg->m_nEditStyle, 0x50010080u);
    EXPECT_EQ(dlg->m_nButtonStyle, 0x50010000u);
    ASSERT_EQ(dlg->m_labels.size(), 3u);
    EXPECT_EQ(dlg->m_labels[0]->m_nCtrlId, IDC_DEV_DESCRIPTION);
    EXPECT_EQ(dlg->m_labels[1]->m_nCtrlId, IDC_DEV_ADDR_STATUS);
    EXPECT_EQ(dlg->m_labels[2]->m_nCtrlId, IDC_DEV_CMD_STATUS);
    EXPECT_FALSE(dlg->getDlgItem(IDC_DEV_REAL_WRITE_TIME)->hasVisibleStyle());
    EXPECT_FALSE(dlg->getDlgItem(IDC_DEV_STATUS_PLACE)->hasVisibleStyle());
    EXPECT_EQ(dlg->m_logList.getColumnCount(), 4);
    EXPECT_EQ(dlg->m_logList.getColumnHeading(3), "   I\u00b2C states" + std::string(27, ' '));
    // The ten images set the range for an entry's icon, 0 to 9.
    EXPECT_EQ(dlg->m_imageList.count(), 10);
}

TEST_F(DeviceDlgTest, StatusRowsFollowEachOtherAndLeaveTheFreeRowBelow)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    const int h = dlg->m_nRowHeight;
    EXPECT_EQ(h, kit::menuBarHeight() - 2);
    kit::Rect rows[3];
    for (int i = 0; i < 3; ++i)
        rows[i] = dlg->screenToClient(dlg->m_labels[i]->getWindowRect());
    EXPECT_EQ(rows[0].height(), h);
    // One pixel stays free between rows: with a height of 20 and a first row from 10 to 30, the
    // second starts at 31.
    EXPECT_EQ(rows[1].top, rows[0].bottom + 1);
    EXPECT_EQ(rows[2].top, rows[1].bottom + 1);
    EXPECT_EQ(dlg->m_rcFreeRow.top, rows[2].bottom + 1);
    EXPECT_EQ(dlg->m_rcFreeRow.height(), h);

    // Measured from the window's corner with the classic frame (3) and
    // caption (19): the first row ends where the placeholder static starts,
    // in window coordinates.
    const kit::Rect w = dlg->getWindowRect();
    const int frameX = 3;
    const int frameY = 22;
    const kit::Rect place = dlg->screenToClient(dlg->getDlgItem(IDC_DEV_STATUS_PLACE)->getWindowRect());
    EXPECT_EQ(rows[0].bottom, place.top + frameY);
    EXPECT_EQ(rows[0].left, place.left + frameX);
    const kit::Rect group = dlg->screenToClient(dlg->getDlgItem(IDC_DEV_CHIP_STATE)->getWindowRect());
    const kit::Rect separator = dlg->screenToClient(dlg->getDlgItem(IDC_DEV_SEPARATOR)->getWindowRect());
    // The offset of 3 and the margin of 16 leave the rows 13 pixels narrower than the left edge of
    // the chip state group.
    EXPECT_EQ(dlg->m_nRowWidth, group.left + frameX - 16);
    EXPECT_EQ(dlg->m_nRowsHeight, separator.top + frameY - h);
    EXPECT_EQ(dlg->m_rcWindow, w);
}

TEST_F(DeviceDlgTest, ChipParametersAreReadAsLeadingDecimalNumbers)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> props;
        int maxSpeed;
        int hasMemory;
        int memSize;
        const char* cmdLine;
    } cases[] = {
        {{}, 100, 0, 0, "Cmd : -"},
        {{{"MaxSpeed", "400kHz"}}, 400, 0, 0, "Cmd : -"},
        {{{"MaxSpeed", "  +1000"}}, 1000, 0, 0, "Cmd : -"},
        {{{"MaxSpeed", "fast"}}, 100, 0, 0, "Cmd : -"},
        {{{"MemSize", "1024"}}, 100, 1, 1024, "offset: -"},
        {{{"MemSize", "256 Byte"}}, 100, 1, 256, "offset: -"},
        {{{"MemSize", "many"}}, 100, 1, 0, "offset: -"},
    };
    for (const Case& c : cases) {
        auto dlg = MakeWindow("TMP_DEVICE", 0, c.props);
        EXPECT_EQ(dlg->m_nMaxSpeed, c.maxSpeed);
        EXPECT_EQ(dlg->m_bHasMemory, c.hasMemory);
        EXPECT_EQ(dlg->m_nMemSize, c.memSize);
        EXPECT_EQ(Text(*dlg, IDC_DEV_CMD_STATUS), c.cmdLine);
    }
}

TEST_F(DeviceDlgTest, FactoryMatchesChipNamesExactly)
{
    enum Model { None, Tmp, Pcf8574 };
    struct Case {
        const char* name;
        Model model;
    } cases[] = {
        {"TMP_DEVICE", Tmp},   {"TMP_DEVICE ", None}, {"tmp_device", None}, {"TMP_DEVIC", None},
        {"PCF8574", Pcf8574},  {"PCF8574A", Pcf8574}, {"PCF8574a", None},   {"PCF8574A ", None},
        {" PCF8574", None},    {"", None},            {"NO_SUCH_CHIP", None},
    };
    for (const Case& c : cases) {
        auto dlg = MakeWindow(c.name);
        EXPECT_EQ(dlg->m_pDevice != nullptr, c.model != None) << '"' << c.name << '"';
        // A dynamic_cast of a null pointer gives null, so the names without a model need no branch
        // of their own.
        EXPECT_EQ(dynamic_cast<CDeviceTmp*>(dlg->m_pDevice) != nullptr, c.model == Tmp) << c.name;
        EXPECT_EQ(dynamic_cast<CDevicePCF8574*>(dlg->m_pDevice) != nullptr, c.model == Pcf8574) << c.name;
    }
}

TEST_F(DeviceDlgTest, WindowWithoutModelShowsEmptyDescription)
{
    auto dlg = MakeWindow("Unknown chip", 1);
    EXPECT_EQ(dlg->m_pDevice, nullptr);
    EXPECT_EQ(Text(*dlg, IDC_DEV_DESCRIPTION), "");
    EXPECT_EQ(dlg->getWindowText(), "Unknown chip (ID: 1)");
    // The system command and the mouse move are both passed on to the model, so the window has to
    // check for a null m_pDevice on both ways.
    dlg->OnSysCommand(IDC_DEV_SYS_INFO, 0);  // nothing to reach
    kit::test::moveMouse(*dlg, {200, 120});
}

// --- the log ring and its view ----------------------------------------------

TEST_F(DeviceDlgTest, RingKeepsTheNewestBufferSizeEntries)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    for (int n = 1; n <= 5000; ++n)
        dlg->StoreLogEntry(Entry(n));
    EXPECT_EQ(dlg->m_log.size(), 5000u);
    // The head is the slot for the next entry and wraps as soon as slot 4999 is filled. Entry 5001
    // then overwrites entry 1 in slot 0, and slot 1 holds the oldest entry, number 2.
    EXPECT_EQ(dlg->m_nLogHead, 0);
    dlg->StoreLogEntry(Entry(5001));
    EXPECT_EQ(dlg->m_log.size(), 5000u);
    EXPECT_EQ(dlg->m_nLogHead, 1);
    EXPECT_EQ(dlg->m_log[0].Text(), "entry 5001");
    EXPECT_EQ(dlg->m_log[1].Text(), "entry 2");
    EXPECT_EQ(dlg->m_log[4999].Text(), "entry 5000");
}

// A slot's run-time text (a model's answer) lasts until the slot's next entry.
TEST(LogRing, ASlotShowsTheTextOfItsNewestEntry)
{
    // The two lambdas pick the two forms of SetText. A format with a number is turned into text,
    // while a std::string is shown as it is, so "B %d" keeps its percent sign.
    auto literal = [](const char* format, int arg) {
        LogEntry e;
        e.SetText(format, arg);
        return e;
    };
    auto runtime = [](std::string text) {
        LogEntry e;
        e.SetText(std::move(text));
        return e;
    };
    const LogEntry none;
    struct Case {
        const char* name;
        std::vector<LogEntry> stored;  // into slot 0, in turn
        std::string text;
    };
    // Each case stores into the same slot, so a text left over from an earlier entry would show.
    // The case that ends with an entry without text is the strictest, as it brings nothing that
    // would cover the old answer.
    const std::vector<Case> cases = {
        {"answer", {runtime("Cmd : 0x12")}, "Cmd : 0x12"},
        {"answer, then literal", {runtime("Cmd : 0x12"), literal("bit:%d", 3)}, "bit:3"},
        {"answer, then no text", {runtime("Cmd : 0x12"), none}, ""},
        {"answer, literal, answer", {runtime("A"), literal("x", 0), runtime("B %d")}, "B %d"},
        {"literal, then answer", {literal("bit:%d", 3), runtime("C")}, "C"},
    };
    for (const Case& c : cases) {
        LogRing ring;
        for (const LogEntry& e : c.stored)
            ring.Store(0, e);
        EXPECT_EQ(ring[0].Text(), c.text) << c.name;
    }

    // Growing keeps earlier slots; clearing forgets their texts.
    LogRing ring;
    ring.Store(0, runtime("first"));
    // Storing into slot 3 of a ring with one slot grows it to four. Slots 1 and 2 come into being
    // as entries without text.
    ring.Store(3, runtime("fourth"));
    ASSERT_EQ(ring.size(), 4u);
    EXPECT_EQ(ring[0].Text(), "first");
    EXPECT_EQ(ring[2].Text(), "");
    EXPECT_EQ(ring[3].Text(), "fourth");
    ring.clear();
    EXPECT_TRUE(ring.empty());
    // An entry without text goes into the slot that held "first", so a text that survived clear()
    // would show up here.
    ring.Store(0, none);
    EXPECT_EQ(ring[0].Text(), "");
}

TEST_F(DeviceDlgTest, EntriesFormTheirTextsWhenShown)
{
    LogEntry e;
    EXPECT_EQ(e.ChannelText(), "");
    EXPECT_EQ(e.Text(), "");
    EXPECT_EQ(e.TimeText(), "");
    EXPECT_EQ(e.DifferenceText(), "");
    e.channel = LogEntry::Line::Sda;
    e.SetText("addr  : 0x%02x found", 0x41);
    const float s = 1.0f / 1000000.0f;
    // Times are shown in seconds with seven decimals, so 123456 microseconds read "0.1234560".
    e.SetTimes(123456 * s, 5 * s);
    EXPECT_EQ(e.ChannelText(), "SDA");
    EXPECT_EQ(e.Text(), "addr  : 0x41 found");
    EXPECT_EQ(e.TimeText(), "0.1234560");
    EXPECT_EQ(e.DifferenceText(), "0.0000050");
    e.SetText(std::string("a model's answer with %d"));
    EXPECT_EQ(e.Text(), "a model's answer with %d");
}

// Times of a long run grow to more digits than the columns first held; the
// columns widen and do not narrow when shorter times follow.
TEST_F(DeviceDlgTest, TimeColumnsShowTheirTextsWhole)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    ShowExpanded(*dlg);
    dlg->StoreLogEntry(Entry(1));
    dlg->RefreshLog();
    const int timeWidth = dlg->m_logList.getColumnWidth(1);
    const int differenceWidth = dlg->m_logList.getColumnWidth(2);

    LogEntry late = Entry(2);
    late.SetTimes(11914.401305, 1234.5);
    dlg->StoreLogEntry(late);
    dlg->RefreshLog();
    // All these digits need the time kept as a double. A float near 11914 moves in steps of about
    // 0.001 and would show "11914.4013672".
    EXPECT_EQ(dlg->m_logList.getItemText(0, 1), "11914.4013050");
    EXPECT_EQ(dlg->m_logList.getItemText(0, 2), "1234.5000000");
    const int wideTime = dlg->m_logList.getColumnWidth(1);
    const int wideDifference = dlg->m_logList.getColumnWidth(2);
    EXPECT_GT(wideTime, timeWidth);
    EXPECT_GT(wideDifference, differenceWidth);
    // Fitting the column to its texts must change nothing, which proves that the refresh had
    // already made it exactly wide enough.
    dlg->m_logList.autoSizeColumns(1);
    EXPECT_EQ(dlg->m_logList.getColumnWidth(1), wideTime) << "wide enough for the longest time";

    // Only an empty list followed by a short time can show that the width is kept, since the long
    // text would otherwise still demand it.
    dlg->OnClearAll();
    dlg->StoreLogEntry(Entry(3));
    dlg->RefreshLog();
    EXPECT_EQ(dlg->m_logList.getColumnWidth(1), wideTime);
}

TEST_F(DeviceDlgTest, ViewShowsNewestOnTopAndAtMostBufferSizePlusOneRows)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    ShowExpanded(*dlg);
    for (int n = 1; n <= 5003; ++n) {
        dlg->StoreLogEntry(Entry(n));
        // The refresh has to follow each entry. If a whole ring were stored between two refreshes,
        // the head would be back at the cursor and the entries would count as already shown.
        dlg->RefreshLog();
    }
    ASSERT_EQ(dlg->m_logList.getItemCount(), 5001);
    EXPECT_EQ(dlg->m_logList.getItemText(0, 3), "entry 5003");
    EXPECT_EQ(dlg->m_logList.getItemText(0, 0), "SCL");
    // Row r holds entry 5003 - r, so the last row, 5000, shows entry 3. Entries 1 and 2 have
    // dropped out at the bottom.
    EXPECT_EQ(dlg->m_logList.getItemText(5000, 3), "entry 3");
    EXPECT_EQ(dlg->m_logList.getItemImage(0), 0);
}

TEST_F(DeviceDlgTest, EntriesLoggedWhileCollapsedOrHiddenWaitInTheRing)
{
    struct Case {
        bool shown;
        int stored;
        int rowsAfterwards;
        const char* top;
    } cases[] = {
        {false, 3, 3, "entry 3"},      // hidden: the show moves them
        {true, 3, 3, "entry 3"},       // collapsed: the expansion moves them
        {true, 5000, 0, nullptr},      // a whole ring: cursor meets the head
        {true, 5001, 1, "entry 5001"}, // one more: only the newest shows
    };
    for (const Case& c : cases) {
        auto dlg = MakeWindow("TMP_DEVICE");
        if (c.shown)
            dlg->showWindow(kit::SwShowNormal);
        for (int n = 1; n <= c.stored; ++n) {
            dlg->StoreLogEntry(Entry(n));
            dlg->RefreshLog();
        }
        EXPECT_EQ(dlg->m_logList.getItemCount(), 0);
        if (c.shown) {
            dlg->OnAdvance();
        } else {
            // Set directly, because OnAdvance would itself fill the view. This way only the show
            // that follows can move the entries.
            dlg->m_bExpanded = 1;
            dlg->showWindow(kit::SwShowNormal);
        }
        EXPECT_EQ(dlg->m_logList.getItemCount(), c.rowsAfterwards) << c.stored;
        if (c.top != nullptr) {
            EXPECT_EQ(dlg->m_logList.getItemText(0, 3), c.top);
        }
    }
}

TEST_F(DeviceDlgTest, LoweringBufferSizeReturnsTheHeadToZeroAtItsNextEntry)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    ShowExpanded(*dlg);
    for (int n = 1; n <= 10; ++n)
        dlg->StoreLogEntry(Entry(n));
    dlg->RefreshLog();
    ASSERT_EQ(dlg->m_logList.getItemCount(), 10);

    dlg->setDlgItemText(IDC_DEV_BUFFER_SIZE, "5");
    EXPECT_EQ(dlg->m_nBufferSize, 5u);
    // With ten entries stored the head is at 10, beyond the new size of 5. The entry still goes to
    // slot 10, and only then is the head compared with the size and set to 0.
    dlg->StoreLogEntry(Entry(11));  // slot 10, then the head wraps
    EXPECT_EQ(dlg->m_nLogHead, 0);
    EXPECT_EQ(dlg->m_log[10].Text(), "entry 11");
    dlg->StoreLogEntry(Entry(12));
    dlg->RefreshLog();
    // The refresh goes on from slot 10, shows entry 11, wraps to slot 0 for entry 12 and stops at
    // the head, 1.
    EXPECT_EQ(dlg->m_nLogCursor, 1u);
    EXPECT_EQ(Rows(*dlg)[0], "entry 12");
    EXPECT_EQ(Rows(*dlg)[1], "entry 11");
    // The view keeps its larger row count and now replaces its last row.
    dlg->StoreLogEntry(Entry(13));
    dlg->RefreshLog();
    EXPECT_EQ(dlg->m_logList.getItemCount(), 10);
    EXPECT_EQ(Rows(*dlg)[0], "entry 13");
}

TEST_F(DeviceDlgTest, LoweringBufferSizeBelowAnUnmovedHeadDoesNotHangTheRefresh)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    dlg->showWindow(kit::SwShowNormal);
    for (int n = 1; n <= 10; ++n)
        dlg->StoreLogEntry(Entry(n));
    dlg->setDlgItemText(IDC_DEV_BUFFER_SIZE, "5");
    // Changing the size does not move the head, only storing an entry does. A cursor that wraps at
    // 5 would run round slots 0 to 4 without ever meeting 10.
    ASSERT_EQ(dlg->m_nLogHead, 10);
    dlg->OnAdvance();  // refreshes: slots 0 to 4, then the cursor waits
    EXPECT_EQ(dlg->m_logList.getItemCount(), 5);
    // The cursor is put on the head, so entries 6 to 10 in slots 5 to 9 are passed over and the
    // view holds entries 1 to 5.
    EXPECT_EQ(dlg->m_nLogCursor, 10u);
    dlg->StoreLogEntry(Entry(11));
    dlg->RefreshLog();
    // Entry 11 goes to slot 10, where the cursor waits, and adds one row. Storing it wraps the
    // head to 0, and the cursor follows.
    EXPECT_EQ(dlg->m_logList.getItemCount(), 6);
    EXPECT_EQ(Rows(*dlg)[0], "entry 11");
    EXPECT_EQ(dlg->m_nLogCursor, 0u);
}

// Raising Buffersize after the head wrapped: the cursor passes the ring's
// last slot and goes on at slot 0, where the newer entries wait.
TEST_F(DeviceDlgTest, RaisingBufferSizeBehindAWrappedHeadShowsEveryNewEntry)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    ShowExpanded(*dlg);
    dlg->setDlgItemText(IDC_DEV_BUFFER_SIZE, "10");
    for (int n = 1; n <= 8; ++n)
        dlg->StoreLogEntry(Entry(n));
    dlg->RefreshLog();
    ASSERT_EQ(dlg->m_nLogCursor, 8u);
    for (int n = 9; n <= 13; ++n)
        dlg->StoreLogEntry(Entry(n));  // slots 8, 9, then 0, 1, 2
    ASSERT_EQ(dlg->m_nLogHead, 3);
    // The size is now 20, but the ring still has ten slots. The cursor has to turn at the real
    // end: from 8 it takes 8 and 9, then 0, 1 and 2, and stops at the head, 3.
    dlg->setDlgItemText(IDC_DEV_BUFFER_SIZE, "20");
    dlg->RefreshLog();
    EXPECT_EQ(dlg->m_logList.getItemCount(), 13);
    EXPECT_EQ(Rows(*dlg)[0], "entry 13");
    // Entries 9 to 13 lie on top in falling order, so entry 9 is in row 4. Without the turn at the
    // ring's end the last three would be missing.
    EXPECT_EQ(Rows(*dlg)[4], "entry 9");
    EXPECT_EQ(dlg->m_nLogCursor, 3u);
}

TEST_F(DeviceDlgTest, BufferSizeRefusesTextsThatAreNotPositiveNumbers)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    for (const char* text : {"abc", "0", "", "-3"}) {
        // Cleared for each text, so that the count below shows one message for one refused text.
        kit::test::clearMessageTexts();
        dlg->setDlgItemText(IDC_DEV_BUFFER_SIZE, text);
        // A refused text leaves the old size in force, so the ring can't end up with a size of
        // zero or less.
        EXPECT_EQ(dlg->m_nBufferSize, 5000u) << text;
        ASSERT_EQ(kit::test::messageTexts().size(), 1u) << text;
        EXPECT_EQ(kit::test::messageTexts()[0], "Please enter a positive integer.");
    }
    dlg->setDlgItemText(IDC_DEV_BUFFER_SIZE, "200");
    EXPECT_EQ(dlg->m_nBufferSize, 200u);
}

TEST_F(DeviceDlgTest, ClearAllEmptiesRingQueueAndViewButKeepsStatus)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    ShowExpanded(*dlg);
    for (int n = 1; n <= 4; ++n)
        dlg->StoreLogEntry(Entry(n));
    dlg->m_samples.resize(3);
    // Set to the end of the queue, so the check below can see it go back to 0. An index left at 3
    // would point beyond the emptied queue.
    dlg->m_nNextSample = 3;
    dlg->RefreshLog();
    dlg->SetLabelText(IDC_DEV_ADDR_STATUS, "addr  : 0x40(write)", 1);
    ASSERT_TRUE(kit::test::clickControl(*dlg, IDC_DEV_CLEAR_ALL));
    EXPECT_EQ(dlg->m_logList.getItemCount(), 0);
    EXPECT_TRUE(dlg->m_log.empty());
    EXPECT_TRUE(dlg->m_samples.empty());
    EXPECT_EQ(dlg->m_nNextSample, 0);
    // Head and cursor have to go back together with the ring. An old cursor of 4 against a head of
    // 0 would make the next refresh look for entries that are gone.
    EXPECT_EQ(dlg->m_nLogHead, 0);
    EXPECT_EQ(dlg->m_nLogCursor, 0u);
    EXPECT_EQ(Text(*dlg, IDC_DEV_ADDR_STATUS), "addr  : 0x40(write)");
}

// --- show, hide and Advance -----------------------------------------------

TEST_F(DeviceDlgTest, EveryShowMessageMarksShownAndTheCloseBoxClearsIt)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    dlg->showWindow(kit::SwShowNormal);
    EXPECT_EQ(dlg->m_bShown, 1);
    EXPECT_TRUE(dlg->isWindowVisible());

    kit::test::closeBox(*dlg);
    EXPECT_FALSE(dlg->isWindowVisible());
    EXPECT_EQ(dlg->m_bShown, 0);

    dlg->showWindow(kit::SwShowNormal);
    dlg->showWindow(kit::SwHide);  // hiding is a show message too
    // The flag therefore does not tell whether the window is visible: here it is 1 while the
    // window is hidden. Only the close box takes it back to 0.
    EXPECT_EQ(dlg->m_bShown, 1);
}

TEST_F(DeviceDlgTest, EnterEndsTheDialogButLeavesItMarkedShown)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    dlg->showWindow(kit::SwShowNormal);
    kit::test::activate(*dlg);
    kit::test::pressKey(*dlg->getDlgItem(IDC_DEV_BUFFER_SIZE), kit::vk::Return);
    EXPECT_FALSE(dlg->isWindowVisible());
    // Enter hides the window without the step that clears the flag in the close box, so the two
    // ways of closing leave different states behind.
    EXPECT_EQ(dlg->m_bShown, 1);
}

TEST_F(DeviceDlgTest, ShowMovesTheWindowBackToItsPlaceAndFitsItToTheState)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    const kit::Rect created = dlg->m_rcWindow;
    dlg->showWindow(kit::SwShowNormal);
    dlg->showWindow(kit::SwHide);
    dlg->showWindow(kit::SwShowNormal);  // the frame exists from the first show on
    const kit::Rect separator = dlg->getDlgItem(IDC_DEV_SEPARATOR)->getWindowRect();
    kit::Rect w = dlg->getWindowRect();
    EXPECT_EQ(w.left, created.left);
    EXPECT_EQ(w.top, created.top);
    // The resize widens a window that ends less than 10 pixels right of the separator.
    EXPECT_EQ(w.right, std::max(created.right, separator.right + 10));
    EXPECT_EQ(w.bottom, separator.top);

    dlg->showWindow(kit::SwHide);
    // The place in m_rcWindow is what counts, not where the window was moved while hidden: the
    // offset of 40 and 30 is undone by the next show.
    dlg->moveWindow(created.left + 40, created.top + 30, created.width(), 200);
    dlg->showWindow(kit::SwShowNormal);
    w = dlg->getWindowRect();
    EXPECT_EQ(w.left, created.left);
    EXPECT_EQ(w.top, created.top);
}

TEST_F(DeviceDlgTest, AdvanceExpandsBelowTheLogAndCollapsesToTheSeparator)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    dlg->showWindow(kit::SwShowNormal);
    const kit::Rect rcWindow = dlg->m_rcWindow;
    // Taken in screen coordinates before the click, because the expansion is measured from the
    // list's old bottom edge and then moves the list.
    const kit::Rect listBefore = dlg->m_logList.getWindowRect();

    ASSERT_TRUE(kit::test::clickControl(*dlg, IDC_DEV_ADVANCE));
    EXPECT_EQ(dlg->m_bExpanded, 1);
    const kit::Rect w = dlg->getWindowRect();
    EXPECT_EQ(w.bottom, listBefore.bottom + 300);
    // The resize placed the list by the window's classic frame: 15 below the
    // separator and 50 above the bottom (caption and borders 22 and 3).
    const kit::Rect list = dlg->screenToClient(dlg->m_logList.getWindowRect());
    const kit::Rect separator = dlg->screenToClient(dlg->getDlgItem(IDC_DEV_SEPARATOR)->getWindowRect());
    // Rebuilds the full window height from the client height: 22 for caption and upper border, 3
    // for the lower border. The layout counts from the window's corner, so its distances only come
    // out with these parts added.
    const int classicHeight = dlg->getClientRect().height() + 22 + 3;
    EXPECT_EQ(list.bottom, classicHeight - 50);
    EXPECT_EQ(list.top, separator.bottom + 22 + 15);
    EXPECT_EQ(list.left, separator.left + 3);
    // Expanding changes the window but not the remembered rectangle.
    EXPECT_EQ(dlg->m_rcWindow, rcWindow);
    EXPECT_EQ(dlg->m_btnAdvance.getXButtonStyle(), 0x12u);

    ASSERT_TRUE(kit::test::clickControl(*dlg, IDC_DEV_ADVANCE));
    EXPECT_EQ(dlg->m_bExpanded, 0);
    // The separator was measured in client coordinates while the window was expanded. Converted
    // back to the screen, it gives the edge the collapsed window must end at.
    EXPECT_EQ(dlg->getWindowRect().bottom, dlg->clientToScreen(separator).top);
}

TEST_F(DeviceDlgTest, ShowWhileExpandedEndsFiveBelowTheLog)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    ShowExpanded(*dlg);
    const kit::Rect list = dlg->m_logList.getWindowRect();
    dlg->showWindow(kit::SwHide);
    // Hiding is a show message too, so it works out the remembered rectangle again. For an
    // expanded window the bottom is now taken from the list and not from the separator.
    EXPECT_EQ(dlg->m_rcWindow.bottom, list.bottom + 5);
}

// --- header sorting ---------------------------------------------------------

TEST_F(DeviceDlgTest, HeaderClicksSortTheViewByColumnText)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    ShowExpanded(*dlg);
    for (const char* text : {"beta", "Alpha", "gamma"}) {
        LogEntry e;
        e.SetText(text);
        dlg->StoreLogEntry(e);
    }
    dlg->RefreshLog();
    // Before a header click the rows stand in log order with the newest on top, which is the
    // storing order reversed.
    ASSERT_EQ(Rows(*dlg), (std::vector<std::string>{"gamma", "Alpha", "beta"}));

    ASSERT_TRUE(kit::test::clickHeader(dlg->m_logList, 3));
    EXPECT_EQ(dlg->m_nSortColumn, 3);
    EXPECT_EQ(dlg->m_bSortAscending, 1);
    EXPECT_EQ(Rows(*dlg), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(dlg->m_logList.getSortedColumn(), 3);
    EXPECT_EQ(dlg->m_logList.getSortOrder(), kit::SortOrder::Ascending);

    ASSERT_TRUE(kit::test::clickHeader(dlg->m_logList, 3));
    // A second click on the same column turns the order round. A click on another column, as
    // below, starts ascending again.
    EXPECT_EQ(dlg->m_bSortAscending, 0);
    EXPECT_EQ(Rows(*dlg), (std::vector<std::string>{"gamma", "beta", "Alpha"}));

    ASSERT_TRUE(kit::test::clickHeader(dlg->m_logList, 0));
    EXPECT_EQ(dlg->m_nSortColumn, 0);
    EXPECT_EQ(dlg->m_bSortAscending, 1);

    // New rows still go on top; the ring is not touched.
    LogEntry e;
    e.SetText("delta");
    dlg->StoreLogEntry(e);
    dlg->RefreshLog();
    // A refresh does not sort the new row in, so the view is in column order only until the next
    // entry arrives.
    EXPECT_EQ(Rows(*dlg)[0], "delta");
    EXPECT_EQ(dlg->m_log.size(), 4u);
}

// --- services and controls --------------------------------------------------

TEST_F(DeviceDlgTest, SetEditTextReachesTheModelInsideTheCallAndReenters)
{
    RecordingModel* model = nullptr;
    auto dlg = MakeRecordingWindow(model);
    kit::Rect row{5, 10, 5 + dlg->m_nRowWidth, 10 + dlg->m_nRowHeight};
    dlg->AddMaskEdit("  HH", "  __", "0xFF", row, 4000, 0);
    EXPECT_EQ(dlg->getDlgItemText(4000), "0xFF");
    // Creating the edit sets its first text before the window knows the control, so the model gets
    // no report of its own start value.
    EXPECT_TRUE(model->edits.empty());  // not yet in the window's list


    // The text is not a valid hex number but reaches the model all the same. The model answers it
    // inside OnEditValue with a second SetEditText.
    model->rewriteFrom = "0x1G";
    model->rewriteTo = "0x10";
    dlg->SetEditText(4000, "0x1G");
    ASSERT_EQ(model->edits.size(), 2u);
    EXPECT_EQ(model->edits[0], (std::pair<unsigned, std::string>{4000, "0x1G"}));
    EXPECT_EQ(model->edits[1], (std::pair<unsigned, std::string>{4000, "0x10"}));
    // The inner call has the last word: the outer one must not write its own text again after the
    // model has replaced it.
    EXPECT_EQ(dlg->GetEditText(4000), "0x10");
    EXPECT_EQ(dlg->getDlgItemText(4000), "0x10");

    dlg->SetEditText(4001, "none");  // no such edit: nothing
    EXPECT_EQ(model->edits.size(), 2u);
    EXPECT_EQ(dlg->GetEditText(4001), "");
}

// Labels and check boxes take the window's font; a masked edit ends in the
// kit's own font, which its mask call gives it.
TEST_F(DeviceDlgTest, MaskEditKeepsTheKitsFontLabelsTakeTheWindowsFont)
{
    RecordingModel* model = nullptr;
    auto dlg = MakeRecordingWindow(model);
    *dlg->m_pFont = kit::Font("Courier New", 20);
    kit::Rect row{5, 10, 5 + dlg->m_nRowWidth, 10 + dlg->m_nRowHeight};
    dlg->AddMaskEdit("HH", "__", "00", row, 4000, 0);
    dlg->AddLabel("label", row, 4001, 0);
    dlg->AddCheckBox("box", row, 4002, 0, kit::bs::CheckBox);

    // The window's font is changed before the controls are made, so a control that takes it
    // differs clearly from one that keeps the dialog font.
    EXPECT_EQ(dlg->m_maskEdits[0]->getFont(), kit::dialogFont());
    EXPECT_EQ(dlg->m_labels.back()->getFont(), dlg->m_pFont->toQFont());
    EXPECT_EQ(dlg->m_buttons.back()->getFont(), dlg->m_pFont->toQFont());
}

TEST_F(DeviceDlgTest, TypingReportsTheFinalTextAndARefusedCharacterSwallowsTheNextChange)
{
    RecordingModel* model = nullptr;
    auto dlg = MakeRecordingWindow(model);
    dlg->showWindow(kit::SwShowNormal);
    kit::Rect row{5, 10, 5 + dlg->m_nRowWidth, 10 + dlg->m_nRowHeight};
    dlg->AddMaskEdit("0xHH", "0x__", "0xFF", row, 4000, 0);
    CDeviceMaskEdit* edit = dlg->m_maskEdits[0];
    // Selects the two digits behind the fixed "0x", so the typed character replaces both: "0xFF"
    // becomes "0xA_".
    edit->setSel(2, 4);

    model->edits.clear();
    kit::test::typeText(*edit, "A");
    // Replacing a character takes the control more than one step, but the model must hear only the
    // finished text.
    ASSERT_EQ(model->edits.size(), 1u);
    EXPECT_EQ(model->edits[0].second, "0xA_");
    EXPECT_EQ(edit->m_bEcho, 0);

    kit::test::typeText(*edit, "z");  // refused: nothing rewritten
    // A key press sets the echo mark, and the change that follows it uses the mark up. The refused
    // "z" causes no change, so the mark stays and is used up by the next text, even one set by the
    // program.
    EXPECT_EQ(edit->m_bEcho, 1);
    EXPECT_EQ(model->edits.size(), 1u);

    dlg->SetEditText(4000, "0x12");  // swallowed
    EXPECT_EQ(model->edits.size(), 1u);
    EXPECT_EQ(edit->m_bEcho, 0);
    dlg->SetEditText(4000, "0x34");
    ASSERT_EQ(model->edits.size(), 2u);
    EXPECT_EQ(model->edits[1].second, "0x34");
}

TEST_F(DeviceDlgTest, MaskEditRowsMoveByTheirOwnArithmetic)
{
    RecordingModel* model = nullptr;
    auto dlg = MakeRecordingWindow(model);
    const int h = dlg->m_nRowHeight;
    kit::Rect row{5, 10, 5 + dlg->m_nRowWidth, 10 + h};
    dlg->AddMaskEdit("HH", "__", "00", row, 4000, 0);
    EXPECT_EQ(row, (kit::Rect{5, 10, 5 + dlg->m_nRowWidth, 10 + h}));
    const kit::Rect field = dlg->screenToClient(dlg->m_maskEdits[0]->getWindowRect());
    // The field is taller than its row at the top and shorter at the bottom: it starts 3 pixels
    // above the row and ends 1 before the row's end.
    EXPECT_EQ(field.top, 7);
    EXPECT_EQ(field.bottom, 10 + h - 1);
    dlg->AddMaskEdit("HH", "__", "00", row, 4001, 1);
    // With a last argument of 1 the call moves the row on for the next control. With h = 20 it
    // goes from 10..30 to 33..51, so it loses 2 pixels of height.
    EXPECT_EQ(row.top, 10 + h + 3);
    EXPECT_EQ(row.bottom, 10 + h + h + 1);

    kit::Rect labelRow{5, 10, 50, 10 + h};
    dlg->AddLabel("x", labelRow, 4002, 1);
    // A label moves the same row to 31..51 and keeps its height of 20. Only the top differs from a
    // masked edit, so a change to one of them must not be copied to the other.
    EXPECT_EQ(labelRow.top, 10 + h + 1);
    EXPECT_EQ(labelRow.bottom, 10 + h + 1 + h);
}

TEST_F(DeviceDlgTest, CheckBoxCreatedCheckedReportsZeroOnItsFirstClick)
{
    RecordingModel* model = nullptr;
    auto dlg = MakeRecordingWindow(model);
    dlg->showWindow(kit::SwShowNormal);
    kit::Rect row{5, 10, 5 + dlg->m_nRowWidth, 10 + dlg->m_nRowHeight};
    // Copied before the call, because an add call may move the row it is given and the click has
    // to land where the box was put.
    const kit::Rect box = row;
    dlg->AddCheckBox("P0", row, 4010, 1, kit::bs::CheckBox);
    EXPECT_EQ(dlg->GetCheck(4010), 1);

    const kit::Point onBox{box.left + 6, (box.top + box.bottom) / 2};
    kit::test::leftClick(*dlg, onBox);
    ASSERT_EQ(model->checks.size(), 1u);
    // The window turns the state over and reports the new one, so a box created checked reports 0
    // first. A state that started at 0 whatever the box showed would report 1 here.
    EXPECT_EQ(model->checks[0], (std::pair<unsigned, int>{4010, 0}));
    EXPECT_EQ(dlg->GetCheck(4010), 0);
    kit::test::leftClick(*dlg, onBox);
    ASSERT_EQ(model->checks.size(), 2u);
    EXPECT_EQ(model->checks[1], (std::pair<unsigned, int>{4010, 1}));

    dlg->SetCheck(4010, 0);
    EXPECT_EQ(dlg->GetCheck(4010), 0);
    // No control has this id. The query then answers 0, the same as for an unchecked box.
    EXPECT_EQ(dlg->GetCheck(4999), 0);
    dlg->EnableControl(4010, 0);
    EXPECT_FALSE(dlg->getDlgItem(4010)->isWindowEnabled());
}

TEST_F(DeviceDlgTest, RepeatedSysMenuItemsAllOpenShowInfo)
{
    RecordingModel* model = nullptr;
    auto dlg = MakeRecordingWindow(model);
    kit::Menu* menu = dlg->getSystemMenu();
    ASSERT_NE(menu, nullptr);
    const int before = menu->getMenuItemCount();
    dlg->AddSysMenuItem("&About Recording");
    dlg->AddSysMenuItem("&About Recording");
    dlg->AddSysMenuItem("");
    // Two calls with the same text add two pairs of separator and item, and the empty text adds
    // nothing, which makes four new menu entries.
    ASSERT_EQ(menu->getMenuItemCount(), before + 4);
    for (int i = before; i < before + 4; i += 2) {
        EXPECT_TRUE(menu->items()[i].flags & kit::mf::Separator);
        EXPECT_EQ(menu->items()[i + 1].id, IDC_DEV_SYS_INFO);
        EXPECT_EQ(menu->items()[i + 1].text, "&About Recording");
    }
    ASSERT_TRUE(kit::test::chooseSysCommand(*dlg, IDC_DEV_SYS_INFO));
    // The low four bits of a system command do not belong to its id, so + 0xF still reaches the
    // same item while + 0x10 below is another command.
    ASSERT_TRUE(kit::test::chooseSysCommand(*dlg, IDC_DEV_SYS_INFO + 0xF));
    EXPECT_EQ(model->infoCount, 2);
    kit::test::chooseSysCommand(*dlg, IDC_DEV_SYS_INFO + 0x10);
    EXPECT_EQ(model->infoCount, 2);
}

TEST_F(DeviceDlgTest, MouseMovesReachTheModelWithTheControlId)
{
    RecordingModel* model = nullptr;
    auto dlg = MakeRecordingWindow(model);
    dlg->showWindow(kit::SwShowNormal);
    kit::Rect row{5, 10, 5 + dlg->m_nRowWidth, 10 + dlg->m_nRowHeight};
    dlg->AddLabel("label", row, 4020, 1);
    dlg->AddHexEdit(kit::Rect{5, 60, 150, 100}, 4021, nullptr, 0, 0, 0);

    kit::test::moveMouse(*dlg, {200, 120});  // the window's free area
    ASSERT_TRUE(kit::test::moveMouseOnto(*dlg, 4020));
    ASSERT_TRUE(kit::test::moveMouseOnto(*dlg, 4021));  // hex views do not report
    // The free area reports the id 0 and the label its own id. The hex view adds nothing, so the
    // list ends after two moves.
    EXPECT_EQ(model->mouseOver, (std::vector<unsigned>{0, 4020}));
}

TEST_F(DeviceDlgTest, LabelTextsKeepTrailingBlanksForTheRefresh)
{
    auto dlg = MakeWindow("TMP_DEVICE");
    dlg->SetLabelText(IDC_DEV_ADDR_STATUS, "addr  : 0x40(read)", 1);
    EXPECT_EQ(Text(*dlg, IDC_DEV_ADDR_STATUS), "addr  : 0x40(read)");
    // The label keeps the text with 74 blanks added, while the control shows it without them at
    // first. The show writes the kept text into the control, so the blanks then appear there too.
    EXPECT_EQ(dlg->m_labels[1]->m_strText, "addr  : 0x40(read)" + std::string(74, ' '));
    dlg->showWindow(kit::SwShowNormal);
    EXPECT_EQ(Text(*dlg, IDC_DEV_ADDR_STATUS), "addr  : 0x40(read)" + std::string(74, ' '));

    // The text is looked up among the window's labels only. For the id of another control the call
    // changes nothing.
    dlg->SetLabelText(2022, "Real write time", 1);  // a check box, not a label
    EXPECT_EQ(Text(*dlg, 2022), "");
}

TEST_F(DeviceDlgTest, HexViewShowsItsOwnCopy)
{
    RecordingModel* model = nullptr;
    auto dlg = MakeRecordingWindow(model);
    uint8_t bytes[12] = {0x41, 0x42, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    dlg->AddHexEdit(kit::Rect{5, 60, 200, 120}, 4030, bytes, 12, 0x100, 0);
    CDeviceHexEdit* view = dlg->m_hexEdits[0];
    // Changes the caller's array after the view was filled. The view must still show 0x41, so a
    // model may change or free its buffer and has to call SetHexData to show the new bytes.
    bytes[0] = 0x99;
    EXPECT_EQ(view->data()[0], 0x41);
    EXPECT_EQ(view->bytesPerRow(), 8);
    // The row label is the start address given to AddHexEdit, 0x100, and not an offset from 0.
    EXPECT_EQ(view->rowText(0).substr(0, 4), "0100");
    dlg->SetHexData(4030, bytes, 2);
    // SetHexData replaces the whole content, length included: of the twelve bytes two are left.
    EXPECT_EQ(view->data(), (std::vector<uint8_t>{0x99, 0x42}));
}

TEST_F(DeviceDlgTest, ChipParamAndExtraLineServices)
{
    auto dlg = MakeWindow("TMP_DEVICE", 0, {{"AddConnect", "INT"}});
    std::string kv[2] = {"AddConnect", ""};
    // The array carries the key in kv[0] and takes the value in kv[1]. On a miss the result is 0
    // and kv[1] is left alone, so a caller can put a default there first.
    EXPECT_EQ(dlg->GetChipParam(kv), 1);
    EXPECT_EQ(kv[1], "INT");
    std::string missing[2] = {"Nothing", "kept"};
    EXPECT_EQ(dlg->GetChipParam(missing), 0);
    EXPECT_EQ(missing[1], "kept");

    dlg->m_info.ADD1_Info = ModuleHost::PortBit({2, 3}, "INT");
    // Needs ADD1_Info filled in first, since it tells which pin to write. Port 2, bit 3 is the
    // mask 0x08 in the port latch.
    dlg->SetAdd1Line(0);
    EXPECT_EQ(m_host.host().portLatch(2) & 0x08, 0);
    dlg->SetAdd1Line(0x08);
    EXPECT_EQ(m_host.host().portLatch(2) & 0x08, 0x08);
    PinInfo notSfr = ModuleHost::PortBit({2, 4}, "X");
    notSfr.SFR = 0;
    WritePinSfr(notSfr, 0);
    // With SFR at 0 the pin is not written, so the bit keeps its high level although a 0 was
    // passed.
    EXPECT_EQ(m_host.host().portLatch(2) & 0x10, 0x10);
}

// --- the look ----------------------------------------------------------------

TEST_F(DeviceDlgTest, PlaceholderWindowPicturesCollapsedAndExpanded)
{
    auto dlg = MakeWindow("TMP_DEVICE", 0);
    dlg->SetLabelText(IDC_DEV_ADDR_STATUS, "addr  : 0x40(write)", 1);
    dlg->showWindow(kit::SwShowNormal);
    const char* dir = std::getenv("WENDRA_BIN_DIR");
    const std::string base = dir != nullptr ? dir : ".";
    // Lets the pending paint events run first, since the picture would otherwise show a window
    // that is not fully drawn.
    kit::test::processEvents();
    EXPECT_TRUE(kit::grabPng(*dlg, base + "/device-window-collapsed.png"));

    // Expanded before the entries are stored, so the one refresh after the loop moves all six into
    // the visible list.
    dlg->OnAdvance();
    for (int n = 1; n <= 6; ++n) {
        LogEntry e = Entry(n);
        // Stays within the ten images of the list, and each of the six rows shows another icon.
        e.icon = n % 10;
        e.channel = n % 2 ? LogEntry::Line::Scl : LogEntry::Line::Sda;
        dlg->StoreLogEntry(e);
    }
    dlg->RefreshLog();
    kit::test::processEvents();
    // The test only proves that the picture was written. How the window looks has to be judged by
    // opening the file.
    EXPECT_TRUE(kit::grabPng(*dlg, base + "/device-window-expanded.png"));

    // The bitmaps, four times enlarged.
    for (auto [image, name] : {std::pair{artwork::LogIcons(), "bitmap-185.png"},
                               std::pair{artwork::AdvanceIcons(), "bitmap-2013.png"},
                               std::pair{artwork::InfoPicture(), "bitmap-2016.png"}})
        EXPECT_TRUE(image.scaled(image.size() * 4).save(QString::fromStdString(base + "/" + name)));
}

}  // namespace
