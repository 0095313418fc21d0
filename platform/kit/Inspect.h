// Inspection of live windows: text dumps and PNG grabs. Works from any code
// in the process (the kit is one shared library).
#pragma once

#include "kit/Window.h"

#include <string>
#include <vector>

namespace kit {

// Title, then each control's id, kind and text, list rows and cells, check
// states, one line each, indented by nesting.
std::string dumpWindowText(const Window& window);
// dumpWindowText of every live top-level kit window (only visible ones when
// visibleOnly), separated by blank lines.
std::string dumpAllWindows(bool visibleOnly = false);
// Top-level kit windows whose title is `title`.
std::vector<Window*> findTopLevelWindows(const std::string& title);
// Renders the window (children and direct painting included) to a PNG file.
bool grabPng(const Window& window, const std::string& path);

}  // namespace kit
