/*
 * Carries a program's accesses, simulated time and a loaded module's requests through one Host. A
 * program write changes the Machine first and then fires the matching watches, whose callbacks run
 * inside that same call. The core reports its cycles through advance(), which moves the state
 * counter and runs due timers on the way. step(), run() and runFor() mark the slice with running_,
 * so callbacks cannot start another, and a reset requested meanwhile waits for finishSlice().
 * Module pointers sit in the watch, timer and menu lists, and dropModuleCallbacks() must clear
 * them before the module is released.
 */
#include "sim/Host.h"

#include "kit/Files.h"
#include "sim/Commands.h"
#include "sim/Cpu8051.h"
#include "sim/IntelHex.h"
#include "sim/Module.h"
#include "sim/SdccSymbols.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace sim {

namespace {

// Deep chains of callbacks that write what they watch end here instead of
// overflowing the stack.
constexpr int kMaxCallbackDepth = 256;
// Size of the byte block that extInfo_.hostData points to. The constructor sizes it once; resizing
// it later could move the block and leave that pointer stale.
constexpr size_t kHostDataSize = 4096;

// Sets lastMemoryAddress for the callbacks of one access and restores it after.
class AddressScope {
public:
    // A callback may cause further accesses that overwrite the slot. Restoring it on scope exit
    // gives the interrupted access its own address back, even when scopes nest.
    AddressScope(uint32_t& slot, uint32_t value) : slot_(slot), saved_(slot) { slot_ = value; }
    ~AddressScope() { slot_ = saved_; }
private:
    uint32_t& slot_;
    uint32_t saved_;
};

// Adapts Cpu8051 to the Processor interface. sleeping() also counts idle, while stopped() means
// power-down only, so an idle core still runs slices and can be woken by its timers.
class CpuProcessor final : public Processor {
public:
    CpuProcessor(Machine& machine, MachineHooks& hooks) : cpu(machine, hooks) {}
    void reset() override { cpu.reset(); }
    uint32_t step() override { return cpu.step(); }
    uint16_t pc() const override { return cpu.pc(); }
    bool stopped() const override { return cpu.stopped(); }
    bool sleeping() const override { return cpu.stopped() || cpu.idle(); }
    // Public because Host keeps a direct pointer to it: the run() with instruction and state
    // limits is not part of Processor.
    Cpu8051 cpu;
};

}  // namespace

Host::Host() : commands_(std::make_unique<CommandInterpreter>(*this)), hostData_(kHostDataSize) {
    if (!current_) current_ = this;
    // The hooks hold a pointer to this array, so watchSfr() and dropModuleCallbacks() change its
    // entries in place.
    passiveSfrWrites = &passiveSfrs_;
    auto core = std::make_unique<CpuProcessor>(machine_, *this);
    // Taken before the move. Moving the unique_ptr hands over ownership but leaves the object
    // where it is, so cpu_ stays valid.
    cpu_ = &core->cpu;
    processor_ = std::move(core);
    resetSfrs();
    updateEventAt();
    defineHostVtregs();
    std::error_code ec;
    // The error_code form does not throw when the current directory cannot be read; an empty name
    // then becomes "./" in setProjectDir().
    setProjectDir(kit::fromNativeFileName(std::filesystem::current_path(ec).string()));
    extInfo_.hostData = hostData_.data();
}

Host::~Host() {
    // unloadModule() closes the windows itself, while the module's code is still loaded. Without a
    // module, items defined by others may still hold open windows.
    if (module_)
        unloadModule();
    else
        closeWindows();
    // Cleared last, because close callbacks and the module's termination may call host functions,
    // which act on current(). Another host that has become current is left alone.
    if (current_ == this) current_ = nullptr;
}

// ---- Machine ----

void Host::resetSfrs() {
    machine_.sfr.fill(0);
    machine_.portLatch.fill(0xFF);
    for (int i = 0; i < 4; ++i) applyPortDrive(i);
    machine_.sfrAt(0x81) = 0x07;
}

void Host::writeSfr(uint8_t addr, uint8_t value) {
    if (addr < 0x80) return;
    if (isPortSfr(addr)) machine_.portLatch[portOfSfr(addr)] = value;
    // For a port this value is provisional: sfrWritten() replaces it with latch AND drive before
    // any watch sees it. Writing 0xF0 with a drive of 0x3C leaves pins 0x30.
    machine_.sfrAt(addr) = value;
    sfrWritten(addr);
}

