// The module's link to the host simulator: the host function table, the host
// records, the menu item's callbacks, the symbol lookup and the clock.
#pragma once

#include <cstdint>
#include <string>

#include "agsi/agsi.h"
#include "bus/DeviceRecords.h"

class CDeviceListDlg;

extern HostInitRecord g_hostInit;
extern HostFunctionTable g_hostFuncs;
extern HostExtInfo g_hostExtInfo;
extern std::string g_helpPath;
extern AgsiTimerHandle g_busTimer;
extern CDeviceListDlg* g_pDeviceListDlg;
extern uint32_t g_bLineActivity;
extern HostMenuItem g_hostMenuItem;
extern HostWindowRecord g_hostWindow;

// How LoadHostFunctions finds a function by name in the host's module: dlsym.
extern void* (*g_findHostFunction)(void* module, const char* name);

extern "C" __attribute__((visibility("default"))) AgsiBool AgsiEntry(uint32_t code, void* argument);

AgsiBool LoadHostFunctions();
AgsiBool RegisterHostMenu();

// The menu item's and window record's callbacks.
void OnHostMenu(HostMenuItem* item);
HostWindowRecord* OnHostClose(HostWindowRecord* record);
void OnHostUpdate();

// The bus timer's callback (line sampling).
void OnBusTimer();

// Looks name up among the host's symbols (mask 0x207). A name that does not
// fit the query (260 characters or more) is not looked up: not found.
AddressInfo LookupSymbol(const std::string& name);

// Writes SFR bits as the module (AgsiWriteSFR) and counts the write: a read
// of the ports taken while the count stays is still what the ports hold.
void WriteHostSfr(uint32_t sfr, uint32_t value, uint32_t mask);
extern uint64_t g_nModuleSfrWrites;
inline uint64_t ModuleSfrWrites()
{
    return g_nModuleSfrWrites;
}

// States per second, and the host's running count of states.
uint32_t HostClockRate();
uint64_t HostStates();

// The module's help-file path: its own file path with the extension replaced
// by ".HLP".
std::string ModuleHelpPath();
