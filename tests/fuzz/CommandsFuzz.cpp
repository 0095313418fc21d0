// Feeds arbitrary lines to the host's command interpreter, with virtual
// registers of every width and the firmware's symbols of an SDCC build, in a
// scratch folder as the current directory (lines holding a '/' are left out,
// so that "Log >file" stays there). Checks that a failed command says so in
// its output and that a register keeps a value of its width.
//   fuzz_CommandsFuzz -dict=tests/fuzz/CommandsFuzz.dict CORPUS tests/fuzz/seeds/CommandsFuzz
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "sim/Host.h"

namespace {

struct Registers {
    AgsiVtrHandle byte, word, dword, real;
};

sim::Host& FuzzHost(Registers& registers)
{
    static sim::Host* host = [&] {
        auto* made = new sim::Host();
        made->setOutput([](const std::string&) {});
        made->setPublicSymbols({{"counter", uint64_t(AGSI_SPACE_DATA) << 24 | 0x30, sim::SYM_UCHAR}});
        return made;
    }();
    static const Registers defined = {
        host->defineVtreg("F_BYTE", AGSI_VTR_BYTE, 0), host->defineVtreg("F_WORD", AGSI_VTR_WORD, 0),
        host->defineVtreg("F_LONG", AGSI_VTR_LONG, 0), host->defineVtreg("F_FLOAT", AGSI_VTR_FLOAT, 0)};
    registers = defined;
    return *host;
}

void ClearScratchDir()
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::ScratchDir(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

}  // namespace

// The scratch folder is the current directory while one input runs; the
// fuzzer's own relative paths hold between runs.
class InScratchDir {
public:
    InScratchDir() : m_previous(std::filesystem::current_path()) { std::filesystem::current_path(fuzz::ScratchDir()); }
    ~InScratchDir() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const InScratchDir scratch;
    Registers registers;
    sim::Host& host = FuzzHost(registers);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.find('/') != std::string_view::npos)
            continue;
        const sim::CommandResult result = host.execute(line);
        if (!result.ok && result.output.find("*** error: ") == std::string::npos)
            std::abort();
    }
    uint32_t value = 0;
    if (host.readVtreg(registers.byte, value) && value > 0xFF)
        std::abort();
    if (host.readVtreg(registers.word, value) && value > 0xFFFF)
        std::abort();
    host.execute("log off");
    ClearScratchDir();
    return 0;
}