void Host::writeSfrBits(uint8_t addr, uint8_t value, uint8_t mask) {
    if (addr < 0x80) return;
    // Takes masked bits from the value and the others from the old byte. Old 0xA5, value 0x0F,
    // mask 0x3C: 0x81 | 0x0C = 0x8D.
    auto merge = [&](uint8_t old) { return uint8_t((old & ~mask) | (value & mask)); };
    if (isPortSfr(addr)) {
        const unsigned port = portOfSfr(addr);
        machine_.portLatch[port] = merge(machine_.portLatch[port]);
        applyPortDrive(port);
    } else {
        machine_.sfrAt(addr) = merge(machine_.sfrAt(addr));
    }
}

void Host::writePortBit(int port, int bit, bool high) {
    if (port < 0 || port > 3 || bit < 0 || bit > 7) return;
    // Starts from the latch, not the pins. Otherwise a neighbouring pin held low from outside
    // would be written back as a 0 and stay low after its release.
    uint8_t latch = machine_.portLatch[port];
    latch = high ? latch | (1u << bit) : latch & ~(1u << bit);
    writeSfr(kPortSfr[port], latch);
}

uint8_t Host::portLatch(int port) const {
    return port >= 0 && port < 4 ? machine_.portLatch[port] : 0;
}

uint8_t Host::portDrive(int port) const {
    return port >= 0 && port < 4 ? portDrive_[port] : 0;
}

void Host::setPortDrive(int port, uint8_t pins) {
    if (port < 0 || port > 3) return;
    portDrive_[port] = pins;
    applyPortDrive(port);
    // Fires even when the pins come out unchanged, so a watch callback must compare values itself
    // if it needs edges.
    fireSfrWatches(kPortSfr[port]);
}

void Host::sfrWritten(uint8_t addr) {
    if (isPortSfr(addr)) applyPortDrive(portOfSfr(addr));
    fireSfrWatches(addr);
}

void Host::accessMemory(Space space, uint16_t addr, bool write) { memoryAccessed(space, addr, write); }

void Host::memoryAccessed(Space space, uint16_t addr, bool write) {
    const uint32_t address = encodeAddress(space, addr);
    lastMemoryAddress_ = address;
    for (size_t i = 0; i < memoryWatches_.size(); ++i) {
        // Copied, and the list walked by index, because a callback may add a watch and make the
        // vector reallocate. A watch added this way is reached in the same pass.
        const MemoryWatch w = memoryWatches_[i];
        if (address < w.first || address > w.last || (w.writesOnly && !write)) continue;
        AddressScope scope(lastMemoryAddress_, address);
        runCallback(w.callback);
    }
}

// ---- Watches ----

inline void Host::runCallback(AgsiCallback callback) {
    // Depth counts callbacks now on the stack, of watches and timers alike. With 256 active the
    // next one is skipped, and the outer ones carry on normally.
    if (callbackDepth_ >= kMaxCallbackDepth) [[unlikely]] {
        refuseDeepCallback();
        return;
    }
    ++callbackDepth_;
    callback();
    --callbackDepth_;
}

[[gnu::noinline]] void Host::refuseDeepCallback() {
    error("watch callbacks nested too deeply; one call skipped");
}

void Host::fireSfrWatches(uint8_t addr) {
    const uint32_t address = encodeAddress(Space::Sfr, addr);
    lastMemoryAddress_ = address;
    for (size_t i = 0; i < sfrWatches_.size(); ++i) {
        // Only the callback's value goes into the call, so no reference into the vector is held
        // while it may grow.
        if (sfrWatches_[i].addr != addr) continue;
        AddressScope scope(lastMemoryAddress_, address);
        runCallback(sfrWatches_[i].callback);
    }
}

void Host::fireVtregWatches(AgsiVtrHandle handle) {
    for (size_t i = 0; i < vtregWatches_.size(); ++i) {
        if (vtregWatches_[i].handle != handle) continue;
        // A register write is no memory access: 0 names no memory space.
        AddressScope scope(lastMemoryAddress_, 0);
        runCallback(vtregWatches_[i].callback);
    }
}

bool Host::watchSfr(uint32_t sfr, AgsiCallback callback) {
    auto addr = sfrAddress(sfr);
    if (!addr || !callback) return false;
    // Registering the same pair again succeeds without a second entry, so one write calls the
    // callback once.
    for (const SfrWatch& w : sfrWatches_)
        if (w.addr == *addr && w.callback == callback) return true;
    sfrWatches_.push_back({*addr, callback});
    // The array starts at SFR 0x80, so 0x90 uses index 16. sfrAddress() has already refused
    // anything below 0x80, which keeps the index within 0 to 127.
    passiveSfrs_[*addr - 0x80u] = false;
    return true;
}

