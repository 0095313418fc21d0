// A small module for the host's loading tests. It finds the host functions by
// name in the host's program and reports what happened through VTREGs, which
// outlive the module. Variants (compile definitions): TEST_MODULE_REFUSE_CHECK,
// TEST_MODULE_FAIL_INIT, TEST_MODULE_NO_ENTRY.
#include "agsi/agsi.h"

#include <dlfcn.h>
#include <cstring>

namespace {

HostFunctionTable g_host;
HostInitRecord g_init;
AgsiVtrHandle g_in, g_out, g_ticks, g_menu, g_update, g_term, g_reset, g_dirLen;
AgsiTimerHandle g_timer;

void bump(AgsiVtrHandle vtr) {
    uint32_t v = 0;
    g_host.AgsiReadVTR(vtr, &v);
    g_host.AgsiWriteVTR(vtr, v + 1);
}

void onIn() {
    uint32_t v = 0;
    g_host.AgsiReadVTR(g_in, &v);
    g_host.AgsiWriteVTR(g_out, v + 1);
}

void onTimer() { bump(g_ticks); }
void onUpdate() { bump(g_update); }

// Clearing window undoes what onMenu stored; TM_MENU tells the two apart, 1 for opened and 2 for
// closed.
HostWindowRecord* onClose(HostWindowRecord* record) {
    record->window = nullptr;
    g_host.AgsiWriteVTR(g_menu, 2);
    return record;
}

HostWindowRecord g_window{0, nullptr, 0, {-1, -1, -1, -1}, onUpdate, onClose, 0};

void onMenu(HostMenuItem* item) {
    item->window->window = &g_window;   // any non-null handle
    g_host.AgsiWriteVTR(g_menu, 1);
}

HostMenuItem g_item{1, "&Test module", onMenu, 0, 2000, &g_window};

// Needs g_init.hostModule. The macro expands once per host function, looks it up under its own
// name and gives up at the first one not found.
bool loadHostFunctions() {
#define LOOK_UP(name) \
    g_host.name = reinterpret_cast<name##_t>(dlsym(g_init.hostModule, #name)); \
    if (!g_host.name) return false;
    AGSI_HOST_FUNCTIONS(LOOK_UP)
#undef LOOK_UP
    return true;
}

// Marked maybe_unused because a TEST_MODULE_NO_ENTRY build has no caller for it.
[[maybe_unused]] AgsiBool init(void* argument) {
    std::memcpy(&g_init, argument, sizeof g_init);
    if (!g_init.hostModule || !loadHostFunctions()) return 0;
    g_in = g_host.AgsiDefineVTR("TM_IN", AGSI_VTR_BYTE, 0);
    g_out = g_host.AgsiDefineVTR("TM_OUT", AGSI_VTR_BYTE, 0);
    g_ticks = g_host.AgsiDefineVTR("TM_TICKS", AGSI_VTR_WORD, 0);
    g_menu = g_host.AgsiDefineVTR("TM_MENU", AGSI_VTR_BYTE, 0);
    g_update = g_host.AgsiDefineVTR("TM_UPDATE", AGSI_VTR_WORD, 0);
    g_term = g_host.AgsiDefineVTR("TM_TERM", AGSI_VTR_BYTE, 0);
    g_reset = g_host.AgsiDefineVTR("TM_RESET", AGSI_VTR_BYTE, 0);
    g_dirLen = g_host.AgsiDefineVTR("TM_DIRLEN", AGSI_VTR_LONG, 0);
    g_host.AgsiSetWatchOnVTR(g_in, onIn, 1);
    uint8_t scratch[12];
    const HostExtInfo* ext = g_host.AgsiGetExtInfo(scratch);
    const char* dir = nullptr;
    // The bytes at this offset hold a pointer to the path, not its text; memcpy reads it without
    // assuming alignment.
    std::memcpy(&dir, ext->hostData + HOST_DATA_PROJECT_DIR, sizeof dir);
    g_host.AgsiWriteVTR(g_dirLen, uint32_t(std::strlen(dir)));
    g_timer = g_host.AgsiCreateTimer(onTimer);
    g_host.AgsiSetTimer(g_timer, 100);
    AgsiBool registered = g_host.AgsiDefineMenuItem(&g_item);
#ifdef TEST_MODULE_FAIL_INIT
    // Always 0, but only after the VTREGs, watch, timer and menu item were requested, so the host
    // sees a failure that comes late in the setup.
    return 0 && registered;
#else
    return registered;
#endif
}

}  // namespace

#ifndef TEST_MODULE_NO_ENTRY
// Code 1 must succeed before 2 or 3: those call through g_host, whose pointers are null until
// init() fills them.
extern "C" __attribute__((visibility("default"))) AgsiBool AgsiEntry(uint32_t code, void* argument) {
    switch (code) {
    case 0:
#ifdef TEST_MODULE_REFUSE_CHECK
        return 0;
#else
        // For code 0 argument points to a 32-bit number, and just 8051 is accepted; code 1 passes
        // the init record instead.
        return *static_cast<uint32_t*>(argument) == 8051;
#endif
    case 1: return init(argument);
    case 2:
        g_host.AgsiSetTimer(g_timer, AGSI_TIMER_STOP);
        g_host.AgsiWriteVTR(g_term, 1);
        return 1;
    case 3: bump(g_reset); return 1;
    default: return 1;
    }
}
#else
// Exports a symbol under another name, so looking up AgsiEntry in this build finds nothing.
extern "C" __attribute__((visibility("default"))) int NotTheEntry() { return 0; }
#endif
