// The symbol popup: the host's listings as the readers take them apart, the
// classes and filters of the list, the excluded core registers, the hover
// tip, the filter buttons with the device list window's copy, and the pick.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/Format.h"
#include "kit/TestSupport.h"
#include "setup/AddDeviceFixture.h"
#include "support/Files.h"
#include "support/MessageBoxRecorder.h"

namespace {

// Drives the popup with mouse, buttons and typed text and compares the items, tips and dialog
// fields that result; three plain tests first check the sort, the type lines and the SFR
// exclusion. Opening makes the host write publics.dat and vtreg.dat into the current directory;
// the readers turn them into m_publics and m_vtregs, these merge into m_symbols, and Refill shows
// the names that pass the three filters. Whatever must be in the listings therefore has to be
// defined before Open. Changes made directly to the popup's fields reach the list through Refill.
class SymbolPopupTest : public test::AddDeviceFixture {
protected:
    SymbolPopupTest() : AddDeviceFixture("wendra-popup-") {}

    // Moves the mouse onto the middle of an item, x pixels from the left; the
    // item is scrolled into view first when it is not.
    void HoverItem(int index, int x = 30)
    {
        const kit::Rect client = Symbols().getClientRect();
        // An item counts as out of view when its bottom edge lies below the client area or its
        // index comes before the top one; it then becomes the top item, as far as the list can
        // scroll.
        if (Symbols().getItemRect(index).bottom > client.bottom || index < Symbols().getTopIndex())
            Symbols().setTopIndex(index);
        kit::test::processEvents();
        // The rectangle is read again here, because the scroll has moved the item and the earlier
        // one would aim at another row.
        const kit::Rect r = Symbols().getItemRect(index);
        kit::test::moveMouse(Symbols(), {x, (r.top + r.bottom) / 2});
        kit::test::processEvents();
    }
    std::vector<std::string> TipLines()
    {
        CTipEntry* tip = Popup().m_tip.FindTip(IDC_SYMBOL_LIST);
        // Without a tip the result is empty, so a comparison with expected lines fails instead of
        // reading through a null pointer.
        return tip ? tip->m_lines : std::vector<std::string>{};
    }
    int IndexOf(const std::string& item) const
    {
        const std::vector<std::string> items = Items();
        const auto at = std::find(items.begin(), items.end(), item);
        // Finds the first match with exact letter case, or -1. Of a name listed twice only the
        // upper one can be reached this way.
        return at == items.end() ? -1 : static_cast<int>(at - items.begin());
    }
};

}  // namespace

TEST(SymbolNames, SortNoCaseIgnoresTheLetterCase)
{
    // The input tells the two ways of folding apart: '_' is 0x5F, so it would follow the letters
    // if they were compared as upper case (up to 0x5A). Alpha is a prefix of ALPHA2 and b of beta,
    // so the shorter name comes first.
    std::vector<std::string> names = {"beta", "Alpha", "_x", "ALPHA2", "b", "P1(D:0x90)"};
    SortNoCase(names);
    // Letters compare as lower case, so '_' sorts before them.
    EXPECT_EQ(names, (std::vector<std::string>{"_x", "Alpha", "ALPHA2", "b", "beta", "P1(D:0x90)"}));
    std::vector<std::string> none;
    SortNoCase(none);
    EXPECT_TRUE(none.empty());
}

TEST(SymbolNames, TypeLines)
{
    struct Case {
        uint32_t type;
        const char* line;
    };
    // Codes without a name give an empty line: 19 lies just past field (18) and 254 just before
    // undef (255), which has a text of its own.
    for (const Case& c : {Case{0, "Typ: void"}, Case{1, "Typ: bit"}, Case{3, "Typ: uchar"}, Case{10, "Typ: float"},
                          Case{18, "Typ: field"}, Case{255, "Typ: undef"}, Case{19, ""}, Case{254, ""}})
        EXPECT_EQ(SymbolTypeLine(c.type), c.line) << c.type;
}