bool Host::watchVtreg(AgsiVtrHandle handle, AgsiCallback callback) {
    if (!vtregs_.get(handle) || !callback) return false;
    for (const VtregWatch& w : vtregWatches_)
        if (w.handle == handle && w.callback == callback) return true;
    vtregWatches_.push_back({handle, callback});
    return true;
}

bool Host::watchMemory(uint32_t first, uint32_t last, AgsiCallback callback, uint32_t access) {
    if (!callback || first > last) return false;
    // The access mode is part of a watch's identity: the same range and callback registered once
    // for writes and once for all accesses gives two entries, and a write calls both.
    const MemoryWatch watch{first, last, callback, access == 1};
    for (const MemoryWatch& w : memoryWatches_)
        if (w.first == first && w.last == last && w.callback == callback && w.writesOnly == watch.writesOnly)
            return true;
    memoryWatches_.push_back(watch);
    return true;
}

// ---- VTREGs ----

void Host::defineHostVtregs() {
    for (int port = 0; port < 4; ++port) {
        AgsiVtrHandle h = vtregs_.define("PORT" + std::to_string(port), AGSI_VTR_BYTE, 0xFF);
        Vtreg* reg = vtregs_.get(h);
        // Reading PORTn gives the pins, after latch AND drive, while writing it sets the drive
        // alone. A value written here can therefore read back with fewer bits set.
        reg->read = [this, port] { return uint32_t(readSfr(kPortSfr[port])); };
        reg->write = [this, port](uint32_t v) { setPortDrive(port, uint8_t(v)); };
    }
}

AgsiVtrHandle Host::defineVtreg(std::string_view name, uint32_t type, uint32_t value) {
    AgsiVtrHandle h = vtregs_.find(name);
    // The exact comparison keeps a looser match by find() from passing as the same register. An
    // exact match keeps its type and its current value; the value argument is then ignored.
    if (h && vtregs_.get(h)->name == name) {
        if (vtregs_.get(h)->type != type)
            message("VTREG " + std::string(name) + " already defined with another type; kept");
        return h;
    }
    h = vtregs_.define(name, type, value);
    if (!h) error("cannot define VTREG '" + std::string(name) + "' of type " + std::to_string(type));
    return h;
}

bool Host::setVtreg(std::string_view name, uint32_t value) {
    return writeVtreg(vtregs_.find(name), value);
}

bool Host::writeVtreg(AgsiVtrHandle handle, uint32_t value) {
    Vtreg* reg = vtregs_.get(handle);
    if (!reg) return false;
    // The store comes before the watches, so a callback that reads the register sees the new
    // value.
    vtregs_.store(*reg, value);
    fireVtregWatches(handle);
    return true;
}

std::vector<std::string> Host::vtregListing() const {
    std::vector<std::string> lines;
    for (const Vtreg& reg : vtregs_.all())
        lines.push_back(reg.name + ": " + std::string(vtregTypeWord(reg.type)) + ", " +
                        formatVtregValue(reg.type, vtregs_.value(reg)));
    return lines;
}

// ---- Time and the core ----

void Host::setCrystalHz(uint32_t hz) {
    if (hz == 0) {
        error("a crystal of 0 Hz is refused");
        return;
    }
    crystalHz_ = hz;
}

// 12 MHz gives 1,000,000 states per second. A crystal below 12 Hz would divide to 0, so 1 is the
// least, and callers can divide by the result.
uint32_t Host::statesPerSecond() const { return std::max<uint32_t>(1, crystalHz_ / kClocksPerState); }

void Host::advanceStates(uint64_t count) {
    if (advancing_) return;
    advancing_ = true;
    // Fixed before the timers run, so callbacks cannot stretch the advance: their own
    // advanceStates() calls return at once.
    const uint64_t target = machine_.states + count;
    // Asked anew after each callback, so a timer set again inside its callback can fall due within
    // the same advance. From state 100 with count 10, a timer due at 104 runs with the counter at
    // 104, and the advance ends at 110.
    while (auto due = timers_.takeNextDue(target)) {
        // A due time already behind the counter must not turn time back.
        machine_.states = std::max(machine_.states, due->due);
        runCallback(due->callback);
    }
    machine_.states = target;
    advancing_ = false;
    updateEventAt();
}

AgsiTimerHandle Host::createTimer(AgsiCallback callback) { return timers_.create(callback); }

