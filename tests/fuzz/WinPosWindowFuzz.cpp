// Feeds arbitrary bytes as "WinPos.ini" to the device list window as it
// opens (the project window store restores its place, filters and set-up
// file) and closes (the store saves them). Checks that the window is within
// the kit's bounds and that what was saved is its place.
//   fuzz_WinPosWindowFuzz -dict=tests/fuzz/IniFuzz.dict CORPUS tests/fuzz/seeds/IniFuzz
// Run from the source tree (or with WENDRA_SOURCE_DIR set), where the chip
// database of examples/ is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "kit/Ini.h"
#include "kit/Window.h"
#include "setup/WinPosStore.h"
#include "support/ModuleHost.h"

namespace {

test::ModuleHost& Host()
{
    static test::ModuleHost* const host = [] {
        fuzz::StartOffscreenApplication();
        auto* made = new test::ModuleHost();
        made->host().setOutput([](const std::string&) {});
        made->host().setProjectDir(fuzz::ScratchDir());
        return made;
    }();
    return *host;
}

bool Bounded(const kit::Rect& r)
{
    const kit::Size most = kit::maxWindowSize();
    const int far = kit::kMaxWindowCoordinate + std::max(most.cx, most.cy);
    for (int edge : {r.left, r.top, r.right, r.bottom})
        if (edge < -far || edge > far)
            return false;
    return r.width() <= most.cx && r.height() <= most.cy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test::ModuleHost& host = Host();
    const std::string ini = fuzz::WriteScratchFile("WinPos.ini", data, size);
    CDeviceListDlg* list = host.toggleList();
    if (!list)
        std::abort();
    const kit::Rect place = list->getWindowRect();
    if (!Bounded(place))
        std::abort();
    host.toggleList();
    // Retired widgets go now, not at an event loop that never comes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::string saved = kit::getPrivateProfileString("Window Info", "IDC_LISTI2C", "NO", 1024, ini);
    if (saved != "NO" && ParseWinPosNumbers(saved, 4) != std::vector<int32_t>{place.top, place.bottom, place.left, place.right})
        std::abort();
    return 0;
}
