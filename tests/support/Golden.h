// Golden files: a window's text dump checked against a file under
// tests/golden, for layouts that read better as a picture in text than as
// arithmetic in the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kit { class Window; }

namespace test {

// One line per child control of window whose id is at least firstId, in
// creation order: its text dump's first line followed by its rectangle in
// the window's client coordinates, " @ left,top right,bottom"; further lines
// of the control's dump (list rows, hex rows) follow indented. A run of two
// or more hex rows that hold one byte value reads as one line: the first
// row's address, then "<count> × <byte>" ("0000  4096 × 00").
std::string LayoutDump(const kit::Window& window, int firstId);

// Compares text with tests/golden/<name>. On a difference the text goes to
// <name> in the build's bin directory and the failure names the first line
// that differs. With WENDRA_UPDATE_GOLDEN=1 the golden file is rewritten
// instead (review the change before committing it).
::testing::AssertionResult MatchesGolden(const std::string& text, const std::string& name);

}  // namespace test
