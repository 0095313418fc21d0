// Connection-entry resolution through the dialog's entries: texts typed or
// pasted resolve into lines, a text that names nothing moves the popup to the
// nearest symbol, and Up, Down, the wheel, Enter and clicks move through the
// popup and take a symbol.
#include <gtest/gtest.h>

#include "kit/TestSupport.h"
#include "setup/AddDeviceFixture.h"

namespace {

class EntryResolutionTest : public test::AddDeviceFixture {
protected:
    EntryResolutionTest() : AddDeviceFixture("wendra-resolve-") {}

    void SelectItem(const std::string& item)
    {
        const int index = Symbols().findStringExact(-1, item);
        ASSERT_GE(index, 0) << item;
        Symbols().setCurSel(index);
    }
    void HidePopup()
    {
        Popup().showWindow(kit::SwHide);
        Popup().m_bShown = 0;
    }
};

}  // namespace

TEST_F(EntryResolutionTest, TextsResolveIntoLines)
{
    host.host().defineVtreg("VOLT", AGSI_VTR_FLOAT, 0);
    Filters(1, 1, 1);
    Open();
    struct Case {
        const char* text;
        bool typed;  // else pasted at once
        uint32_t ok;
        uint64_t val;
        uint8_t mask;
        uint32_t sfr, vtreg, type, length;
        const char* entryAfter;
    };
    const Case cases[] = {
        {"P1.2", true, 1, 0xF0000090, 0x04, 1, 0, 3, 1, "P1.2"},
        {"P1^2", true, 1, 0xF0000090, 0x04, 1, 0, 3, 1, "P1^2"},
        {"P1 . 2", true, 1, 0xF0000090, 0x04, 1, 0, 3, 1, "P1 . 2"},
        {"P1.", true, 1, 0xF0000090, 0x00, 1, 0, 3, 1, "P1."},
        {"P1.9", true, 1, 0xF0000090, 0x00, 1, 0, 3, 1, "P1.9"},
        {"P1.33", true, 1, 0xF0000090, 0x02, 1, 0, 3, 1, "P1.33"},
        {"P1.x", false, 1, 0xF0000090, 0x00, 1, 0, 3, 1, "P1.x"},  // no number: no bit
        {"P1", true, 1, 0xF0000090, 0xFF, 1, 0, 3, 1, "P1"},
        {"MYBIT", true, 1, 0xF00000B0, 0x10, 1, 0, 1, 0, "MYBIT"},
        {"MYBIT.2", false, 1, 0xF00000B0, 0x10, 1, 0, 1, 0, "MYBIT"},
        {"flag", true, 1, 0xF0000020, 0x08, 0, 0, 1, 0, "flag"},
        {"count", true, 1, 0xF0000030, 0xFF, 0, 0, 3, 1, "count"},
        {"table", true, 1, 0x01000100, 0xFF, 0, 0, 3, 1, "table"},
        {"wide", true, 1, 0xF0000050, 0xFF, 0, 0, 8, 4, "wide"},
        {"fval.1", false, 1, 0xF0000040, 0x02, 0, 0, 10, 4, "fval"},
        {"PORT1.3", true, 1, 0, 0x08, 0, 1, 3, 1, "PORT1.3"},
        {"PORT1", true, 1, 0, 0xFF, 0, 1, 3, 1, "PORT1"},
        {"VOLT.1", false, 1, 0, 0x02, 0, 1, 10, 4, "VOLT"},
    };
    for (const Case& c : cases) {
        Entry(0).setWindowText("");
        if (c.typed)
            Type(0, c.text);
        else
            Paste(0, c.text);
        const PinInfo& pin = dialog->m_pins[0];
        EXPECT_EQ(pin.Address.Ok, c.ok) << c.text;
        EXPECT_EQ(pin.Address.val, c.val) << c.text;
        EXPECT_EQ(pin.MASK, c.mask) << c.text;
        EXPECT_EQ(pin.SFR, c.sfr) << c.text;
        EXPECT_EQ(pin.VTREG, c.vtreg) << c.text;
        EXPECT_EQ(pin.Address.type, c.type) << c.text;
        EXPECT_EQ(pin.length, c.length) << c.text;
        EXPECT_EQ(Entry(0).getWindowText(), c.entryAfter) << c.text;
        EXPECT_EQ(dialog->m_strScl, c.entryAfter) << c.text;
    }
    // The other pins are untouched.
    EXPECT_EQ(dialog->m_pins[1].Address.type, 255u);
    EXPECT_EQ(dialog->m_pins[1].Address.Name, "");
}

