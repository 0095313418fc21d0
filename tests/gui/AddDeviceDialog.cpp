// The add-device dialog and its symbol popup on a real X server, driven with
// input through the server as a user's mouse gives it (the window manager
// focuses and raises on its own): a click back into the entry edited last,
// the popup's place in the stacking order, a double-click pick.
#include <gtest/gtest.h>

#include <QApplication>

#include <string>

#include "Display.h"
#include "RealInput.h"
#include "SimulatorFixture.h"
#include "kit/ListBox.h"
#include "kit/TreeCtrl.h"
#include "res/AddDeviceTemplate.h"
#include "res/DeviceListMenu.h"
#include "res/SymbolPopupTemplate.h"

namespace {

class AddDeviceDialog : public Simulator {
protected:
    void SetUp() override
    {
        Simulator::SetUp();
        if (!gui::RealInput::get().available()) GTEST_SKIP() << "no X test extension";
    }

    // Runs the add-device dialog (SCL and SDA start on the example's P1.6
    // and P1.7) and acts on it once it is on the screen.
    void WithDialog(const std::function<void(kit::Window& dialog)>& act)
    {
        Launch();
        PickPeripheral();
        bool acted = false;
        gui::whenModal<QWidget>([&](QWidget* box) {
            kit::Window* dialog = kit::Window::fromWidget(box);
            ASSERT_NE(dialog, nullptr);
            gui::frameOf(*box);
            gui::settle();
            act(*dialog);
            acted = true;
            if (dialog->isCreated()) kit::test::pressKey(*dialog, kit::vk::Escape);
        });
        ListCommand(ID_ADD_DEVICE);
        EXPECT_TRUE(acted);
    }

    static QPoint CentreOf(kit::Window& control)
    {
        const kit::Rect r = control.getWindowRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    static void Click(kit::Window& control) { gui::RealInput::get().click(CentreOf(control)); }

    // The dialog's popup: its owned top-level window with the symbol list.
    static kit::Window* Popup(kit::Window& dialog)
    {
        for (kit::Window* w : kit::topLevelWindows())
            if (w->getParent() == &dialog && w->getDlgItem(IDC_SYMBOL_LIST)) return w;
        return nullptr;
    }

    static bool PopupShown(kit::Window& dialog)
    {
        kit::Window* popup = Popup(dialog);
        return popup && popup->isWindowVisible() && gui::isExposed(popup->widget());
    }
};

// SDA holds P1.7; a click into the tree hides the popup; the click back into
// SDA takes nothing from the popup (it was hidden), the focus reopens it.
TEST_F(AddDeviceDialog, AClickBackIntoTheEntryEditedLastKeepsItsText)
{
    WithDialog([&](kit::Window& dialog) {
        kit::Window* sda = dialog.getDlgItem(IDC_SDA_ENTRY);
        kit::Window* tree = dialog.getDlgItem(IDC_CHIP_TREE);
        ASSERT_TRUE(sda && tree);
        ASSERT_EQ(sda->getWindowText(), "P1.7");
        Click(*sda);
        ASSERT_TRUE(gui::waitFor([&] { return PopupShown(dialog); }));
        // Typed anew, the text leaves the popup's selection on P1.
        kit::test::pressKey(*sda, kit::vk::End);
        for (int i = 0; i < 4; ++i) kit::test::pressKey(*sda, kit::vk::Back);
        kit::test::typeText(*sda, "P1.7");
        auto* list = dynamic_cast<kit::ListBox*>(Popup(dialog)->getDlgItem(IDC_SYMBOL_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->getText(list->getCurSel()), "P1");
        Click(*tree);
        ASSERT_TRUE(gui::waitFor([&] { return !PopupShown(dialog); })) << "the tree's focus hides the popup";
        Click(*sda);
        EXPECT_TRUE(gui::waitFor([&] { return PopupShown(dialog); })) << "the focus reopens the popup";
        gui::settle();
        EXPECT_EQ(sda->getWindowText(), "P1.7");
    });
}

// Clicked while the popup shows, the dialog comes up; the popup stays above it.
TEST_F(AddDeviceDialog, ThePopupStaysAboveItsDialogWhenTheDialogIsClicked)
{
    WithDialog([&](kit::Window& dialog) {
        kit::Window* sda = dialog.getDlgItem(IDC_SDA_ENTRY);
        ASSERT_NE(sda, nullptr);
        Click(*sda);
        ASSERT_TRUE(gui::waitFor([&] { return PopupShown(dialog); }));
        kit::Window* popup = Popup(dialog);
        gui::RealInput& input = gui::RealInput::get();
        auto expectAbove = [&](const char* after) {
            ASSERT_TRUE(gui::waitFor([&] { return PopupShown(dialog); })) << after;
            gui::settle();
            EXPECT_GT(input.stackIndex(*popup->widget()), input.stackIndex(*dialog.widget())) << after;
        };
        expectAbove("shown");
        const kit::Rect area = dialog.getWindowRect();
        input.click({area.right - 6, area.bottom - 6});
        expectAbove("a click into the dialog's free corner");
        if (gui::withWindowManager()) {   // only a window manager raises a clicked window
            input.click({(area.left + area.right) / 2, area.top + 6});
            expectAbove("a click on the dialog's caption");
            kit::Window* list = DeviceList();
            ASSERT_NE(list, nullptr);
            const kit::Rect listArea = list->getWindowRect();
            input.click({listArea.left + 6, listArea.bottom - 6});
            input.click({area.right - 6, area.bottom - 6});
            expectAbove("a click into the device list, then into the dialog");
        }
        Click(*dialog.getDlgItem(IDC_CHIP_TREE));
        Click(*sda);
        expectAbove("a click into the tree and back into the entry");
        EXPECT_TRUE(gui::saveScreen(gui::variantName("simulator-add-device") + ".png"));
    });
}

// A double click on an item takes its name into the entry and hides the popup.
TEST_F(AddDeviceDialog, ADoubleClickPickHidesThePopup)
{
    WithDialog([&](kit::Window& dialog) {
        kit::Window* scl = dialog.getDlgItem(IDC_SCL_ENTRY);
        ASSERT_NE(scl, nullptr);
        Click(*scl);
        ASSERT_TRUE(gui::waitFor([&] { return PopupShown(dialog); }));
        QWidget* popup = Popup(dialog)->widget();
        // Clicked where the window system has the popup, once it is there.
        ASSERT_TRUE(gui::waitFor([&] { return popup->windowHandle()->geometry() == popup->geometry(); }));
        for (int i = 0; i < 5; ++i) gui::settle();
        auto* list = dynamic_cast<kit::ListBox*>(Popup(dialog)->getDlgItem(IDC_SYMBOL_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->getCount(), 2);
        const int row = list->getTopIndex() + 1;
        const std::string name = list->getText(row);
        const kit::Rect item = list->getItemRect(row);
        const kit::Point at = list->clientToScreen(kit::Point{item.left + 30, (item.top + item.bottom) / 2});
        gui::RealInput::get().doubleClick({at.x, at.y});
        EXPECT_TRUE(gui::waitFor([&] { return scl->getWindowText() == name; })) << scl->getWindowText();
        for (int i = 0; i < 10; ++i) gui::settle();   // a focus that comes late would show it again
        EXPECT_FALSE(PopupShown(dialog)) << "the pick hides the popup";
    });
}

}  // namespace
