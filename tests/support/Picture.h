// A window as a PNG picture in the build's bin directory (WENDRA_BIN_DIR), for
// a person to look at; the window is shown first.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kit/Inspect.h"
#include "kit/TestSupport.h"
#include "kit/Window.h"

namespace test {

inline void SavePicture(kit::Window& window, const std::string& file)
{
    window.showWindow(kit::SwShowNormal);
    kit::test::processEvents();
    const char* dir = std::getenv("WENDRA_BIN_DIR");
    EXPECT_TRUE(kit::grabPng(window, std::string(dir != nullptr ? dir : ".") + "/" + file)) << file;
}

}  // namespace test
