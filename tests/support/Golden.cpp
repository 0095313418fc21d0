#include "support/Golden.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "kit/Inspect.h"
#include "kit/Window.h"
#include "support/Files.h"

namespace test {

namespace {

std::filesystem::path FromEnvironment(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : fallback;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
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
        for (size_t i = 1; i < lines.size(); ++i)
            out += "  " + lines[i] + '\n';
    }
    return out;
}

::testing::AssertionResult MatchesGolden(const std::string& text, const std::string& name)
{
    const std::filesystem::path golden = FromEnvironment("WENDRA_SOURCE_DIR", ".") / "tests" / "golden" / name;
    const char* update = std::getenv("WENDRA_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        WriteAll(golden, text);
        return ::testing::AssertionSuccess() << "rewrote " << golden;
    }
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
