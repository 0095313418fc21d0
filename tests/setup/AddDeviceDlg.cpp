// The add-device dialog: the chip tree from the database, the address-bit
// boxes, the extra lines, the checks at OK in their order with their texts
// and focus, the device handed to the list, both constructors through the
// device list's Add, and a picture of the dialog with its popup and a tip.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <sstream>

#include "bus/ChipDatabase.h"
#include "bus/DeviceListDlg.h"
#include "kit/Inspect.h"
#include "kit/TestSupport.h"
#include "res/DeviceListMenu.h"
#include "setup/AddDeviceFixture.h"

namespace {

// Chips with every kind of set-up: address bits, one or two extra lines,
// an address in lower case, an address without AddressSetup.
const char* const kChips =
    "[CHIPA]\n"
    "Address: 0x90\n"
    "AddressSetup: A0,A2\n"
    "AddConnect: _INT\n"
    "ChipType: Thing\n"
    "MaxSpeed: 100kHz\n"
    "[CHIPB]\n"
    "Address: 0x9a\n"
    "AddressSetup: A1\n"
    "AddConnect1: OSC\n"
    "[CHIPC]\n"
    "Address: 0x40\n"
    "ChipType: Bare\n";

// Adds to the fixture a way to swap the chip database and short queries on the dialog's controls.
// The dialog runs without a modal loop, so the click helpers process the events themselves before
// a test looks at the outcome.
class AddDeviceDlgTest : public test::AddDeviceFixture {
protected:
    AddDeviceDlgTest() : AddDeviceFixture("wendra-adddlg-") {}

    // Replaces the list's whole chip database by the given text. The tests call it before Open, so
    // that the tree is built from these chips.
    void UseChips(const std::string& text)
    {
        list->m_chips.Clear();
        ChipProperties scratch;
        ChipDatabaseReader reader(list->m_chips, scratch);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            reader.ReadLine(line);
        // The last chip has no header after it, so Finish is what tells the reader that the text
        // is over.
        reader.Finish();
    }
    // Collects the direct children in their displayed order, which the test of the line after
    // Address relies on.
    std::vector<std::string> Children(kit::TreeItem item) const
    {
        std::vector<std::string> texts;
        for (kit::TreeItem child = dialog->m_tree.getChildItem(item); child;
             child = dialog->m_tree.getNextSiblingItem(child))
            texts.push_back(dialog->m_tree.getItemText(child));
        return texts;
    }
    std::string AddressText() const { return dialog->getDlgItemText(IDC_ADDRESS_TEXT); }
    bool Enabled(int id) const { return dialog->getDlgItem(id)->isWindowEnabled(); }
    // Reads the control's own visible style instead of asking whether it can be seen on screen.
    bool Shown(int id) const { return dialog->getDlgItem(id)->hasVisibleStyle(); }
    void ClickBox(int id)
    {
        ASSERT_TRUE(kit::test::clickControl(*dialog, id));
        kit::test::processEvents();
    }
    // Works for a refused OK as well as an accepted one; the caller tells them apart by the
    // status, the device count or the dialog's visibility.
    void ClickOk()
    {
        ASSERT_TRUE(kit::test::clickControl(*dialog, kit::IdOk));
        kit::test::processEvents();
    }
    bool Focused(int id) const { return kit::Window::getFocus() == dialog->getDlgItem(id); }
};

}  // namespace

// Uses the database the fixture finds, not kChips, so it also checks that each chip there has an
// Address and an AddressSetup.
TEST_F(AddDeviceDlgTest, TreeListsEveryChipWithAddressSetupAfterAddress)
{
    Open();
    std::vector<std::string> roots;
    for (kit::TreeItem item = dialog->m_tree.getRootItem(); item; item = dialog->m_tree.getNextSiblingItem(item))
        roots.push_back(dialog->m_tree.getItemText(item));
    std::vector<std::string> chips;
    for (const auto& [name, props] : list->m_chips)
        chips.push_back(name);
    EXPECT_EQ(roots, chips);
    // Without a lower limit an empty database would satisfy every comparison in this test.
    ASSERT_GE(roots.size(), 10u);

    for (const auto& [name, props] : list->m_chips) {
        const std::vector<std::string> children = Children(ChipItem(name));
        EXPECT_EQ(children.size(), props.Size()) << name;
        // With the equal count above, finding each "key (value)" text exactly once means that the
        // children are the properties and nothing else.
        for (const auto& [key, property] : props)
            EXPECT_EQ(std::count(children.begin(), children.end(), key + " (" + property.Value + ")"), 1) << key;
        const auto address = std::find_if(children.begin(), children.end(),
                                          [](const std::string& c) { return c.starts_with("Address ("); });
        ASSERT_NE(address, children.end()) << name;
        // Address may not be the last child, or the next line would read past the end.
        ASSERT_NE(address + 1, children.end()) << name;
        EXPECT_TRUE((address + 1)->starts_with("AddressSetup (")) << name;
    }
}

