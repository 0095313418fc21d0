/*
 * Keeps a device list window's place, filters and set-up file name in an ini file: Save writes
 * them and Load reads them back in the same number format. Both find the file through IniPath, so
 * it follows the host's project directory at the time of the call. The caller's key names the
 * entry in each section but the version's, which is shared.
 */
#include "setup/WinPosStore.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "agsi/agsi.h"
#include "bus/DeviceListDlg.h"
#include "base/Format.h"
#include "host/HostLink.h"
#include "base/TextFile.h"
#include "kit/Ini.h"

namespace {

constexpr const char* kAbsent = "NO";
constexpr std::size_t kValueSize = 1024;

// The value of an entry, or nullopt when it is missing or reads "NO" in any
// letter case.
std::optional<std::string> ReadEntry(const std::string& section, const std::string& key)
{
    std::string value = kit::getPrivateProfileString(section, key, kAbsent, kValueSize, CWinPosStore::IniPath());
    if (strcasecmp(value.c_str(), kAbsent) == 0)
        return std::nullopt;
    return value;
}

// a - b in 32 bits with wrap-around, as the stored edges are 32-bit words.
int32_t Difference(int32_t a, int32_t b)
{
    // Unsigned subtraction wraps where signed overflow would be undefined. A right edge stored as
    // 310 and a left edge as fffffff6 are 784 and -10, which gives a width of 794.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

std::vector<int32_t> ParseWinPosNumbers(const std::string& text, std::size_t count)
{
    std::vector<int32_t> numbers;
    std::size_t at = 0;
    while (numbers.size() < count) {
        // From the second number on, a comma must directly follow the digits before it: "10 ,20"
        // yields just 16.
        if (!numbers.empty()) {
            if (at >= text.size() || text[at] != ',')
                break;
            ++at;
        }
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        // The prefix is skipped only when a digit follows it: "0x1f" gives 31, while "0xg" gives 0
        // from its leading zero and parsing then ends at the x.
        if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0)
            if (at + 2 < text.size() && HexDigitValue(text[at + 2]) >= 0)
                at += 2;
        if (at >= text.size() || HexDigitValue(text[at]) < 0)
            break;
        uint32_t value = 0;
        for (int digit; at < text.size() && (digit = HexDigitValue(text[at])) >= 0; ++at)
            value = (value << 4) | static_cast<uint32_t>(digit);
        numbers.push_back(static_cast<int32_t>(value));
    }
    return numbers;
}

namespace {

// The file name of a path, without drive and directory; empty when the path
// names no file ("dir/", "..").
std::string FileNameOf(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string();
    return name == "." || name == ".." ? std::string() : name;
}

}  // namespace

std::string ProjectDirectory()
{
    if (!g_hostExtInfo.hostData)
        return {};
    const char* text = nullptr;
    // The host's block holds a char pointer at this offset, and memcpy reads it whatever its
    // alignment. The text itself is copied on return.
    std::memcpy(&text, g_hostExtInfo.hostData + HOST_DATA_PROJECT_DIR, sizeof text);
    return text ? std::string(text) : std::string();
}

CWinPosStore::CWinPosStore(CDeviceListDlg* wnd) : m_pWnd(wnd) {}

std::string CWinPosStore::IniPath()
{
    return ProjectDirectory() + "WinPos.ini";
}

std::string CWinPosStore::Load(const std::string& key)
{
    // The version's value is not compared; its presence is enough. Without it, or without a window
    // entry for the key, nothing is restored.
    if (!ReadEntry("Version", "Version"))
        return {};
    const std::optional<std::string> place = ReadEntry("Window Info", key);
    if (!place)
        return {};
    // A place without four numbers leaves the window where it is.
    const std::vector<int32_t> edges = ParseWinPosNumbers(*place, 4);
    if (m_pWnd && edges.size() == 4) {
        const int32_t top = edges[0], bottom = edges[1], left = edges[2], right = edges[3];
        m_pWnd->moveWindow(left, top, Difference(right, left), Difference(bottom, top), true);
    }
    // Fewer than three numbers set just the leading filters: "1, 0" sets m_bShowVirtual and
    // m_bShowSfr and leaves m_bShowPublic as it was. The order must match the one in Save.
    if (const std::optional<std::string> masks = ReadEntry("Mask Info", key); masks && m_pWnd) {
        int* flags[] = {&m_pWnd->m_bShowVirtual, &m_pWnd->m_bShowSfr, &m_pWnd->m_bShowPublic};
        const std::vector<int32_t> values = ParseWinPosNumbers(*masks, 3);
        for (std::size_t i = 0; i < values.size(); ++i)
            *flags[i] = values[i];
    }
    const std::optional<std::string> setupFile = ReadEntry("Project Info", key);
    if (!setupFile)
        return {};
    // Only a name is remembered; directory parts of the stored value are dropped.
    const std::string name = FileNameOf(*setupFile);
    return name.empty() ? std::string() : ProjectDirectory() + name;
}

int CWinPosStore::Save(const std::string& key, const std::string& setupPath)
{
    if (!m_pWnd)
        return 1;
    const std::string path = IniPath();
    const kit::Rect r = m_pWnd->getWindowRect();
    kit::writePrivateProfileString("Version", "Version", "0.1", path);
    // Top, bottom, left, right is the order that Load unpacks. A negative edge is written as its
    // 32-bit pattern, -10 as fffffff6.
    kit::writePrivateProfileString("Window Info", key,
                                   Format("%x, %x, %x, %x", static_cast<unsigned>(r.top), static_cast<unsigned>(r.bottom),
                                          static_cast<unsigned>(r.left), static_cast<unsigned>(r.right)),
                                   path);
    kit::writePrivateProfileString("Mask Info", key,
                                   Format("%x, %x, %x", static_cast<unsigned>(m_pWnd->m_bShowVirtual),
                                          static_cast<unsigned>(m_pWnd->m_bShowSfr),
                                          static_cast<unsigned>(m_pWnd->m_bShowPublic)),
                                   path);
    // An empty setupPath leaves the earlier entry untouched, so Load can still return the file
    // remembered before.
    if (!setupPath.empty())
        kit::writePrivateProfileString("Project Info", key, FileNameOf(setupPath), path);
    return 1;
}
