// The module's about box: picture, name and version, the host version it
// needs, and links to the web site, the e-mail address and a query for a
// newer version.
#pragma once

#include <string>

#include "kit/Controls.h"
#include "kit/Dialog.h"

// The about box's addresses and notice line.
struct AboutSettings {
    std::string webSite;      // also the text of the web-site link
    std::string mail;         // also the text of the e-mail link
    std::string queryHost;    // scheme and host of the new-version query
    std::string queryFolder;  // the query's first path segment
    std::string notice;       // the maker's notice line
};
const AboutSettings& DefaultAboutSettings();

// The new-version query for the settings: HerstID 29, RubrikID 16, and
// "Wendra.zip" as the value of suchen, which ends it.
std::string AboutQueryUrl(const AboutSettings& settings);

class CAboutDlg : public kit::Dialog {
public:
    explicit CAboutDlg(kit::Window* parent = nullptr,
                       const AboutSettings& settings = DefaultAboutSettings());
    ~CAboutDlg() override;

    void DoDataExchange(kit::DataExchange& dx) override;
    bool OnInitDialog() override;

    kit::Hyperlink m_linkMail;
    kit::Hyperlink m_linkSite;
    kit::Hyperlink m_linkUpdate;

private:
    AboutSettings m_settings;
};
