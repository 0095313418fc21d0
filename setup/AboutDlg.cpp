#include "setup/AboutDlg.h"

#include "base/Format.h"
#include "res/AboutTemplate.h"

namespace {

constexpr int kHerstId = 29;
constexpr int kRubrikId = 16;
constexpr const char* kModuleArchive = "Wendra.zip";

}  // namespace

const AboutSettings& DefaultAboutSettings()
{
    static const AboutSettings settings{
        .webSite = "https://example.org",   // fits static 1000
        .mail = "wendra@example.org",
        .queryHost = "https://example.org",
        .queryFolder = "wendra",
        .notice = "Free software without warranty",
    };
    return settings;
}

std::string AboutQueryUrl(const AboutSettings& settings)
{
    return settings.queryHost + "/" + settings.queryFolder + "/Dateien/Liste.php3" +
           Format("?Edit=1&showHerst=1&HerstID=%d&RubrikID=%d&suchen=", kHerstId, kRubrikId) +
           kModuleArchive;
}

CAboutDlg::CAboutDlg(kit::Window* parent, const AboutSettings& settings)
    : kit::Dialog(AboutTemplate(settings.webSite, settings.mail, settings.notice), parent),
      m_settings(settings)
{
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange(kit::DataExchange& dx)
{
    kit::Dialog::DoDataExchange(dx);
    kit::ddxControl(dx, IDC_ABOUT_MAIL, m_linkMail);
    kit::ddxControl(dx, IDC_ABOUT_SITE, m_linkSite);
    kit::ddxControl(dx, IDC_ABOUT_UPDATE, m_linkUpdate);
}

bool CAboutDlg::OnInitDialog()
{
    kit::Dialog::OnInitDialog();
    m_linkSite.setUrl(m_settings.webSite);
    m_linkMail.setUrl("mailto:" + m_settings.mail);
    m_linkUpdate.setUrl(AboutQueryUrl(m_settings));
    return true;
}