TEST(SymbolNames, OnlyTheCoreRegistersAndPswBitsAreExcluded)
{
    // The top byte 0xF0 is the space and the rest the address. A bit is stored as byte address * 8
    // + bit number, so 0xD0 * 8 = 0x680 is bit 0 of the PSW at 0xD0, and 0x6C4 is bit 4 of 0xD8.
    for (uint32_t v : {0xF0000081u, 0xF0000082u, 0xF0000083u, 0xF00000D0u, 0xF00000E0u, 0xF00000F0u, 0xF0000680u,
                       0xF0000681u, 0xF0000682u, 0xF0000685u, 0xF0000686u, 0xF0000687u, 0xF00006C4u})
        EXPECT_FALSE(CSymbolListBox::IsListedSfr(v)) << std::hex << v;
    // The neighbours stay listed: 0x683 and 0x684 are the register bank bits of the PSW, of which
    // RS0 appears in the lists below. 0x00000081 has the address of an excluded register but not
    // its space, so the whole value has to match.
    for (uint32_t v : {0xF0000080u, 0xF0000090u, 0xF0000683u, 0xF0000684u, 0xF00006C3u, 0xF0000084u, 0x00000081u})
        EXPECT_TRUE(CSymbolListBox::IsListedSfr(v)) << std::hex << v;
}

// The host's own listings, requested and read for every opening: the
// firmware's symbols and the host's VTREGs, each item in its class.
TEST_F(SymbolPopupTest, ListsTheHostsSymbolsByClassUnderTheFilters)
{
    // Defined before Open, because the listing is requested while the popup opens.
    host.host().defineVtreg("VOLT", AGSI_VTR_FLOAT, 0);
    Filters(1, 1, 1);
    Open();
    EXPECT_TRUE(test::ReadAll("publics.dat").find("P1") != std::string::npos);
    EXPECT_TRUE(test::ReadAll("vtreg.dat").find("VOLT") != std::string::npos);
    EXPECT_EQ(Items(), (std::vector<std::string>{"count", "flag", "fval", "ibuf", "MYBIT", "P1", "PORT0", "PORT1",
                                                 "PORT2", "PORT3", "RS0", "shade", "table", "VOLT", "wide"}));
    struct Case {
        const char* item;
        int image;
    };
    // The class is kept as the item data, which is also the image number. It need not match the
    // memory space: ibuf lies in IDATA and counts as virtual, and shade has the XDATA image
    // although its tip names no place.
    for (const Case& c : {Case{"count", kImageData}, Case{"table", kImageXdata}, Case{"shade", kImageXdata},
                          Case{"P1", kImageSfr}, Case{"MYBIT", kImageSfr}, Case{"flag", kImageSfr},
                          Case{"ibuf", kImageVirtual}, Case{"PORT1", kImageVirtual}, Case{"VOLT", kImageVirtual}}) {
        const int index = IndexOf(c.item);
        ASSERT_GE(index, 0) << c.item;
        EXPECT_EQ(Symbols().getItemData(index), static_cast<std::uintptr_t>(c.image)) << c.item;
    }

    // Each filter alone; with none, the unnamed space stays.
    struct FilterCase {
        int virt, sfr, pub;
        std::vector<std::string> items;
    };
    // The groups share only shade: 4 SFR, 6 virtual and 4 public names plus shade make the 15
    // items listed above with all filters on.
    const std::vector<FilterCase> filters = {
        {0, 1, 0, {"flag", "MYBIT", "P1", "RS0", "shade"}},
        {1, 0, 0, {"ibuf", "PORT0", "PORT1", "PORT2", "PORT3", "shade", "VOLT"}},
        {0, 0, 1, {"count", "fval", "shade", "table", "wide"}},
        {0, 0, 0, {"shade"}},
        {2, 2, 2, {"shade"}},  // a filter is on only when it is 1
    };
    for (const FilterCase& f : filters) {
        Symbols().m_bShowVirtual = f.virt;
        Symbols().m_bShowSfr = f.sfr;
        Symbols().m_bShowPublic = f.pub;
        // The fields are set without a button click, so the list has to be refilled by hand. The
        // listings are not read again for this.
        Symbols().Refill();
        EXPECT_EQ(Items(), f.items) << f.virt << f.sfr << f.pub;
    }
}

