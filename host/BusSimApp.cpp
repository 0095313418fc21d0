/*
 * Builds the one application object, which sets the registry key first and then reads profile
 * entries File1 to File4, keeping the non-empty ones in order.
 */
#include "host/BusSimApp.h"

#include "base/Format.h"
#include "kit/Ini.h"

namespace {
constexpr int kRecentFileCount = 4;
}

CBusSimApp theApp;

CBusSimApp::CBusSimApp()
{
    InitInstance();
}

bool CBusSimApp::InitInstance()
{
    kit::Profile::setRegistryKey("Zefa Wendra-Simul");
    m_recentFiles.clear();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        std::string file = kit::Profile::getString("Recent File List", Format("File%d", i));
        if (!file.empty())
            m_recentFiles.push_back(file);
    }
    return true;
}
