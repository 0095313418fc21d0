/*
 * Runs one command line at a time: a register assignment, a listing or a change of logging.
 * dispatch chooses the action, and listings and error texts collect in the CommandResult that
 * execute returns. While a log is open, emit also gathers the listing lines in logPending_, which
 * writeLog appends to the file once dispatch has finished. Error texts go to the result and to the
 * host's message call or an error box, not to the log.
 */
#include "sim/Commands.h"

#include "kit/Files.h"
#include "kit/Services.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <strings.h>

namespace sim {

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    // The views need not end in a zero byte, so the length bounds the comparison. Comparing sizes
    // first keeps "of" from matching "off".
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A register name: letters, digits and '_' (empty too, which the assignment refuses).
bool isPlainName(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Splits off the first word (letters only); the rest stays as it is.
std::pair<std::string_view, std::string_view> firstWord(std::string_view text) {
    // No blank is needed after the word: "Log>out.txt" splits into "Log" and ">out.txt".
    size_t n = 0;
    while (n < text.size() && std::isalpha(static_cast<unsigned char>(text[n]))) ++n;
    return {text.substr(0, n), text.substr(n)};
}

// Control characters would garble the output line and the listing files.
std::string printable(std::string_view text) {
    std::string out;
    // Bytes from 0x80 up pass unchanged, so UTF-8 names stay readable.
    for (unsigned char c : text) out += (c < 0x20 || c == 0x7F) ? '?' : char(c);
    return out;
}

}  // namespace

CommandResult CommandInterpreter::execute(std::string_view line) {
    CommandResult result;
    const std::string_view command = trim(line);
    if (command.empty()) return result;
    dispatch(command, result);
    writeLog(result);
    return result;
}

void CommandInterpreter::dispatch(std::string_view command, CommandResult& result) {
    // An '=' alone does not make an assignment: in "Log >a=b" the text before it holds a blank and
    // a '>', so the line goes on to the commands. "=5" has an empty name, which passes here and is
    // refused by assign.
    if (const size_t eq = command.find('='); eq != std::string_view::npos) {
        const std::string_view name = trim(command.substr(0, eq));
        if (isPlainName(name)) {
            assign(name, trim(command.substr(eq + 1)), result);
            return;
        }
    }
    auto [word, rest] = firstWord(command);
    rest = trim(rest);
    if (equalNoCase(word, "log")) {
        if (rest.starts_with('>'))
            startLog(trim(rest.substr(1)), result);
        else if (equalNoCase(rest, "off"))
            logFile_.reset();
        else
            fail("Log: use 'Log >file' or 'log off'", result);
    } else if (equalNoCase(word, "dir") && equalNoCase(rest, "public")) {
        for (const std::string& l : host_.symbols().publicListing()) emit(l, result);
    } else if (equalNoCase(word, "dir") && equalNoCase(rest, "vtreg")) {
        for (const std::string& l : host_.vtregListing()) emit(l, result);
    } else if (equalNoCase(word, "dir")) {
        fail("dir: use 'dir public' or 'dir vtreg'", result);
    } else {
        fail("unknown command: " + printable(command), result);
    }
}

// A command's output goes to the log in one write, checked once the bytes
// are in the file: a full disk or /dev/full stops the log with the message
// box of a file error (stderr and exit 1 in a run without a person).
void CommandInterpreter::writeLog(CommandResult& result) {
    std::string text;
    // The swap empties logPending_ on every path, so no output carries over into a later command's
    // write.
    text.swap(logPending_);
    if (!logFile_ || text.empty()) return;
    const int error = kit::appendFile(*logFile_, text);
    if (error == 0) return;
    // The message must be built before the reset below, which discards the file name it quotes.
    const std::string message =
        "Log: cannot write " + printable(*logFile_) + " (" + std::strerror(error) + "); logging stopped";
    logFile_.reset();
    result.ok = false;
    result.output += "*** error: " + message + '\n';
    kit::fileErrorBox(message);
}

bool CommandInterpreter::startLog(std::string_view file, CommandResult& result) {
    if (file.empty()) {
        fail("Log: missing file name", result);
        return false;
    }
    const std::string name(file);
    // Opening truncates the file and shows that it can be created; the stream closes on return,
    // and writeLog appends later by name. logFile_ changes only after success, so a failed start
    // leaves an earlier log running.
    std::ofstream out(kit::toNativeFileName(name), std::ios::trunc);
    if (!out) {
        fail("Log: cannot create file " + printable(name), result);
        return false;
    }
    logFile_ = name;
    return true;
}

bool CommandInterpreter::assign(std::string_view name, std::string_view value, CommandResult& result) {
    if (name.empty()) {
        fail("assignment without a name", result);
        return false;
    }
    // Virtual registers are looked up first, so one of them hides an SFR of the same name. The
    // register's own type decides how the value is parsed, and nothing is written when parsing
    // fails.
    if (AgsiVtrHandle h = host_.findVtreg(name)) {
        const Vtreg& reg = *host_.vtregs().get(h);
        auto bits = parseVtregValue(reg.type, value);
        if (!bits) {
            fail("bad value '" + printable(value) + "' for " + reg.name + " (" +
                     std::string(vtregTypeWord(reg.type)) + ")", result);
            return false;
        }
        host_.writeVtreg(h, *bits);
        return true;
    }
    if (auto sfr = host_.symbols().findSfr(name)) {
        auto byte = parseVtregValue(AGSI_VTR_BYTE, value);
        if (!byte) {
            fail("bad value '" + printable(value) + "' for SFR " + printable(name) + " (0-255)", result);
            return false;
        }
        host_.writeSfr(*sfr, uint8_t(*byte));
        return true;
    }
    fail("unknown register: " + printable(name), result);
    return false;
}

void CommandInterpreter::emit(const std::string& line, CommandResult& result) {
    result.output += line;
    result.output += '\n';
    if (!logFile_) return;
    logPending_ += line;
    logPending_ += '\n';
}

void CommandInterpreter::fail(const std::string& line, CommandResult& result) {
    result.ok = false;
    const std::string text = "*** error: " + line;
    result.output += text + '\n';
    host_.message(text);
}

}  // namespace sim
