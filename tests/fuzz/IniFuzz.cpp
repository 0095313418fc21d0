// Feeds arbitrary bytes as "WinPos.ini" to the ini reader and the project
// window store, and checks what the store makes of them: at most the numbers
// asked for, and a remembered set-up file only ever inside the project
// directory.
//   fuzz_IniFuzz -dict=tests/fuzz/IniFuzz.dict CORPUS tests/fuzz/seeds/IniFuzz
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "agsi/agsi.h"
#include "host/HostLink.h"
#include "kit/Ini.h"
#include "setup/WinPosStore.h"

namespace {

void PointHostAtProject()
{
    static std::vector<uint8_t> hostData(HOST_DATA_PROJECT_DIR + sizeof(const char*));
    const char* text = fuzz::ScratchDir().c_str();
    std::memcpy(hostData.data() + HOST_DATA_PROJECT_DIR, &text, sizeof text);
    g_hostExtInfo.hostData = hostData.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PointHostAtProject();
    const std::string ini = CWinPosStore::IniPath();
    std::ofstream(ini, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    for (const char* section : {"Version", "Window Info", "Mask Info", "Project Info"}) {
        const std::string value = kit::getPrivateProfileString(section, "IDC_LISTI2C", "NO", 1024, ini);
        if (value.size() > 1023)
            std::abort();
        if (ParseWinPosNumbers(value, 4).size() > 4 || ParseWinPosNumbers(value, 3).size() > 3)
            std::abort();
    }
    CWinPosStore store(nullptr);
    const std::string remembered = store.Load("IDC_LISTI2C");
    if (!remembered.empty()) {
        if (remembered.compare(0, fuzz::ScratchDir().size(), fuzz::ScratchDir()) != 0)
            std::abort();
        if (remembered.find('/', fuzz::ScratchDir().size()) != std::string::npos)
            std::abort();
    }
    return 0;
}
