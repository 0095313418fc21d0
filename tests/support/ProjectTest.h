// A fixture with a module host whose project folder is fresh for each test;
// the application profile is kept in that folder too.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/Ini.h"
#include "kit/TestSupport.h"
#include "support/Files.h"
#include "support/ModuleHost.h"

namespace test {

class ProjectTest : public ::testing::Test {
protected:
    explicit ProjectTest(std::string folderPrefix) : m_folderPrefix(std::move(folderPrefix)) {}

    void SetUp() override
    {
        project = FreshTestFolder(m_folderPrefix);
        kit::Profile::setStorageFile((project / "profile.ini").string());
        host.host().setProjectDir(project.string());
        kit::test::clearMessageTexts();
    }
    void TearDown() override
    {
        if (g_pDeviceListDlg && g_pDeviceListDlg->GetSafeHwnd())
            host.toggleList();
        kit::Profile::setStorageFile({});
        std::filesystem::remove_all(project);
    }

    ModuleHost host;
    std::filesystem::path project;

private:
    std::string m_folderPrefix;
};

}  // namespace test