TEST_F(AddDeviceDlgTest, AChipWithoutAddressSetupHasNoLineAfterAddressAndNoBox)
{
    UseChips(kChips);
    Open();
    const std::vector<std::string> children = Children(ChipItem("CHIPC"));
    // CHIPC has two properties, Address and ChipType, so a third child would be a line made up for
    // the absent AddressSetup.
    EXPECT_EQ(children.size(), 2u);
    EXPECT_EQ(std::count(children.begin(), children.end(), "Address (0x40)"), 1);
    ChooseChip("CHIPC");
    EXPECT_EQ(AddressText(), "0x40");
    for (int id : {IDC_ADDRESS_A0, IDC_ADDRESS_A1, IDC_ADDRESS_A2})
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(AddDeviceDlgTest, AddressBoxes)
{
    UseChips(kChips);
    Open();
    EXPECT_EQ(AddressText(), "");
    for (int id : {IDC_ADDRESS_A0, IDC_ADDRESS_A1, IDC_ADDRESS_A2})
        EXPECT_FALSE(Enabled(id)) << id;

    ChooseChip("CHIPA");
    EXPECT_EQ(dialog->getWindowText(), "I\u00b2C-Databace (CHIPA)");
    EXPECT_EQ(AddressText(), "0x90");
    EXPECT_TRUE(Enabled(IDC_ADDRESS_A0));
    EXPECT_FALSE(Enabled(IDC_ADDRESS_A1));
    EXPECT_TRUE(Enabled(IDC_ADDRESS_A2));
    struct Step {
        int box;
        const char* text;
        int address;
    };
    // The clicks build on each other: A0 adds 0x02 to 0x90 and gives 0x92, A2 adds 0x08 and gives
    // 0x9A, and the second click on A0 takes 0x02 away again, leaving 0x98.
    for (const Step& s : {Step{IDC_ADDRESS_A0, "0x92", 0x92}, Step{IDC_ADDRESS_A2, "0x9A", 0x9A},
                          Step{IDC_ADDRESS_A0, "0x98", 0x98}}) {
        ClickBox(s.box);
        EXPECT_EQ(AddressText(), s.text);
        EXPECT_EQ(dialog->m_nDevAddr, s.address);
    }

    // A lower-case address is shown as written until a box is clicked; a new
    // chip starts with its boxes unticked.
    ChooseChip("CHIPB");
    EXPECT_EQ(AddressText(), "0x9a");
    EXPECT_EQ(dialog->m_nDevAddr, 0x9a);
    EXPECT_FALSE(Enabled(IDC_ADDRESS_A0));
    EXPECT_TRUE(Enabled(IDC_ADDRESS_A1));
    // The sum is zero only if none of the three flags is set, although A2 was still ticked for
    // CHIPA.
    EXPECT_EQ(dialog->m_bA0 + dialog->m_bA1 + dialog->m_bA2, 0);
    ClickBox(IDC_ADDRESS_A1);
    // A1 stands for 0x04, so 0x9A becomes 0x9E. Unticking it brings the value back, but the text
    // is now written with capital hex digits.
    EXPECT_EQ(AddressText(), "0x9E");
    ClickBox(IDC_ADDRESS_A1);
    EXPECT_EQ(AddressText(), "0x9A");
}

TEST_F(AddDeviceDlgTest, ExtraLinesFollowTheChosenChip)
{
    UseChips(kChips);
    Open();
    // Before a chip is chosen neither extra line is shown.
    for (int id : {IDC_ADD1_LABEL, IDC_ADD1_ENTRY, IDC_ADD2_LABEL, IDC_ADD2_ENTRY})
        EXPECT_FALSE(Shown(id)) << id;

    ChooseChip("CHIPA");
    EXPECT_TRUE(Shown(IDC_ADD1_LABEL));
    EXPECT_TRUE(Shown(IDC_ADD1_ENTRY));
    EXPECT_FALSE(Shown(IDC_ADD2_ENTRY));
    EXPECT_EQ(dialog->getDlgItemText(IDC_ADD1_LABEL), "_INT");
    EXPECT_EQ(dialog->m_bAdd1Enabled, 1);
    Type(2, "P3.2");

    ChooseChip("CHIPB");
    // CHIPB has only AddConnect1, which belongs to the second line, so the first disappears and is
    // not reused for OSC.
    EXPECT_FALSE(Shown(IDC_ADD1_ENTRY));
    EXPECT_FALSE(Shown(IDC_ADD1_LABEL));
    EXPECT_TRUE(Shown(IDC_ADD2_ENTRY));
    EXPECT_EQ(dialog->getDlgItemText(IDC_ADD2_LABEL), "OSC");
    EXPECT_EQ(dialog->m_bAdd1Enabled, 0);
    EXPECT_EQ(dialog->m_bAdd2Enabled, 1);
    // The hidden entry keeps its text and its pin.
    EXPECT_EQ(dialog->m_strAdd1, "P3.2");
    // Bit 2 of P3 gives the mask 1 << 2, which is 0x04.
    EXPECT_EQ(dialog->m_pins[2].MASK, 0x04);

    // OK neither checks nor labels the hidden line: it goes as it stands.
    Type(0, "P1.6");
    Type(1, "P1.7");
    ClickOk();
    ASSERT_EQ(list->m_devices.size(), 1u);
    const DeviceEntry& device = list->m_devices[0];
    EXPECT_EQ(device.DevName, "CHIPB");
    EXPECT_EQ(device.ADD1_Info.SymbolName, "");
    EXPECT_EQ(device.ADD1_Info.Symbol, "");
    EXPECT_EQ(device.ADD1_Info.Address.Name, "P3");
    EXPECT_EQ(device.ADD1_Info.MASK, 0x04);
    // Enabled but left empty: the pin as it is, never filled.
    EXPECT_EQ(device.ADD2_Info.SymbolName, "");
    // Type 255 with an empty name is the state of a pin into which no text was resolved.
    EXPECT_EQ(device.ADD2_Info.Address.type, 255u);
    EXPECT_EQ(device.ADD2_Info.Address.Name, "");
    EXPECT_EQ(device.ADD2_Info.MASK, 0);
}

TEST_F(AddDeviceDlgTest, ClicksOnPropertyLinesAndBesideTheItems)
{
    UseChips(kChips);
    Open();
    ChooseChip("CHIPA");
    const kit::TreeItem chip = ChipItem("CHIPA");
    dialog->m_tree.expand(chip, kit::tve::Expand);
    kit::test::processEvents();
    // The first child of CHIPA is a property line, not a chip.
    ClickTreeItem(dialog->m_tree.getChildItem(chip));
    // Such a click drops the chosen name while the caption and the address still show CHIPA, so
    // what is displayed does not prove that a chip is chosen.
    EXPECT_EQ(dialog->m_strChipName, "");
    EXPECT_EQ(dialog->getWindowText(), "I\u00b2C-Databace (CHIPA)");
    EXPECT_EQ(AddressText(), "0x90");
    // Both lines are filled so that the missing chip is the one thing left for OK to refuse.
    Type(0, "P1.6");
    Type(1, "P1.7");
    ClickOk();
    EXPECT_EQ(Status(), "Select an I\u00b2C-device");
    EXPECT_TRUE(list->m_devices.empty());

    // Beside every item: no choice, no selection change.
    ChooseChip("CHIPB");
    // Kept to show afterwards that the click on empty space did not move the selection.
    const kit::TreeItem selected = dialog->m_tree.getSelectedItem();
    // Collapsing CHIPA leaves three short root lines, so the lower right corner of the tree is
    // free of items.
    dialog->m_tree.expand(chip, kit::tve::Collapse);
    kit::test::processEvents();
    const kit::Rect tree = dialog->m_tree.getClientRect();
    kit::test::leftClick(dialog->m_tree, {tree.right - 20, tree.bottom - 6});
    kit::test::processEvents();
    // Proves that the click really fell beside the items; on an item the two checks below would
    // mean something else.
    EXPECT_EQ(dialog->m_tree.hitTest({tree.right - 20, tree.bottom - 6}), nullptr);
    EXPECT_EQ(dialog->m_strChipName, "CHIPB");
    EXPECT_EQ(dialog->m_tree.getSelectedItem(), selected);
}

// Each step mends what the one before was refused for and brings in the next error, so the steps
// cannot be reordered or run alone.
TEST_F(AddDeviceDlgTest, ChecksAtOkInTheirOrder)
{
    UseChips(kChips);
    Open();
    EXPECT_FALSE(WarningShown());
    // The change is made before OK is clicked; status and focus are what the refusal must leave
    // behind.
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* status;
        int focus;
    };
    // "P1." finds the port but no bit, so its mask is 0 and it is refused, while plain "P1" has
    // the mask 0xFF and passes as a whole byte; the status then moves on to SDA. The last step
    // empties the first extra line before choosing CHIPB, whose second line is then the one
    // refused.
    const std::vector<Step> steps = {
        {"no chip", [] {}, "Select an I\u00b2C-device", IDC_CHIP_TREE},
        {"no SCL", [this] { ChooseChip("CHIPA"); }, "Entry address for SCL", IDC_SCL_ENTRY},
        {"SCL of blanks", [this] { Type(0, "  "); }, "No connection found", IDC_SCL_ENTRY},
        {"SCL naming nothing", [this] { Paste(0, "XYZ"); }, "XYZ is not a bitaddress for SCL", IDC_SCL_ENTRY},
        {"SCL without bit", [this] { Paste(0, "P1."); }, "P1 is not a bitaddress for SCL", IDC_SCL_ENTRY},
        {"SCL a byte, no SDA", [this] { Paste(0, "P1"); }, "Entry address for SDA", IDC_SDA_ENTRY},
        {"SDA without bit", [this] { Paste(1, "P1."); }, "P1 is not a bitaddress for SDA", IDC_SDA_ENTRY},
        {"extra line of blanks", [this] { Paste(1, "P1.7"); Paste(2, "   "); }, "No connection found",
         IDC_ADD1_ENTRY},
        {"second extra line of blanks", [this] { Paste(2, ""); ChooseChip("CHIPB"); Paste(3, " "); },
         "No connection found", IDC_ADD2_ENTRY},
    };
    for (const Step& s : steps) {
        s.change();
        ClickOk();
        EXPECT_EQ(Status(), s.status) << s.what;
        EXPECT_TRUE(Focused(s.focus)) << s.what;
        EXPECT_TRUE(WarningShown()) << s.what;
        EXPECT_TRUE(dialog->isWindowVisible()) << s.what;
        // A refused OK must leave the list empty, or later steps would be counting devices from
        // earlier ones.
        EXPECT_TRUE(list->m_devices.empty()) << s.what;
    }
    // Replaces the blanks, the last thing refused, by a name that resolves. SCL is still the whole
    // byte P1, so this OK also shows that a byte is accepted there.
    Paste(3, "PORT2");
    ClickOk();
    EXPECT_EQ(list->m_devices.size(), 1u);
    EXPECT_FALSE(dialog->isWindowVisible());
    EXPECT_EQ(dialog->getResult(), kit::IdOk);
}

