// A device list window in a fresh project folder that is also the current
// directory (where the host writes its listings), a firmware's public symbols
// in the host, and the add-device dialog opened on it without a modal run.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kit/TestSupport.h"
#include "res/AddDeviceTemplate.h"
#include "res/SymbolPopupTemplate.h"
#include "host/HostLink.h"
#include "setup/AddDeviceDlg.h"
#include "setup/SymbolPopup.h"
#include "sim/Symbol.h"
#include "support/ProjectTest.h"

namespace test {

// The symbols of a small firmware, one of every space, with the SFRs it
// declares.
inline std::vector<sim::PublicSymbol> FirmwareSymbols()
{
    return {
        {"count", 0xF0000030, sim::SYM_UCHAR},    // DATA
        {"table", 0x01000100, sim::SYM_UCHAR},    // XDATA
        {"ibuf", 0xF3000090, sim::SYM_UCHAR},     // IDATA
        {"shade", 0xF1000010, sim::SYM_UCHAR},    // the unnamed space
        {"fval", 0xF0000040, sim::SYM_FLOAT},
        {"wide", 0xF0000050, sim::SYM_LONG},
        {"flag", 0xF0000103, sim::SYM_BIT},       // bit 3 of 0x20
        {"MYBIT", 0xF0000584, sim::SYM_BIT},      // bit 4 of the SFR 0xB0
        {"main", 0xFF000123, sim::SYM_FUNC},      // code: never listed
        {"P1", 0xF0000090, sim::SYM_UCHAR},
        {"SP", 0xF0000081, sim::SYM_UCHAR},
        {"PSW", 0xF00000D0, sim::SYM_UCHAR},
        {"RS0", 0xF0000683, sim::SYM_BIT},        // PSW bit 3 stays listed
        {"CY", 0xF0000687, sim::SYM_BIT},
        {"TF2", 0xF00006C4, sim::SYM_BIT},        // bit 4 of 0xD8
    };
}

class AddDeviceFixture : public ProjectTest {
protected:
    explicit AddDeviceFixture(std::string prefix) : ProjectTest(std::move(prefix)) {}

    void SetUp() override
    {
        ProjectTest::SetUp();
        m_previousDir = std::filesystem::current_path();
        g_helpPath = std::filesystem::absolute(g_helpPath).string();  // the database stays found
        std::filesystem::current_path(project);
        host.host().setPublicSymbols(FirmwareSymbols());
        list = host.toggleList();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        dialog.reset();
        ProjectTest::TearDown();
        std::filesystem::current_path(m_previousDir);
    }

    // Sets the device list window's filters, which the popup starts with.
    void Filters(int virt, int sfr, int pub)
    {
        list->m_bShowVirtual = virt;
        list->m_bShowSfr = sfr;
        list->m_bShowPublic = pub;
    }
    // Opens the dialog as the device list's Add does, shown and active.
    CAddDeviceDlg& Open()
    {
        dialog = std::make_unique<CAddDeviceDlg>(list);
        return Show();
    }
    CAddDeviceDlg& Open(const std::string& scl, const std::string& sda)
    {
        dialog = std::make_unique<CAddDeviceDlg>(list, scl, sda);
        return Show();
    }

    // The root item of a chip in the dialog's tree, or nullptr.
    kit::TreeItem ChipItem(const std::string& chip) const
    {
        kit::TreeItem item = dialog->m_tree.getRootItem();
        while (item && dialog->m_tree.getItemText(item) != chip)
            item = dialog->m_tree.getNextSiblingItem(item);
        return item;
    }
    // Clicks a tree item as the user does, scrolled into view first.
    void ClickTreeItem(kit::TreeItem item)
    {
        ASSERT_NE(item, nullptr);
        dialog->m_tree.selectItem(item);
        kit::test::processEvents();
        ASSERT_TRUE(kit::test::clickTreeItem(dialog->m_tree, item));
        kit::test::processEvents();
    }
    void ChooseChip(const std::string& chip)
    {
        ClickTreeItem(ChipItem(chip));
        EXPECT_EQ(dialog->m_strChipName, chip);
    }

    CSymbolPopup& Popup() { return *dialog->m_pPopup; }
    CSymbolListBox& Symbols() { return dialog->m_pPopup->m_listBox; }
    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        const CSymbolListBox& symbols = dialog->m_pPopup->m_listBox;
        for (int i = 0; i < symbols.getCount(); ++i)
            items.push_back(symbols.getText(i));
        return items;
    }
    std::string Selected() const
    {
        const CSymbolListBox& symbols = dialog->m_pPopup->m_listBox;
        return symbols.getText(symbols.getCurSel());
    }
    CSymbolEdit& Entry(int index)
    {
        CSymbolEdit* entries[] = {&dialog->m_entryScl, &dialog->m_entrySda, &dialog->m_entryAdd1,
                                  &dialog->m_entryAdd2};
        return *entries[index];
    }
    std::string Status() const { return dialog->getDlgItemText(IDC_ADD_STATUS); }
    bool WarningShown() const { return dialog->m_btnWarning.hasVisibleStyle(); }
    // Types into an entry as the user does, character by character.
    void Type(int index, const std::string& text)
    {
        kit::test::typeText(Entry(index), text);
        kit::test::processEvents();
    }
    // Replaces an entry's text at once, as a paste does.
    void Paste(int index, const std::string& text)
    {
        Entry(index).setFocus();
        Entry(index).setWindowText(text);
        kit::test::processEvents();
    }

    CDeviceListDlg* list = nullptr;
    std::unique_ptr<CAddDeviceDlg> dialog;

private:
    CAddDeviceDlg& Show()
    {
        EXPECT_TRUE(dialog->createDialog());
        dialog->showWindow(kit::SwShow);
        kit::test::activate(*dialog);
        kit::test::processEvents();
        return *dialog;
    }

    std::filesystem::path m_previousDir;
};

}  // namespace test
