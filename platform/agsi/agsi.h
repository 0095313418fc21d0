// The host simulator interface: records, callback and function types, and the
// 36 host function names. Shared by the module (which looks the functions up by
// name) and by the simulator host (which exports them).
//
// We build 64-bit: every record field that holds an address or a handle is
// pointer-sized; every other field has the width given in its comment.
#pragma once

#include <cstdint>

extern "C" {

typedef int AgsiBool;

// Callbacks get no arguments, except the menu item's open callback and the
// window record's close callback.
typedef void (*AgsiCallback)(void);

// Handle of a virtual register (pointer-sized) and of a host timer (32-bit).
typedef uintptr_t AgsiVtrHandle;
typedef uint32_t AgsiTimerHandle;

// Virtual register types.
enum : uint32_t {
    AGSI_VTR_BYTE = 10,
    AGSI_VTR_WORD = 11,
    AGSI_VTR_LONG = 12,
    AGSI_VTR_FLOAT = 13,
};

// AgsiSetTimer with this count stops the timer.
constexpr uint32_t AGSI_TIMER_STOP = 0xFFFFFFFFu;

// Memory spaces in bits 24-31 of a symbol value or memory address.
enum : uint32_t {
    AGSI_SPACE_XDATA = 0x01u,
    AGSI_SPACE_CODE = 0xFFu,
    AGSI_SPACE_DATA = 0xF0u,   // below 0x80 DATA, from 0x80 SFRs
    AGSI_SPACE_UNNAMED = 0xF1u,
    AGSI_SPACE_IDATA = 0xF3u,
};

struct HostMenuItem;
struct HostWindowRecord;

typedef void (*AgsiMenuOpen)(HostMenuItem*);
typedef HostWindowRecord* (*AgsiWindowClose)(HostWindowRecord*);

// Copied from the init call's argument. The first field is the handle of the
// host's module (dlopen handle), in which the host functions are found by name.
struct HostInitRecord {
    void* hostModule;
    uint32_t word1;
    uint32_t word2;
    uint32_t word3;
    uint32_t word4;
};

// AgsiGetExtInfo answers with the address of this record. hostData leads to a
// block of host data; at byte offset HOST_DATA_PROJECT_DIR stands a pointer to
// the project directory text, which ends with a path separator.
struct HostExtInfo {
    uint32_t word0;
    const uint8_t* hostData;
    uint32_t word2;
};
constexpr unsigned HOST_DATA_PROJECT_DIR = 2584;

struct HostWindowRecord {
    uint32_t word0;
    void* window;       // the open window's handle, 0 when closed
    uint32_t word2;
    int32_t rect[4];    // left, top, right, bottom
    AgsiCallback update;
    AgsiWindowClose close;
    uint32_t word6;
};

struct HostMenuItem {
    uint32_t word0;
    const char* text;
    AgsiMenuOpen open;
    uint32_t word3;
    uint32_t dialogId;
    HostWindowRecord* window;
};

constexpr unsigned SYMBOL_NAME_SIZE = 260;

// Query of AgsiGetSymbolByName: 280 bytes.
struct SymbolQuery {
    uint32_t mask;
    char name[SYMBOL_NAME_SIZE];
    uint64_t value;
    uint32_t type;
    uint32_t found;
};
static_assert(sizeof(SymbolQuery) == 280, "SymbolQuery is 280 bytes");

// The 36 host functions, in the order of the host function table.
typedef AgsiBool (*AgsiDefineSFR_t)(const char* name, uint32_t addr, uint32_t type, uint32_t bit);
typedef AgsiVtrHandle (*AgsiDefineVTR_t)(const char* name, uint32_t type, uint32_t value);
typedef AgsiBool (*AgsiExecuteCommand_t)(const char* command);
typedef AgsiBool (*AgsiSetWatchOnSFR_t)(uint32_t sfr, AgsiCallback callback, uint32_t access);
typedef AgsiBool (*AgsiSetWatchOnVTR_t)(AgsiVtrHandle vtr, AgsiCallback callback, uint32_t access);
typedef AgsiBool (*AgsiSetWatchOnMemory_t)(uint32_t first, uint32_t last, AgsiCallback callback, uint32_t access);
typedef AgsiTimerHandle (*AgsiCreateTimer_t)(AgsiCallback callback);
typedef AgsiBool (*AgsiDefineMenuItem_t)(HostMenuItem* item);
typedef AgsiBool (*AgsiWriteSFR_t)(uint32_t sfr, uint32_t value, uint32_t mask);
typedef AgsiBool (*AgsiReadSFR_t)(uint32_t sfr, uint32_t* value, uint32_t* previous, uint32_t mask);
typedef AgsiBool (*AgsiWriteVTR_t)(AgsiVtrHandle vtr, uint32_t value);
typedef AgsiBool (*AgsiReadVTR_t)(AgsiVtrHandle vtr, uint32_t* value);
typedef void (*AgsiSetSFRReadValue_t)(uint32_t value);
typedef AgsiBool (*AgsiReadMemory_t)(uint32_t addr, uint32_t count, uint8_t* buffer);
typedef AgsiBool (*AgsiWriteMemory_t)(uint32_t addr, uint32_t count, const uint8_t* buffer);
typedef uint32_t (*AgsiGetLastMemoryAddress_t)(void);
typedef AgsiBool (*AgsiIsSimulatorAccess_t)(void);
typedef AgsiBool (*AgsiSetTimer_t)(AgsiTimerHandle timer, uint32_t states);
typedef uint64_t (*AgsiGetStates_t)(void);
typedef uint32_t (*AgsiGetProgramCounter_t)(void);
typedef AgsiBool (*AgsiDeclareInterrupt_t)(uint32_t vector, const char* name);
typedef AgsiBool (*AgsiIsInInterrupt_t)(void);
typedef AgsiBool (*AgsiIsSleeping_t)(void);
typedef void (*AgsiStopSimulator_t)(void);
typedef void (*AgsiTriggerReset_t)(void);
typedef void (*AgsiUpdateWindows_t)(void);
typedef void (*AgsiHandleFocus_t)(void* window);
typedef uint32_t (*AgsiGetExternalClockRate_t)(void);
typedef uint32_t (*AgsiGetInternalClockRate_t)(void);
typedef uint32_t (*AgsiGetClockFactor_t)(void);
typedef void (*AgsiMessage_t)(const char* text);
typedef AgsiBool (*AgsiGetTargetKey_t)(const char* key, char* buffer, uint32_t size);
typedef AgsiBool (*AgsiSetTargetKey_t)(const char* key, const char* value);
typedef AgsiBool (*AgsiGetSymbolByName_t)(SymbolQuery* query);
typedef AgsiBool (*AgsiGetSymbolByValue_t)(uint32_t mask, uint64_t value, char* name, uint32_t size);
typedef HostExtInfo* (*AgsiGetExtInfo_t)(void* buffer12);

// The module's one export: 0 check (argument: uint32_t processor number),
// 1 init (argument: HostInitRecord), 2 term, 3 reset.
typedef AgsiBool (*AgsiEntry_t)(uint32_t code, void* argument);

}  // extern "C"