TEST_F(AddDeviceDlgTest, OkHandsTheAssembledDeviceToTheList)
{
    UseChips(kChips);
    Open();
    ChooseChip("CHIPA");
    // Ticking A0 raises 0x90 to 0x92, the address expected in the device and in the list's row.
    ClickBox(IDC_ADDRESS_A0);
    Type(0, "P1.6");
    // A caret separates the bit just as a dot does, and the device keeps the text as it was typed.
    Type(1, "P1^7");
    Type(2, "P3.2");
    ClickOk();
    ASSERT_EQ(list->m_devices.size(), 1u);
    const DeviceEntry& d = list->m_devices[0];
    EXPECT_EQ(d.DevName, "CHIPA");
    EXPECT_EQ(d.DevType, "Thing");
    EXPECT_EQ(d.DevAddr, 0x92u);
    // Refers to the pins inside the list's device, which therefore has to stay in place while the
    // loop runs.
    struct Line {
        const PinInfo& pin;
        const char* role;
        const char* symbol;
        uint64_t val;
        uint8_t mask;
    };
    // The value holds the port and the mask picks the bit: P1 is 0x90 with bit 6 as 0x40 and bit 7
    // as 0x80, P3 is 0xB0 with bit 2 as 0x04.
    for (const Line& l : {Line{d.SCL_Info, "SCL", "P1.6", 0xF0000090, 0x40}, Line{d.SDA_Info, "SDA", "P1^7", 0xF0000090, 0x80},
                          Line{d.ADD1_Info, "_INT", "P3.2", 0xF00000B0, 0x04}}) {
        EXPECT_EQ(l.pin.SymbolName, l.role) << l.role;
        EXPECT_EQ(l.pin.Symbol, l.symbol) << l.role;
        EXPECT_EQ(l.pin.Address.val, l.val) << l.role;
        EXPECT_EQ(l.pin.MASK, l.mask) << l.role;
        EXPECT_EQ(l.pin.SFR, 1u) << l.role;
        // The device gets length 0, although a text such as P1.2 gives the dialog's own pin a
        // length of 1.
        EXPECT_EQ(l.pin.length, 0u) << l.role;
        EXPECT_EQ(l.pin.Address.Ok, 1u) << l.role;
    }
    // CHIPA has no AddConnect1, so the second extra pin goes over unfilled.
    EXPECT_EQ(d.ADD2_Info.Address.type, 255u);
    EXPECT_EQ(d.ADD2_Info.SymbolName, "");
    // Columns 2, 3 and 4 of the row show the address, SCL and SDA.
    EXPECT_EQ(list->m_list.getItemText(0, 2), "0x92");
    EXPECT_EQ(list->m_list.getItemText(0, 3), "P1.6");
    EXPECT_EQ(list->m_list.getItemText(0, 4), "P1^7");
}

