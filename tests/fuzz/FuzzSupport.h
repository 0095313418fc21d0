// What the fuzz targets share: an offscreen application for the kit and a
// scratch folder that lives as long as the process.
#pragma once

#include <unistd.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

// Fontconfig keeps a few allocations for the life of the process. (Every fuzz
// target is one source file, so this is defined once.)
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
extern "C" __attribute__((used)) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

namespace fuzz {

// A folder of its own for this run, with a path separator at its end; it is
// removed when the process ends.
inline const std::string& ScratchDir()
{
    static const std::string* const dir = [] {
        auto* path = new std::string(
            (std::filesystem::temp_directory_path() / ("wendra-fuzz-" + std::to_string(::getpid()))).string() + "/");
        std::filesystem::create_directories(*path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchDir(), ignored);
        });
        return path;
    }();
    return *dir;
}

// The kit's windows and message boxes need an application; offscreen, so a
// message box is answered at once.
inline void StartOffscreenApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// Writes the bytes to a file in the scratch folder; gives its path.
inline std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = ScratchDir() + name;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

}  // namespace fuzz
