/*
 * Turns the raw values of a log entry into the texts of its row; nothing is cached, so each call
 * formats anew.
 */
#include "bus/LogEntry.h"

#include "base/Format.h"

std::string LogEntry::ChannelText() const
{
    switch (channel) {
    case Line::Scl: return "SCL";
    case Line::Sda: return "SDA";
    case Line::None: break;
    }
    return {};
}

std::string LogEntry::Text() const
{
    // A freshly reset entry has a null format and an empty text, so it shows as empty.
    if (format == nullptr)
        return text;
    return Format(format, arg);
}

std::string LogEntry::TimeText() const
{
    return timed ? Format("%.7f", time) : std::string();
}

std::string LogEntry::DifferenceText() const
{
    return timed ? Format("%.7f", difference) : std::string();
}
