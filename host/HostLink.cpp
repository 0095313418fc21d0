/*
 * Answers the host simulator's calls through AgsiEntry: code 0 accepts only processor 8051, code 1
 * sets the module up, code 2 stops the bus timer and deletes the device list. Init first copies
 * the host's record, whose module handle LoadHostFunctions needs to fill g_hostFuncs. The timer,
 * menu, symbol, SFR and clock functions call through that table, so they must not run before it is
 * filled. The menu item points to the window record, which carries the update and close callbacks.
 */
#include "host/HostLink.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

#include "bus/DeviceListDlg.h"
#include "kit/Files.h"
#include "kit/Services.h"

HostInitRecord g_hostInit = {};
HostFunctionTable g_hostFuncs = {};
HostExtInfo g_hostExtInfo = {};
std::string g_helpPath;
AgsiTimerHandle g_busTimer = 0;
CDeviceListDlg* g_pDeviceListDlg = nullptr;
uint32_t g_bLineActivity = 0;
HostWindowRecord g_hostWindow = {0, nullptr, 0, {-1, -1, -1, -1}, OnHostUpdate, OnHostClose, 0};
HostMenuItem g_hostMenuItem = {1, "&Wendra-Simul     ", OnHostMenu, 0, 2000, &g_hostWindow};

void* (*g_findHostFunction)(void* module, const char* name) = dlsym;

namespace {

constexpr uint32_t kProcessor8051 = 8051;
constexpr uint32_t kSymbolMask = 0x207;
constexpr uint32_t kTypeNotFound = 0xFF;

// An address inside the module's own image; unlike AgsiEntry, no other image
// can take its place.
void ModuleAnchor() {}

AgsiBool Check(const void* argument)
{
    uint32_t processor = 0;
    std::memcpy(&processor, argument, sizeof processor);
    if (processor == kProcessor8051)
        return 1;
    kit::messageBox("The Wendra.Dll works only with the 8051-Derivates");
    return 0;
}

AgsiBool Init(const void* argument)
{
    std::memcpy(&g_hostInit, argument, sizeof g_hostInit);
    g_helpPath = ModuleHelpPath();
    if (!LoadHostFunctions()) {
        kit::messageBox("You have to install for the Praxel.Dll \n a Version from µVision2 CD 11.2001 or higher.");
        return 0;
    }
    g_busTimer = g_hostFuncs.AgsiCreateTimer(OnBusTimer);
    return RegisterHostMenu();
}

AgsiBool Term()
{
    // Both tests let this run after an Init that failed early: the handle is then still 0 and the
    // function slot may be null.
    if (g_busTimer != 0 && g_hostFuncs.AgsiSetTimer)
        g_hostFuncs.AgsiSetTimer(g_busTimer, AGSI_TIMER_STOP);
    if (g_pDeviceListDlg) {
        delete g_pDeviceListDlg;
        g_pDeviceListDlg = nullptr;
    }
    return 1;
}

}  // namespace

extern "C" AgsiBool AgsiEntry(uint32_t code, void* argument)
{
    switch (code) {
    case 0:
        return Check(argument);
    case 1:
        return Init(argument);
    case 2:
        return Term();
    default:
        return 1;
    }
}

AgsiBool LoadHostFunctions()
{
    bool complete = true;
// Assigns before it tests, so every slot is looked up even after one name was missing.
#define AGSI_LOAD_SLOT(name)                                                                  \
    g_hostFuncs.name = reinterpret_cast<name##_t>(g_findHostFunction(g_hostInit.hostModule, #name)); \
    complete = complete && g_hostFuncs.name != nullptr;
    AGSI_HOST_FUNCTIONS(AGSI_LOAD_SLOT)
#undef AGSI_LOAD_SLOT
    if (!complete) {
        kit::messageBox("This DLL-Version need µVision 2.3 or higher");
        return 0;
    }
    // The record is copied from the returned pointer, not from the scratch buffer; on null,
    // g_hostExtInfo stays as it was.
    uint8_t scratch[12] = {};
    if (const HostExtInfo* info = g_hostFuncs.AgsiGetExtInfo(scratch))
        g_hostExtInfo = *info;
    return 1;
}

AgsiBool RegisterHostMenu()
{
    return g_hostFuncs.AgsiDefineMenuItem(&g_hostMenuItem) != 0 ? 1 : 0;
}

AddressInfo LookupSymbol(const std::string& name)
{
    AddressInfo address;
    // The field's 260 bytes include the final zero, so 259 characters is the longest name looked
    // up; the zeroed query supplies the terminator.
    if (name.size() >= SYMBOL_NAME_SIZE) {
        address.Mask = kSymbolMask;
        address.Name = name;
        address.type = kTypeNotFound;
        return address;
    }
    SymbolQuery query = {};
    query.mask = kSymbolMask;
    std::memcpy(query.name, name.data(), name.size());
    query.type = kTypeNotFound;
    g_hostFuncs.AgsiGetSymbolByName(&query);

    address.Mask = query.mask;
    // The scan stops at the field's size, so a name returned without a final zero cannot run past
    // it.
    address.Name.assign(query.name, strnlen(query.name, sizeof query.name));
    address.Ok = query.found;
    if (query.found == 1) {
        address.val = query.value;
        address.type = query.type;
    } else {
        address.val = 0;
        address.type = kTypeNotFound;
    }
    return address;
}

uint32_t HostClockRate()
{
    return g_hostFuncs.AgsiGetInternalClockRate();
}

uint64_t g_nModuleSfrWrites = 0;

void WriteHostSfr(uint32_t sfr, uint32_t value, uint32_t mask)
{
    ++g_nModuleSfrWrites;
    g_hostFuncs.AgsiWriteSFR(sfr, value, mask);
}

uint64_t HostStates()
{
    return g_hostFuncs.AgsiGetStates();
}

std::string ModuleHelpPath()
{
    Dl_info info = {};
    std::filesystem::path path;
    // If dladdr gives no file name, the path of the running executable is used instead.
    if (dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) && info.dli_fname && *info.dli_fname)
        path = info.dli_fname;
    else
        path = std::filesystem::read_symlink("/proc/self/exe");
    std::error_code error;
    if (std::filesystem::path absolute = std::filesystem::absolute(path, error); !error)
        path = absolute;
    // For example, /opt/sim/bus.so becomes /opt/sim/bus.HLP before the file name is converted.
    return kit::fromNativeFileName(path.replace_extension(".HLP").string());
}
