// The simulator host: owns the simulated machine and everything the module
// reaches through the 36 host functions (which forward to Host::current()).
//
// One thread. Watch and timer callbacks run inside the call that caused them:
// a program write (writeSfr, writePortBit, the core), advanceStates/runFor,
// or a VTREG write. The host never starts a new run slice from inside a
// callback (busy()). The exported functions are declared in sim/HostFunctions.h.
//
// Ports: Machine::sfr holds the pins, Machine::portLatch what the program
// wrote. A program write sets the latch and the pins (latch AND what the
// outside drives through PORTn); the module's AgsiWriteSFR sets pins only.
//
// Overview:
//   Machine & program   machine(), writeSfr(), writePortBit(), readSfr(),
//                       portLatch(), portDrive(), accessMemory()
//   Time                states(), advanceStates(), setCrystalHz(), statesPerSecond()
//   8051 core           cpu(), loadFirmware(), step(), run(), runFor(), reset(),
//                       requestStop(), stopRequested(), clearStop(), busy()
//   VTREGs              defineVtreg(), findVtreg(), setVtreg() (as the user),
//                       writeVtreg()/readVtreg() (as the module), vtregs()
//   Watches             watchSfr(), watchVtreg(), watchMemory(), lastMemoryAddress()
//   Timers              createTimer(), setTimer()
//   Symbols             symbols(), setPublicSymbols(), lookupSymbol()
//   Commands            execute() -> {ok, output}
//   Menus & windows     defineMenuItem(), menuItems(), pickMenuItem(),
//                       updateWindows(), closeWindows()
//   Project             setProjectDir(), projectDir(), extInfo()
//   Module              loadModule(), resetModule(), unloadModule(), moduleLoaded()
//   Output              setOutput(), message(), lastError()
#pragma once

#include "agsi/agsi.h"
#include "sim/Machine.h"
#include "sim/Symbol.h"
#include "sim/Timer.h"
#include "sim/Vtreg.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Module;
class CommandInterpreter;
class Cpu8051;

// SFR addresses of the four ports.
constexpr uint8_t kPortSfr[4] = {0x80, 0x90, 0xA0, 0xB0};

// The SFR named by a host function's address argument: 0x80-0xFF, bare or in
// host encoding (space 0xF0 in bits 24-31, as a symbol's value gives it).
// Inline: the module calls it at every line sample.
constexpr std::optional<uint8_t> sfrAddress(uint32_t address) {
    const uint32_t space = address >> 24;
    if ((space != 0 && space != AGSI_SPACE_DATA) || (address & 0x00FFFF00u)) return std::nullopt;
    const uint8_t addr = uint8_t(address & 0xFFu);
    if (addr < 0x80) return std::nullopt;
    return addr;
}

// The core that executes code memory; the host drives it. (The 8051 core is
// plugged in through this so the host does not depend on one implementation.)
class Processor {
public:
    virtual ~Processor() = default;
    virtual void reset() = 0;
    virtual uint32_t step() = 0;           // one instruction; its machine cycles
    virtual uint16_t pc() const = 0;
    virtual bool stopped() const = 0;      // power-down: nothing runs until reset
    virtual bool sleeping() const { return stopped(); }   // idle or power-down
};

struct CommandResult {
    bool ok = true;
    std::string output;   // the command's output lines, each ending with '\n'
};

class Host final : public MachineHooks {
public:
    static constexpr uint32_t kDefaultCrystalHz = 12'000'000;
    static constexpr uint32_t kClocksPerState = 12;
    static constexpr uint32_t kProcessor8051 = 8051;

    // The first host constructed becomes current; the exported host functions
    // act on the current host (nothing and 0 when there is none).
    Host();
    // Closes the module's windows, terminates and unloads the module.
    ~Host() override;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host* current() { return current_; }
    void makeCurrent() { current_ = this; }

    // ---- Machine and the program's accesses ----
    Machine& machine() { return machine_; }
    const Machine& machine() const { return machine_; }
    // Writes an SFR as the program does (ports: latch and pins), then fires
    // the watches on it.
    void writeSfr(uint8_t addr, uint8_t value);
    // Sets or clears one bit of port 0-3 as the program does (SETB/CLR).
    // The bits under the mask take the value's bits at once, as a module
    // writes them: no watch fires. On a port the latch takes them too, so a
    // later read-modify-write by the program keeps what the module drove.
    void writeSfrBits(uint8_t addr, uint8_t value, uint8_t mask);
    void writePortBit(int port, int bit, bool high);
    // The SFR as it stands (ports: the pins). 0 outside 0x80-0xFF.
    uint8_t readSfr(uint8_t addr) const { return addr >= 0x80 ? machine_.sfr[addr - 0x80u] : 0; }
    uint8_t portLatch(int port) const;
    // What the outside world drives on a port's pins (PORTn VTREGs): a pin
    // reads 1 only where latch and drive are both 1. 0xFF at start.
    uint8_t portDrive(int port) const;
    void setPortDrive(int port, uint8_t pins);
    // A program access to memory: fires the memory watches whose range holds it.
    void accessMemory(Space space, uint16_t addr, bool write);
    // The SFR values of a reset 8051 (ports 0xFF, SP 0x07, others 0), latches too.
    void resetSfrs();