bool Host::setTimer(AgsiTimerHandle handle, uint32_t count) {
    const bool ok = timers_.set(handle, count, machine_.states);
    // Lowers the core's next event time at once, so a timer set in the middle of a slice is not
    // missed. With eventAt at 500, a timer due at 140 brings it to 140.
    if (auto due = timers_.dueTime(handle)) machine_.eventAt = std::min(machine_.eventAt, *due);
    return ok;
}

// The core calls advance() only from the first timer's due time on.
void Host::updateEventAt() { machine_.eventAt = timers_.nextDue().value_or(UINT64_MAX); }

void Host::setProcessor(std::unique_ptr<Processor> processor) {
    processor_ = std::move(processor);
    // The old core has just been destroyed with its processor; a kept pointer would dangle, and
    // run() would use it instead of the new processor.
    cpu_ = nullptr;
}

bool Host::loadFirmware(const std::string& path) {
    // Loads into a copy, so a file that fails halfway leaves the machine's code untouched.
    std::vector<uint8_t> code = machine_.code;
    HexLoad hex = loadIntelHexFile(path, code);
    if (!hex.ok) {
        error("cannot load firmware: " + hex.error);
        return false;
    }
    std::copy(code.begin(), code.end(), machine_.code.begin());   // the core keeps a pointer into it
    for (const std::string& w : hex.warnings) message(w);
    SymbolLoad symbols = loadSdccSymbols(path);
    if (symbols.ok) {
        setPublicSymbols(std::move(symbols.symbols));
        for (const std::string& w : symbols.warnings) message(w);
    } else {
        // Clears the previous firmware's symbols, which would name wrong addresses in the new
        // code. Missing symbols do not make the load fail.
        setPublicSymbols({});
        message("no symbols for " + path + ": " + symbols.error);
    }
    reset();
    return true;
}

uint16_t Host::programCounter() const { return processor_ ? processor_->pc() : 0; }

uint32_t Host::step() {
    if (busy() || !processor_ || processor_->stopped()) return 0;
    running_ = true;
    const uint32_t cycles = processor_->step();
    running_ = false;
    finishSlice();
    return cycles;
}

uint64_t Host::run(uint64_t instructions) {
    if (busy() || !processor_) return 0;
    running_ = true;
    uint64_t done = 0;
    // A stop request is not cleared here: until clearStop() or reset(), further calls run nothing
    // and give 0.
    while (done < instructions && !stopRequested_ && !resetRequested_ && !processor_->stopped()) {
        if (cpu_) {
            // The core may return before its limit, for example when endRun is set, so the loop
            // checks the requests and the remaining count again.
            done += cpu_->run(instructions - done, UINT64_MAX);
        } else {
            processor_->step();
            ++done;
        }
    }
    running_ = false;
    finishSlice();
    return done;
}

uint64_t Host::runFor(uint64_t count) {
    if (busy()) return 0;
    const uint64_t start = machine_.states;
    const uint64_t target = start + count;
    running_ = true;
    // Separates a core already in power-down, or absent, where the whole time passes, from one
    // that powers down during this slice, which ends the slice early.
    const bool stoppedBefore = !processor_ || processor_->stopped();
    while (machine_.states < target && !stopRequested_ && !resetRequested_) {
        if (!processor_ || processor_->stopped()) {
            if (!stoppedBefore) break;   // the slice ends where power-down began
            running_ = false;
            // advanceStates() sets advancing_, so busy() still holds for the timer callbacks
            // although running_ is off.
            advanceStates(target - machine_.states);   // time and timers go on
            running_ = true;
            break;
        }
        if (cpu_)
            cpu_->run(UINT64_MAX, target);
        else
            processor_->step();
    }
    running_ = false;
    // Taken before finishSlice(), as a pending reset sets the counter to 0 and the subtraction
    // would wrap. The result can exceed count, because the last instruction is completed.
    const uint64_t passed = machine_.states - start;
    finishSlice();
    return passed;
}

void Host::finishSlice() {
    if (!resetRequested_) return;
    resetRequested_ = false;
    reset();
}

void Host::reset() {
    if (processor_)
        processor_->reset();
    else
        resetSfrs();
    for (int i = 0; i < 4; ++i) applyPortDrive(i);
    // Needs the old counter, so it comes before the zeroing. A timer due at 1200 when the counter
    // reads 1000 keeps its 200 states.
    timers_.rebase(machine_.states);
    machine_.states = 0;
    updateEventAt();
    stopRequested_ = false;
    resetRequested_ = false;
    // Last, so the module finds the core, ports, timers and counter already reset when it is
    // called.
    resetModule();
}

// ---- Commands ----

CommandResult Host::execute(std::string_view line) { return commands_->execute(line); }

