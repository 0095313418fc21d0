/*
 * Turns a window's child controls into text and checks such text against a stored file. LayoutDump
 * takes each control's dump, splits it into lines, adds the rectangle and hands the lines to
 * DetailLines, which sends hex views through HexRows to shorten uniform runs. MatchesGolden knows
 * nothing of windows: it takes finished text, and environment variables choose its folders and
 * whether it compares or rewrites.
 */
#include "support/Golden.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "base/Format.h"
#include "kit/HexView.h"
#include "kit/Inspect.h"
#include "kit/Window.h"
#include "support/Files.h"

namespace test {

namespace {

std::filesystem::path FromEnvironment(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as unset, so the path never starts from an empty
    // string.
    return value != nullptr && *value != '\0' ? value : fallback;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the newlines and adds no empty line after a final one: "a\nb\n" and "a\nb"
    // both give two lines.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string RectText(const kit::Rect& r)
{
    std::ostringstream out;
    out << " @ " << r.left << ',' << r.top << ' ' << r.right << ',' << r.bottom;
    return out.str();
}

// The bytes of a hex view's row when they are all one value, or -1.
int UniformRowByte(const kit::HexView& view, int row)
{
    const std::vector<std::uint8_t>& data = view.data();
    const size_t perRow = size_t(view.bytesPerRow());
    const size_t begin = size_t(row) * perRow;
    // Keeps *first below from being read at the end of the data.
    if (begin >= data.size())
        return -1;
    const auto first = data.begin() + std::ptrdiff_t(begin);
    // The last row may be short; only the bytes it has are compared.
    const auto last = data.begin() + std::ptrdiff_t(std::min(data.size(), begin + perRow));
    return std::all_of(first, last, [&](std::uint8_t b) { return b == *first; }) ? *first : -1;
}

// A hex view's rows as its dump indents them; a run of two or more rows that
// hold one byte value reads as its first row's address and "<count> × <byte>".
std::vector<std::string> HexRows(const kit::HexView& view)
{
    std::vector<std::string> rows;
    const int count = view.rowCount();
    for (int row = 0; row < count;) {
        const int byte = UniformRowByte(view, row);
        int end = row + 1;
        // Mixed rows also give -1, so without the byte >= 0 test two neighbouring mixed rows would
        // count as equal and be merged.
        while (byte >= 0 && end < count && UniformRowByte(view, end) == byte)
            ++end;
        if (end - row < 2) {
            rows.push_back("  " + view.rowText(row));
            row = end;
            continue;
        }
        const std::string first = view.rowText(row);
        // The run is cut at the end of the data, as its last row may be short: 40 equal bytes at
        // 16 a row make rows 0 to 2, and min(40, 48) - 0 gives 40, not 48.
        const size_t bytes = std::min(view.data().size(), size_t(end) * size_t(view.bytesPerRow())) -
                             size_t(row) * size_t(view.bytesPerRow());
        rows.push_back("  " + first.substr(0, first.find("  ")) + Format("  %zu × %02X", bytes, unsigned(byte)));
        row = end;
    }
    return rows;
}

// The lines of a control's dump after its first; a hex view's rows summed up.
std::vector<std::string> DetailLines(const kit::Window& control, const std::vector<std::string>& lines)
{
    if (const auto* view = dynamic_cast<const kit::HexView*>(&control))
        return HexRows(*view);
    // Needs at least one line; LayoutDump skips controls with an empty dump before calling.
    return {lines.begin() + 1, lines.end()};
}

}  // namespace

std::string LayoutDump(const kit::Window& window, int firstId)
{
    std::string out;
    for (const kit::Window* control : window.children()) {
        if (!control->isCreated() || control->getDlgCtrlID() < firstId)
            continue;
        const std::vector<std::string> lines = Lines(kit::dumpWindowText(*control));
        if (lines.empty())
            continue;
        out += lines[0] + RectText(window.screenToClient(control->getWindowRect())) + '\n';
        for (const std::string& line : DetailLines(*control, lines))
            out += "  " + line + '\n';
    }
    return out;
}

::testing::AssertionResult MatchesGolden(const std::string& text, const std::string& name)
{
    const std::filesystem::path golden = FromEnvironment("WENDRA_SOURCE_DIR", ".") / "tests" / "golden" / name;
    const char* update = std::getenv("WENDRA_UPDATE_GOLDEN");
    // Only the exact value "1" rewrites; this path returns before any comparison, so the check
    // then succeeds whatever the text.
    if (update != nullptr && std::string(update) == "1") {
        WriteAll(golden, text);
        return ::testing::AssertionSuccess() << "rewrote " << golden;
    }
    // ReadAll gives an empty text for a file it can't open, so without this test an empty dump
    // would match a missing file.
    if (!std::filesystem::exists(golden))
        return ::testing::AssertionFailure()
               << "golden file " << golden << " is missing; run with WENDRA_UPDATE_GOLDEN=1 to write it";
    const std::string expected = ReadAll(golden);
    if (expected == text)
        return ::testing::AssertionSuccess();

    const std::filesystem::path actual = FromEnvironment("WENDRA_BIN_DIR", ".") / name;
    WriteAll(actual, text);
    const std::vector<std::string> want = Lines(expected);
    const std::vector<std::string> got = Lines(text);
    size_t line = 0;
    while (line < want.size() && line < got.size() && want[line] == got[line])
        ++line;
    auto at = [line](const std::vector<std::string>& lines) {
        return line < lines.size() ? "\"" + lines[line] + "\"" : std::string("(end of text)");
    };
    return ::testing::AssertionFailure() << golden << " differs at line " << line + 1 << ":\n  golden: "
                                         << at(want) << "\n  actual: " << at(got) << "\nwhole text in "
                                         << actual;
}

}  // namespace test