TEST_F(SymbolPopupTest, ListingLinesAsTheReadersTakeThemApart)
{
    Filters(1, 1, 1);
    Open();
    // Emptied so that the entries checked below come only from the two files written here.
    // m_symbols is not cleared, and its check further down shows that the reads build it anew.
    Popup().m_publics.clear();
    Popup().m_vtregs.clear();
    // The first word is taken as the address and the second as the name, but only when a blank
    // follows the name. The address is not checked: "P1name name2 " gives name2(P1name). Runs of
    // blanks and tabs before the address are skipped, and further words are ignored.
    test::WriteAll("publics.dat",
                   "  D:0x30 count uchar\n"
                   "D:0x31 lonely\n"              // nothing after the name
                   "  C:0x0123 main func\n"       // code
                   "X:0x0100 tail  C:0x9 x\n"      // " C:0x" anywhere
                   "\n"
                   "justone\n"
                   "\t I:0x90   ibuf   uchar extra\n"
                   "P1name name2 \r\n");
    test::WriteAll("vtreg.dat",
                   "PORT1: uchar, 0xFF\n"
                   "NOCOMMA: ulong\n"              // no comma: the last recognised type
                   "  SPACED  : uint, 0\n"         // blanks before the colon stay
                   "ODD: double, 1\n"              // an unknown word: the last recognised type
                   "no colon here\n"
                   "VOLT:float,0\n");
    Popup().ReadPublics();
    Popup().ReadVtregs();
    EXPECT_EQ(Popup().m_publics, (std::vector<std::string>{"count(D:0x30)", "ibuf(I:0x90)", "name2(P1name)"}));
    std::vector<std::pair<std::string, int>> vtregs;
    for (const SymbolEntry& e : Popup().m_vtregs)
        vtregs.emplace_back(e.name, e.type);
    // The type carries over from line to line: NOCOMMA says ulong but keeps 3 from PORT1, and ODD
    // keeps 5 from SPACED. The line without a colon gives no entry and does not disturb the type.
    EXPECT_EQ(vtregs, (std::vector<std::pair<std::string, int>>{
                          {"PORT1", 3}, {"NOCOMMA", 3}, {"SPACED  ", 5}, {"ODD", 5}, {"VOLT", 10}}));
    // Public names keep their address here, VTREGs have the name alone, and both are sorted
    // together without regard to case. The list box shows only the part before the bracket.
    EXPECT_EQ(Popup().m_symbols, (std::vector<std::string>{"count(D:0x30)", "ibuf(I:0x90)", "name2(P1name)",
                                                           "NOCOMMA", "ODD", "PORT1", "SPACED  ", "VOLT"}));

    // Before any recognised type a line's type is undefined; a name in both
    // listings is listed twice.
    Popup().m_publics.clear();
    Popup().m_vtregs.clear();
    test::WriteAll("publics.dat", "V:0x1 PORT1 uchar\n");
    test::WriteAll("vtreg.dat", "FIRST: what, 1\nPORT1: uchar, 1\n");
    Popup().ReadPublics();
    Popup().ReadVtregs();
    ASSERT_EQ(Popup().m_vtregs.size(), 2u);
    // The earlier read ended with VOLT as float (10), so 255 here also shows that the remembered
    // type starts afresh with each read.
    EXPECT_EQ(Popup().m_vtregs[0].type, 255);
    Symbols().Refill();
    EXPECT_EQ(Items(), (std::vector<std::string>{"FIRST", "PORT1", "PORT1"}));
}

TEST_F(SymbolPopupTest, AMissingListingIsReportedAndTheOtherStillRead)
{
    test::MessageBoxRecorder boxes;
    kit::test::ScopedMessageBoxHook answer([](const std::string&, unsigned) { return kit::IdOk; });
    Filters(1, 1, 1);
    Open();
    // Boxes from the opening must not count towards the single one expected below.
    boxes.Clear();
    std::filesystem::remove("publics.dat");
    Popup().m_publics.clear();
    // Only the publics are read again. m_vtregs still holds what Open read, and the failed read
    // must leave it alone.
    Popup().ReadPublics();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("publics.dat"), std::string::npos) << boxes.Texts()[0];
    EXPECT_NE(boxes.Texts()[0].find("not found"), std::string::npos) << boxes.Texts()[0];
    EXPECT_TRUE(Popup().m_publics.empty());
    EXPECT_FALSE(Popup().m_vtregs.empty());
}

