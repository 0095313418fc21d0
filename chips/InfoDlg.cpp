/*
 * Builds catalogue search addresses from a chip's manufacturer, category and name, and shows two
 * of them as links in a dialog. The constructor stores the three values; the captions are set when
 * the dialog is initialised, the link targets each time OnShowWindow runs.
 */
#include "chips/InfoDlg.h"

#include "base/Format.h"
#include "res/InfoDlgTemplate.h"

#include <QUrl>

const char* const kCatalogueBase = "https://www.i2c-catalogue.example/catalogue";

// HerstID of the examples list.
constexpr int kExamplesManufacturerId = 29;
constexpr int kArtDatasheets = 2;
constexpr int kArtExamples = 3;

std::string CatalogueLink(int manufacturerId, int categoryId, const std::string& chipName, int art)
{
    // Manufacturer 5, category 3, chip "ABC" and art 2 end the address in
    // "HerstID=5&RubrikID=3&suchen=ABC&Art=2".
    return kCatalogueBase
        + Format("/Dateien/Liste.php3?Edit=1&showHerst=1&HerstID=%d&RubrikID=%d&suchen=",
                 manufacturerId, categoryId)
        + chipName + Format("&Art=%d", art);
}

std::string CatalogueHost()
{
    // Parsed from the base address, so the captions follow a change of kCatalogueBase.
    return QUrl(QString::fromUtf8(kCatalogueBase)).host().toStdString();
}

CInfoDlg::CInfoDlg(int manufacturerId, int categoryId, std::string chipName, kit::Window* parent)
    : kit::Dialog(InfoDlgTemplate(), parent),
      m_strChipName(std::move(chipName)),
      m_nManufacturerId(manufacturerId),
      m_nCategoryId(categoryId)
{
}

void CInfoDlg::DoDataExchange(kit::DataExchange& dx)
{
    kit::Dialog::DoDataExchange(dx);
    kit::ddxControl(dx, IDC_INFO_DATASHEET, m_linkDatasheet);
    kit::ddxControl(dx, IDC_INFO_EXAMPLES, m_linkExamples);
}

bool CInfoDlg::OnInitDialog()
{
    kit::Dialog::OnInitDialog();
    m_linkDatasheet.setWindowText("Datasheet from " + CatalogueHost());
    m_linkExamples.setWindowText("Examples from " + CatalogueHost());
    setWindowText("Info to " + m_strChipName);
    return true;
}

void CInfoDlg::OnShowWindow(bool show, int status)
{
    kit::Dialog::OnShowWindow(show, status);
    m_linkDatasheet.setUrl(CatalogueLink(m_nManufacturerId, m_nCategoryId, m_strChipName, kArtDatasheets));
    // The examples sit under one fixed manufacturer id, so the chip's own is not used here; its
    // category and name still are.
    m_linkExamples.setUrl(CatalogueLink(kExamplesManufacturerId, m_nCategoryId, m_strChipName, kArtExamples));
}
