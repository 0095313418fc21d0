// The module's application object: one instance, constructed when the module
// is loaded, whose InitInstance runs then.
#pragma once

#include <string>
#include <vector>

class CBusSimApp {
public:
    CBusSimApp();

    // The profile under the registry key "Zefa Wendra-Simul" and the standard
    // profile settings. Creates no window.
    bool InitInstance();

    const std::vector<std::string>& RecentFiles() const { return m_recentFiles; }

private:
    std::vector<std::string> m_recentFiles;
};

extern CBusSimApp theApp;