TEST_F(SymbolPopupTest, HoverTipNamesPlaceAndType)
{
    host.host().defineVtreg("VOLT", AGSI_VTR_FLOAT, 0);
    Filters(1, 1, 1);
    Open();
    // GHOST has a type but no address, so its tip takes "int" from this entry. NOBODY, added to
    // m_symbols only, has neither and falls back to undef.
    Popup().m_vtregs.push_back({"GHOST", 4});  // listed by name only
    Popup().m_symbols.push_back("GHOST");
    Popup().m_symbols.push_back("NOBODY");
    for (int i = 0; i < 20; ++i)  // more items than the list shows, so that it scrolls
        Popup().m_symbols.push_back(Format("filler%02d", i));
    // The names were appended at the end, so they are sorted again to restore the order in which
    // the readers leave the list.
    SortNoCase(Popup().m_symbols);
    Symbols().Refill();
    Popup().showWindow(kit::SwShowNoActivate);
    kit::test::processEvents();

    struct Case {
        const char* item;
        std::vector<std::string> lines;
    };
    // A bit's place is written as byte address, ^ and bit number: 0xb0^4 stands for 0xB0 * 8 + 4 =
    // 0x584. A place that cannot be named still takes up the first line, empty or with dashes, so
    // the type stays on the second.
    const std::vector<Case> cases = {
        {"count", {"DATA: 0x30", "Typ: uchar"}},
        {"table", {"XDATA: 0x100", "Typ: uchar"}},
        {"ibuf", {"IDATA: 0x90", "Typ: uchar"}},
        {"shade", {"", "Typ: uchar"}},
        {"P1", {"SFR: 0x90", "Typ: uchar"}},
        {"MYBIT", {"SFR: 0xb0^4", "Typ: bit"}},
        {"fval", {"DATA: 0x40", "Typ: float"}},
        {"VOLT", {"VTREG: ----", "Typ: float"}},
        {"GHOST", {"VTREG: ----", "Typ: int"}},
        {"NOBODY", {"VTREG: ----", "Typ: undef"}},
    };
    for (const Case& c : cases) {
        const int index = IndexOf(c.item);
        ASSERT_GE(index, 0) << c.item;
        HoverItem(index);
        EXPECT_EQ(TipLines(), c.lines) << c.item;
        EXPECT_EQ(Popup().m_tip.m_nShownId, static_cast<unsigned>(IDC_SYMBOL_LIST)) << c.item;
        EXPECT_GT(Popup().m_tip.m_nBoxWidth, 0) << c.item;
    }

    // Scrolling the list with the wheel removes the tip.
    HoverItem(0);
    // The tip has to exist before the wheel turns; otherwise its absence afterwards would prove
    // nothing.
    ASSERT_NE(Popup().m_tip.FindTip(IDC_SYMBOL_LIST), nullptr);
    kit::test::wheel(Symbols(), -120, {30, 20});
    kit::test::processEvents();
    EXPECT_GT(Symbols().getTopIndex(), 0);
    EXPECT_EQ(Popup().m_tip.FindTip(IDC_SYMBOL_LIST), nullptr);

    // Sideways moves and moves below the last item leave the tip alone.
    Symbols().m_bShowVirtual = 0;
    Symbols().m_bShowPublic = 0;
    Symbols().Refill();
    HoverItem(IndexOf("P1"), 30);
    const kit::Point last = Symbols().m_ptLastMouse;
    HoverItem(IndexOf("count"), 30);
    HoverItem(IndexOf("P1"), 30);
    // Only x changes, from 30 to 50, on the row the mouse is already on. The remembered point must
    // keep the old x, which shows that the move was ignored.
    HoverItem(IndexOf("P1"), 50);
    EXPECT_EQ(Symbols().m_ptLastMouse, last);
    EXPECT_EQ(TipLines(), (std::vector<std::string>{"SFR: 0x90", "Typ: uchar"}));
    const kit::Rect lastItem = Symbols().getItemRect(Symbols().getCount() - 1);
    // Makes sure that the point 10 pixels below the last item is still inside the list, so that
    // the move reaches it but hits no item.
    ASSERT_LT(lastItem.bottom + 20, Symbols().getClientRect().bottom);
    kit::test::moveMouse(Symbols(), {30, lastItem.bottom + 10});
    EXPECT_EQ(Symbols().m_ptLastMouse, last);
    EXPECT_EQ(TipLines(), (std::vector<std::string>{"SFR: 0x90", "Typ: uchar"}));
}

