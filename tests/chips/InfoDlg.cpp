// The chip info dialog: captions, title and the two catalogue links.
#include <gtest/gtest.h>

#include <string>

#include "chips/InfoDlg.h"
#include "kit/TestSupport.h"
#include "res/InfoDlgTemplate.h"

namespace {

// The link builder is checked first as plain text, then its results serve as the expected targets
// of the dialog's two links. The dialog tests run it modally with a hook that reads or clicks its
// controls and then ends it, so the hook has to be in place before doModal.
TEST(InfoDlg, LinksPointIntoTheCatalogue)
{
    const std::string base = kCatalogueBase;
    EXPECT_EQ(CatalogueLink(2, 4, "PCF8574", 2),
              base + "/Dateien/Liste.php3?Edit=1&showHerst=1&HerstID=2&RubrikID=4&suchen=PCF8574&Art=2");
    EXPECT_EQ(CatalogueLink(29, 4, "LM75", 3),
              base + "/Dateien/Liste.php3?Edit=1&showHerst=1&HerstID=29&RubrikID=4&suchen=LM75&Art=3");
    EXPECT_FALSE(CatalogueHost().empty());
    // The host must begin right behind the scheme: the position of "://" plus its three
    // characters.
    EXPECT_EQ(base.find(CatalogueHost()), base.find("://") + 3);
}

TEST(InfoDlg, ModalRunShowsCaptionsTitleAndTargets)
{
    CInfoDlg dlg(17, 4, "LM75", nullptr);
    std::string title, datasheetText, examplesText, datasheetUrl, examplesUrl, name;
    kit::test::ScopedModalHook hook([&](kit::Dialog& d) {
        title = d.getWindowText();
        name = d.getDlgItemText(IDC_INFO_NAME);
        datasheetText = d.getDlgItemText(IDC_INFO_DATASHEET);
        examplesText = d.getDlgItemText(IDC_INFO_EXAMPLES);
        datasheetUrl = dlg.m_linkDatasheet.getUrl();
        examplesUrl = dlg.m_linkExamples.getUrl();
        d.endDialog(kit::IdOk);
    });
    EXPECT_EQ(dlg.doModal(), kit::IdOk);
    EXPECT_EQ(title, "Info to LM75");
    EXPECT_EQ(name, "Wendra Simulation V0.1");
    EXPECT_EQ(datasheetText, "Datasheet from " + CatalogueHost());
    EXPECT_EQ(examplesText, "Examples from " + CatalogueHost());
    EXPECT_EQ(datasheetUrl, CatalogueLink(17, 4, "LM75", 2));
    // The examples link uses 29 as its first number although the dialog was made with 17; the
    // datasheet link takes over the 17.
    EXPECT_EQ(examplesUrl, CatalogueLink(29, 4, "LM75", 3));
}

TEST(InfoDlg, ClickingALinkOpensItsTarget)
{
    kit::test::setRecordUrls(true);
    // Targets recorded earlier would spoil the count of exactly one below.
    kit::test::clearOpenedUrls();
    CInfoDlg dlg(2, 4, "PCF8591", nullptr);
    kit::test::ScopedModalHook hook([&](kit::Dialog& d) {
        kit::test::clickControl(d, IDC_INFO_EXAMPLES);
        d.endDialog(kit::IdOk);
    });
    dlg.doModal();
    ASSERT_EQ(kit::test::openedUrls().size(), 1u);
    EXPECT_EQ(kit::test::openedUrls()[0], CatalogueLink(29, 4, "PCF8591", 3));
}

}  // namespace
