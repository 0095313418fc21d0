// The 36 host functions, exported by name; each forwards to the current host.
#include "sim/Host.h"
#include "sim/HostFunctions.h"

#include <cstring>

using sim::Host;

namespace {

// The byte behind a host-encoded memory address, or null when there is none.
uint8_t* memoryByte(Host& host, uint32_t address) {
    sim::Machine& m = host.machine();
    // The top byte picks the memory and the low 24 bits are the offset in it, so offset 0x1234 is
    // encoded as space << 24 | 0x1234.
    const uint32_t space = address >> 24;
    const uint32_t addr = address & 0xFFFFFFu;
    switch (space) {
    // The offset is compared with the size of the array first, so an address past the end gives
    // null and not a pointer outside the memory.
    case AGSI_SPACE_XDATA: return addr < m.xdata.size() ? &m.xdata[addr] : nullptr;
    case AGSI_SPACE_CODE: return addr < m.code.size() ? &m.code[addr] : nullptr;
    case AGSI_SPACE_IDATA: return addr < m.iram.size() ? &m.iram[addr] : nullptr;
    case AGSI_SPACE_DATA:
        // DATA is split as on the chip: 0x30 gives iram[0x30], 0x90 gives the SFR at index 0x10,
        // and 0x100 has no byte. The upper half of iram is reached through IDATA alone.
        if (addr < 0x80) return &m.iram[addr];
        return addr <= 0xFF ? &m.sfrAt(uint8_t(addr)) : nullptr;
    default: return nullptr;
    }
}

// Copies all or nothing. size must count the terminating zero, so a text of 4 characters needs a
// buffer of at least 5, and size 0 fails for an empty text too.
bool copyText(const std::string& text, char* buffer, uint32_t size) {
    if (!buffer || text.size() >= size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

// C linkage keeps the names unmangled, so they can be found by name, and default visibility keeps
// them exported when the build hides symbols.
#define HOST_EXPORT extern "C" __attribute__((visibility("default")))
// Declares the local host and leaves the function with the fallback when no host is current. It
// expands to two statements, so it belongs at the start of a body and not behind an unbraced if.
#define CURRENT_OR(fallback) \
    Host* host = Host::current(); \
    if (!host) return fallback

HOST_EXPORT AgsiBool AgsiDefineSFR(const char* name, uint32_t addr, uint32_t type, uint32_t bit) {
    CURRENT_OR(0);
    auto sfr = sim::sfrAddress(addr);
    return name && sfr && host->symbols().defineSfr(name, *sfr, type, bit);
}

HOST_EXPORT AgsiVtrHandle AgsiDefineVTR(const char* name, uint32_t type, uint32_t value) {
    CURRENT_OR(0);
    return name ? host->defineVtreg(name, type, value) : 0;
}

HOST_EXPORT AgsiBool AgsiExecuteCommand(const char* command) {
    CURRENT_OR(0);
    return command && host->execute(command).ok;
}

HOST_EXPORT AgsiBool AgsiSetWatchOnSFR(uint32_t sfr, AgsiCallback callback, uint32_t) {
    CURRENT_OR(0);
    return host->watchSfr(sfr, callback);
}

HOST_EXPORT AgsiBool AgsiSetWatchOnVTR(AgsiVtrHandle vtr, AgsiCallback callback, uint32_t) {
    CURRENT_OR(0);
    return host->watchVtreg(vtr, callback);
}

HOST_EXPORT AgsiBool AgsiSetWatchOnMemory(uint32_t first, uint32_t last, AgsiCallback callback, uint32_t access) {
    CURRENT_OR(0);
    return host->watchMemory(first, last, callback, access);
}

HOST_EXPORT AgsiTimerHandle AgsiCreateTimer(AgsiCallback callback) {
    CURRENT_OR(0);
    return host->createTimer(callback);
}

HOST_EXPORT AgsiBool AgsiDefineMenuItem(HostMenuItem* item) {
    CURRENT_OR(0);
    return host->defineMenuItem(item);
}

HOST_EXPORT AgsiBool AgsiWriteSFR(uint32_t sfr, uint32_t value, uint32_t mask) {
    CURRENT_OR(0);
    auto addr = sim::sfrAddress(sfr);
    if (!addr) return 0;
    host->writeSfrBits(*addr, uint8_t(value), uint8_t(mask));
    return 1;
}

HOST_EXPORT AgsiBool AgsiReadSFR(uint32_t sfr, uint32_t* value, uint32_t* previous, uint32_t mask) {
    CURRENT_OR(0);
    auto addr = sim::sfrAddress(sfr);
    if (!addr) return 0;
    // The bits stay in their positions: 0xA5 read with mask 0xF0 gives 0xA0, not 0x0A. Either out
    // pointer may be null.
    const uint32_t bits = host->readSfr(*addr) & mask;
    if (value) *value = bits;
    if (previous) *previous = bits;
    return 1;
}

HOST_EXPORT AgsiBool AgsiWriteVTR(AgsiVtrHandle vtr, uint32_t value) {
    CURRENT_OR(0);
    return host->writeVtreg(vtr, value);
}

HOST_EXPORT AgsiBool AgsiReadVTR(AgsiVtrHandle vtr, uint32_t* value) {
    CURRENT_OR(0);
    // Reading into a local leaves the caller's value untouched when the host refuses the read.
    uint32_t v = 0;
    if (!value || !host->readVtreg(vtr, v)) return 0;
    *value = v;
    return 1;
}

// No SFR read watches exist, so there is no pending read to answer.
HOST_EXPORT void AgsiSetSFRReadValue(uint32_t) {}

HOST_EXPORT AgsiBool AgsiReadMemory(uint32_t addr, uint32_t count, uint8_t* buffer) {
    CURRENT_OR(0);
    if (count && !buffer) return 0;
    // A first pass over the range makes the read all or nothing: one address without a byte fails
    // the call before the buffer is touched. Four bytes from DATA 0x7E are valid and run from RAM
    // into the SFRs 0x80 and 0x81.
    for (uint32_t i = 0; i < count; ++i)
        if (!memoryByte(*host, addr + i)) return 0;
    for (uint32_t i = 0; i < count; ++i) buffer[i] = *memoryByte(*host, addr + i);
    return 1;
}

HOST_EXPORT AgsiBool AgsiWriteMemory(uint32_t addr, uint32_t count, const uint8_t* buffer) {
    CURRENT_OR(0);
    if (count && !buffer) return 0;
    // Checked in full before the first store, so a range that runs past its memory changes
    // nothing. The stores go straight to the arrays and fire no watches.
    for (uint32_t i = 0; i < count; ++i)
        if (!memoryByte(*host, addr + i)) return 0;
    for (uint32_t i = 0; i < count; ++i) *memoryByte(*host, addr + i) = buffer[i];
    return 1;
}

HOST_EXPORT uint32_t AgsiGetLastMemoryAddress(void) {
    CURRENT_OR(0);
    return host->lastMemoryAddress();
}

// Watches fire only on the program's accesses.
HOST_EXPORT AgsiBool AgsiIsSimulatorAccess(void) { return 0; }

HOST_EXPORT AgsiBool AgsiSetTimer(AgsiTimerHandle timer, uint32_t states) {
    CURRENT_OR(0);
    return host->setTimer(timer, states);
}

HOST_EXPORT uint64_t AgsiGetStates(void) {
    CURRENT_OR(0);
    return host->states();
}

HOST_EXPORT uint32_t AgsiGetProgramCounter(void) {
    CURRENT_OR(0);
    return host->programCounter();
}

HOST_EXPORT AgsiBool AgsiDeclareInterrupt(uint32_t vector, const char* name) {
    CURRENT_OR(0);
    // A null name is stored as an empty string, and a vector declared twice gets two entries.
    host->interrupts().push_back({vector, name ? name : ""});
    return 1;
}

HOST_EXPORT AgsiBool AgsiIsInInterrupt(void) { return 0; }

HOST_EXPORT AgsiBool AgsiIsSleeping(void) {
    CURRENT_OR(0);
    return host->processor() && host->processor()->sleeping();
}

HOST_EXPORT void AgsiStopSimulator(void) {
    // Leaves a request with the host and returns to the caller; the window's runSlice looks for a
    // stop request after runFor returns.
    if (Host* host = Host::current()) host->requestStop();
}

HOST_EXPORT void AgsiTriggerReset(void) {
    if (Host* host = Host::current()) host->requestReset();
}

HOST_EXPORT void AgsiUpdateWindows(void) {
    if (Host* host = Host::current()) host->updateWindows();
}

HOST_EXPORT void AgsiHandleFocus(void*) {}

HOST_EXPORT uint32_t AgsiGetExternalClockRate(void) {
    CURRENT_OR(0);
    return host->crystalHz();
}

HOST_EXPORT uint32_t AgsiGetInternalClockRate(void) {
    CURRENT_OR(0);
    return host->statesPerSecond();
}

HOST_EXPORT uint32_t AgsiGetClockFactor(void) { return Host::kClocksPerState; }

HOST_EXPORT void AgsiMessage(const char* text) {
    if (Host* host = Host::current(); host && text) host->message(text);
}

HOST_EXPORT AgsiBool AgsiGetTargetKey(const char* key, char* buffer, uint32_t size) {
    CURRENT_OR(0);
    if (!key) return 0;
    // Uses find and not operator[], which would add an empty entry for an unknown key. A value too
    // long for the buffer also returns 0.
    auto it = host->targetKeys().find(key);
    return it != host->targetKeys().end() && copyText(it->second, buffer, size);
}

HOST_EXPORT AgsiBool AgsiSetTargetKey(const char* key, const char* value) {
    CURRENT_OR(0);
    if (!key || !value) return 0;
    host->targetKeys()[key] = value;
    return 1;
}

HOST_EXPORT AgsiBool AgsiGetSymbolByName(SymbolQuery* query) {
    CURRENT_OR(0);
    if (!query) return 0;
    host->lookupSymbol(*query);
    return query->found;
}

HOST_EXPORT AgsiBool AgsiGetSymbolByValue(uint32_t, uint64_t value, char* name, uint32_t size) {
    CURRENT_OR(0);
    auto sym = host->symbols().findByValue(value);
    return sym && copyText(sym->name, name, size);
}

HOST_EXPORT HostExtInfo* AgsiGetExtInfo(void*) {
    CURRENT_OR(nullptr);
    return host->extInfo();
}