    // ---- Time ----
    uint64_t states() const { return machine_.states; }
    // Advances the state counter, running each timer when it falls due (the
    // counter then reads the timer's due time). Ignored when called from
    // inside a timer or watch callback of an advance already running.
    void advanceStates(uint64_t states);
    void setCrystalHz(uint32_t hz);   // 0 is refused (keeps the old crystal)
    uint32_t crystalHz() const { return crystalHz_; }
    uint32_t statesPerSecond() const;

    // ---- The 8051 core ----
    // The host starts with the 8051 core (cpu()); a test may put another
    // processor in its place (cpu() is then null) or none at all.
    void setProcessor(std::unique_ptr<Processor> processor);
    Processor* processor() { return processor_.get(); }
    Processor* processor() const { return processor_.get(); }
    Cpu8051* cpu() { return cpu_; }
    // Loads Intel HEX firmware into code memory, the public symbols from the
    // SDCC debug file beside it (when there is one), and resets. On a bad
    // file: a message, false, and code memory as it was.
    bool loadFirmware(const std::string& path);
    // One instruction (0 without a core or when stopped); its cycles advance time.
    uint32_t step();
    // Up to n instructions; ends early on requestStop() or when the core stops.
    // Gives the number run.
    uint64_t run(uint64_t instructions);
    // Runs instructions until at least `states` states have passed (or a stop,
    // or the core entering power-down); without a core or in power-down the
    // time just passes. Gives the states that passed.
    uint64_t runFor(uint64_t states);
    // Resets core and SFRs (memories kept), the state counter to 0 (armed
    // timers keep their remaining delay), then the module (AgsiEntry code 3).
    void reset();
    void requestStop() {
        stopRequested_ = true;
        machine_.endRun = true;
    }
    bool stopRequested() const { return stopRequested_; }
    void clearStop() { stopRequested_ = false; }
    bool resetRequested() const { return resetRequested_; }
    void requestReset() {   // done at the end of the running slice
        resetRequested_ = true;
        machine_.endRun = true;
    }
    uint16_t programCounter() const;

    // ---- VTREGs ----
    AgsiVtrHandle defineVtreg(std::string_view name, uint32_t type, uint32_t value);
    AgsiVtrHandle findVtreg(std::string_view name) const { return vtregs_.find(name); }
    // As the user: sets the register and fires its watches. False when unknown.
    bool setVtreg(std::string_view name, uint32_t value);
    // As the module (AgsiWriteVTR): stores and fires the watches.
    bool writeVtreg(AgsiVtrHandle handle, uint32_t value);
    bool readVtreg(AgsiVtrHandle handle, uint32_t& value) const {
        const Vtreg* reg = vtregs_.get(handle);
        if (!reg) return false;
        value = vtregs_.value(*reg);
        return true;
    }
    const VtregTable& vtregs() const { return vtregs_; }
    std::vector<std::string> vtregListing() const;   // "dir vtreg" lines

    // ---- Watches (callbacks are the module's) ----
    bool watchSfr(uint32_t sfr, AgsiCallback callback);
    bool watchVtreg(AgsiVtrHandle handle, AgsiCallback callback);
    // first/last in host encoding (space in bits 24-31). access 1: writes
    // only; any other value: reads and writes.
    bool watchMemory(uint32_t first, uint32_t last, AgsiCallback callback, uint32_t access);
    uint32_t lastMemoryAddress() const { return lastMemoryAddress_; }
    // Host-encoded address of a program access.
    static constexpr uint32_t encodeAddress(Space space, uint16_t addr) {
        switch (space) {
        case Space::Data:
        case Space::Sfr: return uint32_t(AGSI_SPACE_DATA) << 24 | (addr & 0xFFu);
        case Space::Idata: return uint32_t(AGSI_SPACE_IDATA) << 24 | (addr & 0xFFu);
        case Space::Xdata: return uint32_t(AGSI_SPACE_XDATA) << 24 | addr;
        case Space::Code: return uint32_t(AGSI_SPACE_CODE) << 24 | addr;
        }
        return addr;
    }

    // ---- Timers ----
    AgsiTimerHandle createTimer(AgsiCallback callback);
    bool setTimer(AgsiTimerHandle handle, uint32_t count);
    const TimerQueue& timers() const { return timers_; }

    // ---- Symbols ----
    SymbolTable& symbols() { return symbols_; }
    const SymbolTable& symbols() const { return symbols_; }
    void setPublicSymbols(std::vector<PublicSymbol> publics) { symbols_.setPublics(std::move(publics)); }
    void lookupSymbol(SymbolQuery& query) const { symbols_.lookup(query); }