TEST_F(SymbolPopupTest, FilterButtonsChangeTheListAndTheDeviceListsCopy)
{
    Filters(0, 1, 0);
    Open();
    Popup().showWindow(kit::SwShowNoActivate);
    kit::test::processEvents();
    const std::vector<std::string> sfrOnly = {"flag", "MYBIT", "P1", "RS0", "shade"};
    ASSERT_EQ(Items(), sfrOnly);

    struct Step {
        int button;
        int virt, sfr, pub;
        size_t count;
    };
    // Each step toggles one filter on top of the state before it, so the order matters. The counts
    // add up from shade (1), SFR (4), public (4) and virtual (5, as no VTREG is defined here): the
    // first step gives 1 + 4 + 4 = 9 and the third 1 + 4 + 5 = 10.
    const Step steps[] = {
        {IDC_FILTER_PUBLIC, 0, 1, 1, 9},
        {IDC_FILTER_SFR, 0, 0, 1, 5},
        {IDC_FILTER_VIRTUAL, 1, 0, 1, 10},
        {IDC_FILTER_PUBLIC, 1, 0, 0, 6},
        {IDC_FILTER_SFR, 1, 1, 0, 10},
        {IDC_FILTER_VIRTUAL, 0, 1, 0, 5},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(kit::test::clickControl(Popup(), s.button));
        kit::test::processEvents();
        EXPECT_EQ(Items().size(), s.count) << s.button;
        // Read from the device list window, not from the popup: a click has to update both at
        // once.
        EXPECT_EQ(list->m_bShowVirtual, s.virt) << s.button;
        EXPECT_EQ(list->m_bShowSfr, s.sfr) << s.button;
        EXPECT_EQ(list->m_bShowPublic, s.pub) << s.button;
    }
    EXPECT_EQ(Items(), sfrOnly);

    // The filters are kept per project with the device list window.
    dialog.reset();
    host.toggleList();
    // The first toggle closes the window and stores its filters, the second creates a new one that
    // loads them. The old pointer is no longer valid, so list is set again.
    list = host.toggleList();
    EXPECT_EQ(list->m_bShowSfr, 1);
    EXPECT_EQ(list->m_bShowPublic, 0);
}

TEST_F(SymbolPopupTest, DoubleClickPicksIntoTheActiveEntryAndHides)
{
    Filters(0, 1, 0);
    Open();
    // Typing into entry 1 brings up the popup and makes this entry the target of the pick, which
    // replaces the typed "MY" instead of adding to it.
    Type(1, "MY");
    ASSERT_EQ(Popup().m_bShown, 1);
    ASSERT_TRUE(Popup().isWindowVisible());
    ASSERT_TRUE(kit::test::doubleClickRow(Symbols(), IndexOf("P1")));
    kit::test::processEvents();
    EXPECT_EQ(Entry(1).getWindowText(), "P1");
    EXPECT_EQ(dialog->m_strSda, "P1");
    EXPECT_EQ(Popup().m_bShown, 0);
    EXPECT_FALSE(Popup().isWindowVisible());
    // The pick is resolved at once: space 0xF0 with address 0x90, and a mask of 0xFF because P1 is
    // a whole byte. Entry 0 stays empty, so only the active pin was changed.
    EXPECT_EQ(dialog->m_pins[1].Address.val, 0xF0000090u);
    EXPECT_EQ(dialog->m_pins[1].MASK, 0xFF);
    EXPECT_EQ(dialog->m_pins[0].Address.Name, "");
}