TEST_F(EntryResolutionTest, NamesThatResolveNotLeaveThePinUnresolved)
{
    Filters(1, 1, 1);
    Open();
    Type(1, "PORT1.3");
    ASSERT_EQ(dialog->m_pins[1].VTREG, 1u);
    Entry(1).setWindowText("");
    Type(1, "port1.3");  // VTREG names are case-sensitive
    const PinInfo& pin = dialog->m_pins[1];
    EXPECT_EQ(pin.Address.Ok, 0u);
    EXPECT_EQ(pin.VTREG, 0u);
    EXPECT_EQ(pin.SFR, 0u);
    EXPECT_EQ(pin.Address.val, 0u);
    EXPECT_EQ(pin.Address.type, 255u);
    EXPECT_EQ(Popup().m_bShown, 1);
    EXPECT_TRUE(Popup().isWindowVisible());

    // An empty text keeps the last resolution but for the two flags.
    Type(0, "P1.2");
    Entry(0).setWindowText("");
    EXPECT_EQ(dialog->m_pins[0].Address.val, 0xF0000090u);
    EXPECT_EQ(dialog->m_pins[0].MASK, 0x04);
    EXPECT_EQ(dialog->m_pins[0].SFR, 0u);
}

// What names nothing searches the popup for its nearest item.
TEST_F(EntryResolutionTest, CompletionSearch)
{
    host.host().defineVtreg("XYQ", AGSI_VTR_BYTE, 0);
    host.host().defineVtreg("XYZA", AGSI_VTR_BYTE, 0);
    host.host().defineVtreg("B^3Z", AGSI_VTR_BYTE, 0);
    Filters(1, 1, 1);
    Open();
    struct Case {
        const char* text;
        const char* selected;
    };
    const Case cases[] = {
        {"XYZ.3", "XYZA"},   // XYZ.3, XYZ. and XYZ before XY
        {"XYW", "XYQ"},      // XYW, then XY
        {"Q.B^3", "B^3Z"},   // the search starts after the first '.'
        {"Pz", "MYBIT"},     // not a P item: the letters below P, from O down
        {"   ", "XYQ"},      // "a", then the characters below it
        {"#", "B^3Z"},       // down to the empty string: the first item
        {"pO", "PORT0"},     // case-insensitive
    };
    for (const Case& c : cases) {
        Entry(2).setWindowText("");
        Entry(0).setWindowText("");
        Symbols().setCurSel(-1);
        Type(0, c.text);
        EXPECT_EQ(Selected(), c.selected) << c.text;
        EXPECT_EQ(Popup().m_bShown, 1) << c.text;
    }

    // A text whose last character is its separator ends without a search.
    for (const char* text : {"Q.B^", "X.", "QQ^"}) {
        SelectItem("table");
        HidePopup();
        Entry(0).setWindowText(text);
        kit::test::processEvents();
        EXPECT_EQ(Selected(), "table") << text;
        EXPECT_EQ(Popup().m_bShown, 0) << text;
        EXPECT_FALSE(Popup().isWindowVisible()) << text;
    }

    // With an empty list the popup opens with nothing selected.
    Popup().m_symbols.clear();
    Symbols().Refill();
    HidePopup();
    Entry(0).setWindowText("");
    Type(0, "zz");
    EXPECT_EQ(Symbols().getCurSel(), kit::LbErr);
    EXPECT_EQ(Popup().m_bShown, 1);
}

TEST_F(EntryResolutionTest, ResolvedTextSelectsTheItemItBeginsAndThePopupStaysBelowTheEntry)
{
    Filters(1, 1, 1);
    Open();
    Type(1, "PORT2");
    EXPECT_EQ(Selected(), "PORT2");
    const kit::Rect entry = Entry(1).getWindowRect();
    const kit::Rect popup = Popup().getWindowRect();
    EXPECT_EQ(popup.left, entry.left);
    EXPECT_EQ(popup.top, entry.bottom);

    // Moving the dialog moves the popup with the entry.
    const kit::Rect at = dialog->getWindowRect();
    dialog->moveWindow(at.left + 40, at.top + 30, at.width(), at.height());
    kit::test::processEvents();
    EXPECT_EQ(Popup().getWindowRect().left, Entry(1).getWindowRect().left);
    EXPECT_EQ(Popup().getWindowRect().top, Entry(1).getWindowRect().bottom);
    EXPECT_EQ(Popup().getWindowRect().width(), popup.width());
    EXPECT_EQ(Popup().getWindowRect().height(), popup.height());
}