    // ---- Commands (the module's AgsiExecuteCommand and the user's line) ----
    // "Log >file", "log off", "dir public", "dir vtreg", "NAME = value".
    // Output goes to the result, to the open log file and to the output sink.
    CommandResult execute(std::string_view line);

    // ---- Menu items and their window records ----
    bool defineMenuItem(HostMenuItem* item);
    const std::vector<HostMenuItem*>& menuItems() const { return menuItems_; }
    // Calls the item's open callback with the item. False for a bad index.
    bool pickMenuItem(size_t index);
    // Calls every window record's update callback.
    void updateWindows();
    // Calls the close callback of every window record that holds a window.
    void closeWindows();

    // ---- Project directory and the extended information ----
    // The text is kept ending with '/'. Default: the current directory.
    void setProjectDir(std::string dir);
    const std::string& projectDir() const { return projectDir_; }
    HostExtInfo* extInfo() { return &extInfo_; }

    // ---- The module ----
    // dlopen, AgsiEntry(0, 8051), AgsiEntry(1, init record). On a failure: a
    // message, false, and the host goes on without the module.
    bool loadModule(const std::string& path);
    bool resetModule();      // AgsiEntry(3)
    // Close callbacks, AgsiEntry(2), then dlclose. Callbacks that lie in the
    // module are dropped from watches, timers and menus first.
    void unloadModule();
    bool moduleLoaded() const { return module_ != nullptr; }

    // ---- Output: messages of the host and the module, command output ----
    void setOutput(std::function<void(const std::string&)> sink) { output_ = std::move(sink); }
    void message(const std::string& text);   // one line, '\n' added when missing
    const std::string& lastError() const { return lastError_; }
    void error(const std::string& text);     // message + lastError

    // Target keys of AgsiGetTargetKey/AgsiSetTargetKey.
    std::map<std::string, std::string>& targetKeys() { return targetKeys_; }
    struct Interrupt { uint32_t vector; std::string name; };
    std::vector<Interrupt>& interrupts() { return interrupts_; }
    // True while a run slice, a step or an advance is under way (callbacks run
    // inside it); run/step/runFor do nothing then.
    bool busy() const { return advancing_ || running_; }

    // MachineHooks, called by the core.
    void sfrWritten(uint8_t addr) override;
    bool hasMemoryWatches() const override { return !memoryWatches_.empty(); }
    void memoryAccessed(Space space, uint16_t addr, bool write) override;
    void advance(uint32_t cycles) override { advanceStates(cycles); }

private:
    struct MemoryWatch { uint32_t first, last; AgsiCallback callback; bool writesOnly; };
    struct VtregWatch { AgsiVtrHandle handle; AgsiCallback callback; };
    struct SfrWatch { uint8_t addr; AgsiCallback callback; };

    void fireSfrWatches(uint8_t addr);
    void fireVtregWatches(AgsiVtrHandle handle);
    void defineHostVtregs();
    void applyPortDrive(int port) { machine_.sfrAt(kPortSfr[port]) = machine_.portLatch[port] & portDrive_[port]; }
    void dropModuleCallbacks(const Module& module);
    void finishSlice();
    void updateEventAt();
    void runCallback(AgsiCallback callback);
    void refuseDeepCallback();

    static inline Host* current_ = nullptr;

    Machine machine_;
    std::unique_ptr<Processor> processor_;
    Cpu8051* cpu_ = nullptr;   // the default core inside processor_, if it is there
    VtregTable vtregs_;
    TimerQueue timers_;
    SymbolTable symbols_;
    std::unique_ptr<CommandInterpreter> commands_;
    std::unique_ptr<Module> module_;
    std::vector<SfrWatch> sfrWatches_;
    std::array<bool, 128> passiveSfrs_ = [] {   // no watch on the SFR
        std::array<bool, 128> all{};
        all.fill(true);
        return all;
    }();
    std::vector<VtregWatch> vtregWatches_;
    std::vector<MemoryWatch> memoryWatches_;
    std::vector<HostMenuItem*> menuItems_;
    std::map<std::string, std::string> targetKeys_;
    std::vector<Interrupt> interrupts_;
    std::array<uint8_t, 4> portDrive_{0xFF, 0xFF, 0xFF, 0xFF};
    uint32_t lastMemoryAddress_ = 0;
    uint32_t crystalHz_ = kDefaultCrystalHz;
    bool advancing_ = false;
    bool running_ = false;
    bool updating_ = false;
    bool stopRequested_ = false;
    bool resetRequested_ = false;
    int callbackDepth_ = 0;
    std::string projectDir_;
    std::vector<uint8_t> hostData_;
    HostExtInfo extInfo_{};
    std::function<void(const std::string&)> output_;
    std::string lastError_;
};

}  // namespace sim
