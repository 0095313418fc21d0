// The host's command interpreter, shared by the module and the user's command line.
#pragma once

#include "sim/Host.h"

#include <optional>
#include <string>
#include <string_view>

namespace sim {

class CommandInterpreter {
public:
    explicit CommandInterpreter(Host& host) : host_(host) {}
    CommandResult execute(std::string_view line);
    // The file that output is logged to, when logging.
    const std::optional<std::string>& logFile() const { return logFile_; }

private:
    void dispatch(std::string_view command, CommandResult& result);
    void writeLog(CommandResult& result);
    bool startLog(std::string_view file, CommandResult& result);
    bool assign(std::string_view name, std::string_view value, CommandResult& result);
    void emit(const std::string& line, CommandResult& result);
    void fail(const std::string& line, CommandResult& result);

    Host& host_;
    std::optional<std::string> logFile_;
    std::string logPending_;   // the running command's output for the log
};

}  // namespace sim