// Everything OK would need is filled in, so the empty list is due to the cancel alone.
TEST_F(AddDeviceDlgTest, CancelAddsNothing)
{
    UseChips(kChips);
    Open();
    ChooseChip("CHIPA");
    Type(0, "P1.6");
    Type(1, "P1.7");
    // The key goes to the SDA entry, which has the focus after typing, and must still reach the
    // dialog as a cancel.
    kit::test::pressKey(Entry(1), kit::vk::Escape);
    kit::test::processEvents();
    EXPECT_TRUE(list->m_devices.empty());
    EXPECT_EQ(dialog->getResult(), kit::IdCancel);
}

TEST_F(AddDeviceDlgTest, TheThreeArgumentConstructorStartsOnTheLastLines)
{
    // Set before Open, because the popup takes its filters from the list window when it starts.
    Filters(1, 1, 1);
    Open("P1.6", "GONE");
    EXPECT_EQ(Entry(0).getWindowText(), "P1.6");
    EXPECT_EQ(Entry(1).getWindowText(), "GONE");
    EXPECT_EQ(dialog->m_pins[0].Address.val, 0xF0000090u);
    EXPECT_EQ(dialog->m_pins[0].MASK, 0x40);
    EXPECT_EQ(dialog->m_pins[0].SFR, 1u);
    // GONE matches no symbol, so the SDA pin stays unresolved while its text remains in the entry.
    EXPECT_EQ(dialog->m_pins[1].Address.Ok, 0u);
    EXPECT_EQ(dialog->m_nActiveEntry, 1);
    EXPECT_EQ(Popup().m_bShown, 1) << "an SDA text that names nothing opens the popup";
    EXPECT_TRUE(Popup().isWindowVisible());
}