// ---- Menus ----

bool Host::defineMenuItem(HostMenuItem* item) {
    if (!item || !item->open) return false;
    if (std::find(menuItems_.begin(), menuItems_.end(), item) == menuItems_.end())
        menuItems_.push_back(item);
    return true;
}

bool Host::pickMenuItem(size_t index) {
    if (index >= menuItems_.size()) return false;
    HostMenuItem* item = menuItems_[index];
    item->open(item);
    // Carries out a reset that the open callback asked for, since no run slice may follow to do
    // it.
    finishSlice();
    return true;
}

void Host::updateWindows() {
    // An update callback that leads back here returns at once instead of recursing.
    if (updating_) return;
    updating_ = true;
    for (size_t i = 0; i < menuItems_.size(); ++i)
        if (HostWindowRecord* w = menuItems_[i]->window; w && w->update) w->update();
    updating_ = false;
}

void Host::closeWindows() {
    for (size_t i = 0; i < menuItems_.size(); ++i)
        if (HostWindowRecord* w = menuItems_[i]->window; w && w->window && w->close) w->close(w);
}

// ---- Project ----

void Host::setProjectDir(std::string dir) {
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    projectDir_ = std::move(dir);
    // The block holds a pointer into projectDir_'s buffer, so it must be written again whenever
    // the string changes. memcpy stores it without requiring alignment in the byte vector.
    const char* text = projectDir_.c_str();
    std::memcpy(hostData_.data() + HOST_DATA_PROJECT_DIR, &text, sizeof text);
}

// ---- Module ----

bool Host::loadModule(const std::string& path) {
    if (module_) {
        error("a module is already loaded: " + module_->path());
        return false;
    }
    std::string why;
    module_ = Module::open(path, why);
    if (!module_) {
        error(why);
        return false;
    }
    // Before the first entry call, because the module may call host functions from inside it.
    makeCurrent();
    uint32_t processorNumber = kProcessor8051;
    if (!module_->entry(0, &processorNumber)) {
        error("module " + path + " refused to run with the 8051");
        // Even a refused module may have registered callbacks. They are dropped while it is still
        // loaded, as its address range is needed to recognise them.
        dropModuleCallbacks(*module_);
        module_.reset();
        return false;
    }
    HostInitRecord init{};
    init.hostModule = dlopen(nullptr, RTLD_NOW);   // the program itself; never unloaded
    if (!module_->entry(1, &init)) {
        error("module " + path + " failed to initialise");
        dropModuleCallbacks(*module_);
        module_.reset();
        return false;
    }
    return true;
}

bool Host::resetModule() {
    if (!module_) return false;
    if (module_->entry(3, nullptr)) return true;
    error("module " + module_->path() + " refused the reset");
    return false;
}

void Host::unloadModule() {
    if (!module_) return;
    // The order matters: close callbacks need the module initialised, termination may still use
    // its registrations, and the lists must be emptied before the code goes.
    closeWindows();
    if (!module_->entry(2, nullptr)) message("module " + module_->path() + " reported a failed term");
    dropModuleCallbacks(*module_);
    module_.reset();
}

void Host::dropModuleCallbacks(const Module& module) {
    auto inModule = [&](auto callback) { return module.contains(reinterpret_cast<const void*>(callback)); };
    std::erase_if(sfrWatches_, [&](const SfrWatch& w) { return inModule(w.callback); });
    // Rebuilt from the remaining watches, since another watch from outside the module may still
    // cover the same SFR.
    passiveSfrs_.fill(true);
    for (const SfrWatch& w : sfrWatches_) passiveSfrs_[w.addr - 0x80u] = false;
    std::erase_if(vtregWatches_, [&](const VtregWatch& w) { return inModule(w.callback); });
    std::erase_if(memoryWatches_, [&](const MemoryWatch& w) { return inModule(w.callback); });
    std::erase_if(menuItems_, [&](HostMenuItem* item) {
        // Either the record or its open callback lying in the module is enough, as both are used
        // when the item is picked.
        return module.contains(item) || inModule(item->open);
    });
    timers_.dropCallbacks(inModule);
}

// ---- Output ----

void Host::message(const std::string& text) {
    std::string line = text;
    if (line.empty() || line.back() != '\n') line += '\n';
    if (output_)
        output_(line);
    else
        std::fputs(line.c_str(), stderr);
}

void Host::error(const std::string& text) {
    // Stored without the prefix, and before the output, so a sink that asks for lastError() gets
    // this error.
    lastError_ = text;
    message("*** error: " + text);
}

}  // namespace sim
