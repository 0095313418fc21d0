// A loaded module (shared library exporting AgsiEntry).
#pragma once

#include "agsi/agsi.h"

#include <memory>
#include <string>

namespace sim {

class Module {
public:
    // dlopen and look up AgsiEntry; null and a message in `error` on failure.
    static std::unique_ptr<Module> open(const std::string& path, std::string& error);
    ~Module();   // dlclose
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    AgsiBool entry(uint32_t code, void* argument) const { return entry_(code, argument); }
    // True when the address lies in the module's loaded image (code or data).
    bool contains(const void* address) const;
    const std::string& path() const { return path_; }

private:
    Module(void* handle, AgsiEntry_t entry, std::string path);
    void* handle_;
    AgsiEntry_t entry_;
    const void* base_ = nullptr;
    std::string path_;
};

}  // namespace sim