// The device list's Add: the one-argument form while the list is empty,
// then the SCL and SDA texts of the device added last.
TEST_F(AddDeviceDlgTest, TheDeviceListsAddOpensTheDialog)
{
    std::vector<std::pair<std::string, std::string>> seen;
    // Called once for each modal run, so the one hook serves both Add commands.
    kit::test::ScopedModalHook hook([&](kit::Dialog& modal) {
        auto* dlg = dynamic_cast<CAddDeviceDlg*>(&modal);
        ASSERT_NE(dlg, nullptr);
        seen.emplace_back(dlg->m_strScl, dlg->m_strSda);
        // An empty SCL text marks the first run, which adds a device; the second run finds P2.0
        // there and only cancels.
        if (dlg->m_strScl.empty()) {
            // Takes whichever chip comes first in the database. Any extra line it has stays empty,
            // which OK accepts.
            dlg->m_tree.selectItem(dlg->m_tree.getRootItem());
            kit::test::processEvents();
            kit::test::clickTreeItem(dlg->m_tree, dlg->m_tree.getSelectedItem());
            kit::test::typeText(dlg->m_entryScl, "P2.0");
            kit::test::typeText(dlg->m_entrySda, "P2.1");
            kit::test::clickControl(*dlg, kit::IdOk);
        } else {
            dlg->endDialog(kit::IdCancel);
        }
    });
    // The command returns only after the hook has ended the dialog, so the device can be counted
    // straight away.
    list->OnCommand(ID_ADD_DEVICE, kit::MenuCommand);
    ASSERT_EQ(list->m_devices.size(), 1u);
    list->OnCommand(ID_ADD_DEVICE, kit::MenuCommand);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"", ""}, {"P2.0", "P2.1"}}));
    // Still one device: the cancelled second run added nothing.
    EXPECT_EQ(list->m_devices.size(), 1u);
}