TEST_F(EntryResolutionTest, KeysAndWheelMoveTheSelectionWithoutWrapping)
{
    Filters(1, 1, 1);
    Open();
    Type(0, "co");
    ASSERT_EQ(Symbols().getCurSel(), 0);
    const int last = Symbols().getCount() - 1;
    ASSERT_GE(last, 5);

    struct Step {
        const char* what;
        int start;
        int expected;
    };
    auto up = [this] { kit::test::pressKey(Entry(0), kit::vk::Up); };
    auto down = [this] { kit::test::pressKey(Entry(0), kit::vk::Down); };
    auto forward3 = [this] { kit::test::wheel(Entry(0), 360, {5, 5}); };
    auto backward3 = [this] { kit::test::wheel(Entry(0), -360, {5, 5}); };
    auto backward1 = [this] { kit::test::wheel(Entry(0), -120, {5, 5}); };
    auto halfNotch = [this] { kit::test::wheel(Entry(0), -119, {5, 5}); };
    const std::vector<std::pair<Step, std::function<void()>>> steps = {
        {{"Up at the first", 0, 0}, up},
        {{"Down", 0, 1}, down},
        {{"Up", 2, 1}, up},
        {{"Down at the last", last, last}, down},
        {{"forward three at the second", 1, 1}, forward3},
        {{"backward three at the second", 1, 4}, backward3},
        {{"backward one", 4, 5}, backward1},
        {{"less than a notch", 4, 4}, halfNotch},
    };
    for (const auto& [step, action] : steps) {
        Symbols().setCurSel(step.start);
        action();
        kit::test::processEvents();
        EXPECT_EQ(Symbols().getCurSel(), step.expected) << step.what;
    }
    EXPECT_EQ(Entry(0).getWindowText(), "co");
}

TEST_F(EntryResolutionTest, EnterAndAClickIntoTheActiveEntryTakeTheSelection)
{
    Filters(1, 1, 1);
    Open();
    Type(0, "PO");
    SelectItem("P1");
    kit::test::pressKey(Entry(0), kit::vk::Return);
    kit::test::processEvents();
    EXPECT_EQ(Entry(0).getWindowText(), "P1");
    EXPECT_EQ(dialog->m_pins[0].Address.val, 0xF0000090u);
    EXPECT_EQ(dialog->m_pins[0].MASK, 0xFF);
    EXPECT_EQ(Popup().m_bShown, 0);
    EXPECT_TRUE(dialog->isWindowVisible()) << "Enter never reaches OK";

    // Enter with the popup hidden does nothing.
    kit::test::pressKey(Entry(0), kit::vk::Return);
    kit::test::processEvents();
    EXPECT_EQ(Entry(0).getWindowText(), "P1");
    EXPECT_TRUE(dialog->isWindowVisible());
    EXPECT_TRUE(list->m_devices.empty());

    // A click into another entry makes it the active one; a second click
    // takes the selection into it.
    kit::test::leftClick(Entry(1), {5, 5});
    kit::test::processEvents();
    EXPECT_EQ(dialog->m_nActiveEntry, 1);
    EXPECT_EQ(Popup().m_bShown, 1);
    SelectItem("MYBIT");
    kit::test::leftClick(Entry(1), {5, 5});
    kit::test::processEvents();
    EXPECT_EQ(Entry(1).getWindowText(), "MYBIT");
    EXPECT_EQ(dialog->m_pins[1].MASK, 0x10);
    EXPECT_EQ(dialog->m_pins[1].Address.val, 0xF00000B0u);
    EXPECT_EQ(Popup().m_bShown, 0);
    EXPECT_EQ(Entry(0).getWindowText(), "P1");
}

TEST_F(EntryResolutionTest, EnterInTheSecondExtraLineTakesTheSelection)
{
    Filters(1, 1, 1);
    Open();
    // A chip with two extra lines shows both entries.
    ChooseChip("PCF8583");
    ASSERT_TRUE(Entry(3).isWindowVisible());
    Type(3, "PORT");
    SelectItem("PORT3");
    kit::test::pressKey(Entry(3), kit::vk::Return);
    kit::test::processEvents();
    EXPECT_EQ(Entry(3).getWindowText(), "PORT3");
    EXPECT_EQ(dialog->m_strAdd2, "PORT3");
    EXPECT_EQ(dialog->m_pins[3].VTREG, 1u);
    EXPECT_EQ(dialog->m_pins[3].MASK, 0xFF);
    EXPECT_EQ(dialog->m_nActiveEntry, 3);
}
