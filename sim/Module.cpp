/*
 * Loads a shared library, finds its AgsiEntry function and keeps the handle until destruction, so
 * the entry pointer is valid only during the Module's lifetime.
 */
#include "sim/Module.h"

#include <dlfcn.h>

#include "kit/Files.h"

namespace sim {

std::unique_ptr<Module> Module::open(const std::string& path, std::string& error) {
    // Clears any older error, so the text read after a failed dlopen belongs to this call.
    dlerror();
    void* handle = dlopen(kit::toNativeFileName(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = "cannot load module " + path + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    auto entry = reinterpret_cast<AgsiEntry_t>(dlsym(handle, "AgsiEntry"));
    if (!entry) {
        dlclose(handle);
        error = "module " + path + " has no AgsiEntry";
        return nullptr;
    }
    return std::unique_ptr<Module>(new Module(handle, entry, path));
}

Module::Module(void* handle, AgsiEntry_t entry, std::string path)
    : handle_(handle), entry_(entry), path_(std::move(path)) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(entry_), &info)) base_ = info.dli_fbase;
}

Module::~Module() { dlclose(handle_); }

bool Module::contains(const void* address) const {
    Dl_info info{};
    // dladdr also succeeds for addresses in other libraries, so the image base must match too.
    return address && base_ && dladdr(address, &info) && info.dli_fbase == base_;
}

}  // namespace sim