// A picture of the dialog with the popup open below the SDA entry and the
// tip of one item shown, for judging the look.
TEST_F(AddDeviceDlgTest, PictureWithThePopupAndATip)
{
    host.host().defineVtreg("PCF8574_IO_0", AGSI_VTR_BYTE, 0xFF);
    Filters(1, 1, 1);
    Open();
    dialog->moveWindow(40, 40, dialog->getWindowRect().width(), dialog->getWindowRect().height());
    ChooseChip("PCF8574");
    ClickBox(IDC_ADDRESS_A0);
    Type(0, "P1.6");
    Type(1, "P1");
    ASSERT_EQ(Popup().m_bShown, 1);
    ASSERT_TRUE(Popup().isWindowVisible());
    // Searching from -1 starts at the top of the list.
    const int item = Symbols().findStringExact(-1, "P1");
    ASSERT_GE(item, 0);
    // Leaves up to three items above P1 in view; item 10 puts 7 at the top, and item 2 is clamped
    // to 0.
    Symbols().setTopIndex(std::max(0, item - 3));
    kit::test::processEvents();
    // Asked for after the scroll, since scrolling changes where the item lies.
    const kit::Rect r = Symbols().getItemRect(item);
    // Rests the mouse at half the item's height, which brings up its tip.
    kit::test::moveMouse(Symbols(), {25, (r.top + r.bottom) / 2});
    kit::test::processEvents();
    // Without a tip the picture would lack what it is meant to show.
    ASSERT_NE(Popup().m_tip.FindTip(IDC_SYMBOL_LIST), nullptr);
    EXPECT_TRUE(Popup().hasDirectPaint(Popup().getClientRect()));

    const char* bin = std::getenv("WENDRA_BIN_DIR");
    // Only the finished picture goes here; the two single grabs stay in the project folder.
    const std::filesystem::path dir = bin ? std::filesystem::path(bin) : std::filesystem::temp_directory_path();
    const std::string dialogPng = (project / "dialog.png").string();
    const std::string popupPng = (project / "popup.png").string();
    ASSERT_TRUE(kit::grabPng(*dialog, dialogPng));
    ASSERT_TRUE(kit::grabPng(Popup(), popupPng));
    const QImage dialogImage(QString::fromStdString(dialogPng));
    const QImage popupImage(QString::fromStdString(popupPng));
    const kit::Rect d = dialog->getWindowRect();
    const kit::Rect p = Popup().getWindowRect();
    EXPECT_EQ(p.left, Entry(1).getWindowRect().left);
    EXPECT_EQ(p.top, Entry(1).getWindowRect().bottom);
    // The top left corner shared by both windows becomes the origin of the picture, so it does not
    // matter where they stand on the screen.
    const int left = std::min(d.left, p.left);
    const int top = std::min(d.top, p.top);
    // The 8 extra pixels make a border of 4 on each side.
    QImage picture(std::max(d.right, p.right) - left + 8, std::max(d.bottom, p.bottom) - top + 8,
                   QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the area around the windows must be filled.
    picture.fill(QColor(90, 110, 140));
    QPainter painter(&picture);
    // With the dialog at 40 and the popup at 60, left is 40 and they are drawn at 4 and 24. The
    // popup is drawn second so that it covers the dialog, as on the screen.
    painter.drawImage(d.left - left + 4, d.top - top + 4, dialogImage);
    painter.drawImage(p.left - left + 4, p.top - top + 4, popupImage);
    // Painting is finished before the image is saved.
    painter.end();
    EXPECT_TRUE(picture.save(QString::fromStdString((dir / "add-device-dialog.png").string())));
}