// X-macro over the 36 names in table order.
#define AGSI_HOST_FUNCTIONS(X) \
    X(AgsiDefineSFR) X(AgsiDefineVTR) X(AgsiExecuteCommand) X(AgsiSetWatchOnSFR) \
    X(AgsiSetWatchOnVTR) X(AgsiSetWatchOnMemory) X(AgsiCreateTimer) X(AgsiDefineMenuItem) \
    X(AgsiWriteSFR) X(AgsiReadSFR) X(AgsiWriteVTR) X(AgsiReadVTR) X(AgsiSetSFRReadValue) \
    X(AgsiReadMemory) X(AgsiWriteMemory) X(AgsiGetLastMemoryAddress) X(AgsiIsSimulatorAccess) \
    X(AgsiSetTimer) X(AgsiGetStates) X(AgsiGetProgramCounter) X(AgsiDeclareInterrupt) \
    X(AgsiIsInInterrupt) X(AgsiIsSleeping) X(AgsiStopSimulator) X(AgsiTriggerReset) \
    X(AgsiUpdateWindows) X(AgsiHandleFocus) X(AgsiGetExternalClockRate) \
    X(AgsiGetInternalClockRate) X(AgsiGetClockFactor) X(AgsiMessage) X(AgsiGetTargetKey) \
    X(AgsiSetTargetKey) X(AgsiGetSymbolByName) X(AgsiGetSymbolByValue) X(AgsiGetExtInfo)

struct HostFunctionTable {
#define AGSI_TABLE_SLOT(name) name##_t name;
    AGSI_HOST_FUNCTIONS(AGSI_TABLE_SLOT)
#undef AGSI_TABLE_SLOT
};
static_assert(sizeof(HostFunctionTable) == 36 * sizeof(void*), "36 host functions");
