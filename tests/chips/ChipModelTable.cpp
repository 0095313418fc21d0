// Every row of the chip model table: the factory makes a model for exactly
// that chip name, the model's info dialog shows the row's catalogue ids and
// name, and its window's system menu carries the row's info item (or none).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bus/DeviceDlg.h"
#include "bus/DeviceDlgIds.h"
#include "chips/ChipModelTable.h"
#include "chips/I2cDevice.h"
#include "chips/InfoDlg.h"
#include "kit/Menu.h"
#include "kit/TestSupport.h"
#include "support/ModuleHost.h"

namespace {

using test::ModuleHost;

// Builds real device windows by chip name, so the table is checked through the same path that
// attaches a model to its window.
class ChipModelTableTest : public ::testing::Test {
protected:
    std::unique_ptr<CDeviceDlg> MakeWindow(const std::string& chip)
    {
        auto dlg = std::make_unique<CDeviceDlg>(ModuleHost::Device(chip, 0x90), nullptr);
        dlg->m_nDevAddr = 0x90;
        // Afterwards m_pDevice holds the model for the chip name, or stays null when the table has
        // no such row.
        dlg->LoadChipParams();
        return dlg;
    }

    // The texts of the system-menu items with the info command.
    static std::vector<std::string> InfoItems(CDeviceDlg& dlg)
    {
        // Every match is collected, so an item added twice fails the comparison just as a missing
        // one does.
        std::vector<std::string> texts;
        for (const kit::Menu::Item& item : dlg.getSystemMenu()->items())
            if (item.id == IDC_DEV_SYS_INFO)
                texts.push_back(item.text);
        return texts;
    }

    ModuleHost m_module;
};

TEST_F(ChipModelTableTest, EveryRowBuildsItsModelWithItsInfoDialogAndMenuItem)
{
    // With an empty table the loop would check nothing and the test would pass.
    ASSERT_FALSE(ChipModelTable().empty());
    for (const ChipModelRow& row : ChipModelTable()) {
        SCOPED_TRACE(row.chipName);
        // Compares addresses: if two rows shared a name, the lookup could return only one of them
        // and the other row would fail.
        EXPECT_EQ(FindChipModelRow(row.chipName), &row) << "one row per chip name";
        auto dlg = MakeWindow(row.chipName);
        ASSERT_NE(dlg->m_pDevice, nullptr);

        std::string title;
        std::string datasheet;
        std::string examples;
        int runs = 0;
        // Must be in place before ShowInfo, which runs a modal dialog. The hook reads the dialog
        // and then ends it.
        kit::test::ScopedModalHook hook([&](kit::Dialog& d) {
            ++runs;
            title = d.getWindowText();
            // For any other dialog class both links stay empty and the comparisons below fail.
            if (auto* info = dynamic_cast<CInfoDlg*>(&d)) {
                datasheet = info->m_linkDatasheet.getUrl();
                examples = info->m_linkExamples.getUrl();
            }
            d.endDialog(kit::IdOk);
        });
        dlg->m_pDevice->ShowInfo();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(title, std::string("Info to ") + row.infoName);
        EXPECT_EQ(datasheet, CatalogueLink(row.manufacturerId, row.categoryId, row.infoName, 2));
        // The examples link takes the fixed id 29 where the datasheet link takes the row's
        // manufacturer id.
        EXPECT_EQ(examples, CatalogueLink(29, row.categoryId, row.infoName, 3));

        // A null menu text means that the window must have no info item at all.
        const std::vector<std::string> expected =
            row.menuText != nullptr ? std::vector<std::string>{row.menuText} : std::vector<std::string>{};
        EXPECT_EQ(InfoItems(*dlg), expected);
    }
}

TEST_F(ChipModelTableTest, NamesOutsideTheTableGetNoModel)
{
    // Near misses: another case, a trailing blank, a shortened name and an added digit. None may
    // be matched by prefix or after trimming.
    for (const char* name : {"", "pcf8574", "PCF8574 ", "PCF857", "M24C16", "TMP_DEVICE2"}) {
        EXPECT_EQ(FindChipModelRow(name), nullptr) << '"' << name << '"';
        EXPECT_EQ(CreateChipModel(name, nullptr), nullptr) << '"' << name << '"';
    }
    auto dlg = MakeWindow("pcf8574");
    EXPECT_EQ(dlg->m_pDevice, nullptr) << "the name is compared exactly";
    EXPECT_TRUE(InfoItems(*dlg).empty());
}

}  // namespace
