// The chip info dialog: two links into the chip catalogue, the chip's data
// sheets and its examples.
#pragma once

#include "kit/Controls.h"
#include "kit/Dialog.h"

#include <string>

// Base address of the chip catalogue (scheme, host and site folder).
extern const char* const kCatalogueBase;

// The catalogue's address of a chip's list of kind art (2 data sheets, 3
// examples) from manufacturer manufacturerId in category categoryId.
std::string CatalogueLink(int manufacturerId, int categoryId, const std::string& chipName, int art);
// The catalogue's host name, as the link captions show it.
std::string CatalogueHost();

class CInfoDlg : public kit::Dialog {
public:
    CInfoDlg(int manufacturerId, int categoryId, std::string chipName, kit::Window* parent);
    ~CInfoDlg() override = default;

    void DoDataExchange(kit::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnShowWindow(bool show, int status) override;

    std::string m_strChipName;
    int m_nManufacturerId = 0;
    int m_nCategoryId = 0;
    kit::Hyperlink m_linkDatasheet;
    kit::Hyperlink m_linkExamples;
};
