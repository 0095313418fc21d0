/*
 * Turns device records into the text of a set-up file and back. Writing joins the blocks of the
 * devices into one string and saves it with a single call. Reading passes the file's lines in
 * order to a SetupFileReader, which gathers key values in one record and hands it on when the next
 * SCL_Info section shows it to be complete. The last device has no such successor, so Finish must
 * follow the last line. Messages about a file error, the device bound and refused texts wait until
 * the reading has ended.
 */
#include "setup/SetupFile.h"

#include <algorithm>
#include <cctype>

#include "base/FileError.h"
#include "base/Format.h"
#include "base/TextFile.h"
#include "kit/Files.h"
#include "kit/Services.h"

// ReadSection starts a device at the SCL_Info section, not at this marker.
const char* const kSetupFileMarker = "//************** new device ******************";

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr uint32_t kTypeNone = 0xFF;

void AppendLine(std::string& text, const std::string& line)
{
    text += line;
    text += kLineEnd;
}

// The key names must match those in ReadKey letter for letter. Values written with %x are read by
// ParseSetupHex and those written with %d by ParseSetupDecimal, so a format can only change on
// both sides together.
void AppendPin(std::string& text, const PinInfo& pin)
{
    AppendLine(text, Format("Address.Mask: 0x%x", pin.Address.Mask));
    AppendLine(text, "Address.Name: " + pin.Address.Name);
    // The file holds the low 32 bits of the address, which is also the width ParseSetupHex gives
    // back.
    AppendLine(text, Format("Address.val: 0x%x", static_cast<uint32_t>(pin.Address.val)));
    AppendLine(text, Format("Address.type: 0x%x", pin.Address.type));
    AppendLine(text, Format("Address.Ok: %d", static_cast<int>(pin.Address.Ok)));
    AppendLine(text, Format("SFR: %d", static_cast<int>(pin.SFR)));
    AppendLine(text, Format("VTREG: %d", static_cast<int>(pin.VTREG)));
    AppendLine(text, Format("value: 0x%x", static_cast<unsigned>(pin.value)));
    AppendLine(text, Format("MASK: 0x%x", static_cast<unsigned>(pin.MASK)));
    AppendLine(text, Format("length: %d", static_cast<int>(pin.length)));
    AppendLine(text, "SymbolName: " + pin.SymbolName);
    AppendLine(text, "Symbol: " + pin.Symbol);
}

// The record a reader starts with. Type 0xFF marks the four pins as undefined, so that a first
// block without an Address.type key does not leave them with a real type code.
DeviceInfo EmptyRecord()
{
    DeviceInfo record;
    for (PinInfo* pin : {&record.SCL_Info, &record.SDA_Info, &record.ADD1_Info, &record.ADD2_Info})
        pin->Address.type = kTypeNone;
    return record;
}

size_t SkipBlanks(const std::string& text)
{
    size_t at = 0;
    // The cast keeps characters above 0x7F from reaching isspace as negative values, for which it
    // is undefined.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// "3", "3 and 7", "3, 7 and 9"; beyond ten lines the rest are counted.
std::string LineList(const std::vector<size_t>& lines)
{
    constexpr size_t kNamed = 10;
    const size_t named = std::min(lines.size(), kNamed);
    std::string text;
    for (size_t i = 0; i < named; ++i) {
        // "and" stands before the last number only when the list is complete. With 12 lines, ten
        // numbers are joined by commas and " and 2 more" follows.
        if (i > 0)
            text += (i + 1 == named && lines.size() <= kNamed) ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    if (lines.size() > kNamed)
        text += Format(" and %d more", static_cast<int>(lines.size() - kNamed));
    return text;
}

void ReportRefusedLines(const std::string& path, const std::vector<size_t>& lines)
{
    // Both wordings take the same three arguments in the same order, since one Format call serves
    // them.
    const char* const what = lines.size() == 1 ? "Line %s of %s holds a text longer than %d characters; it was not read."
                                               : "Lines %s of %s hold texts longer than %d characters; they were not read.";
    kit::messageBox(Format(what, LineList(lines).c_str(), path.c_str(), static_cast<int>(kMaxSetupText)));
}

// A file-error box: the set-up could not be read whole, which a run without
// a person reports in its exit status.
void ReportDeviceBound(const std::string& path, size_t stopLine, size_t added)
{
    kit::fileErrorBox(Format("The device list holds at most %d devices: %d devices of %s were added, and "
                             "the reading stopped at line %d, where the next one begins. The file is unchanged.",
                             static_cast<int>(kMaxDevices), static_cast<int>(added), path.c_str(),
                             static_cast<int>(stopLine)));
}

}  // namespace

// DevName, DevType and DevAddr stand in the SCL section because ReadKey ignores them in the other
// three.
std::string SetupFileBlock(const DeviceInfo& device)
{
    std::string text;
    AppendLine(text, kSetupFileMarker);
    AppendLine(text, "[SCL_Info]");
    AppendLine(text, "DevName: " + device.DevName);
    AppendLine(text, "DevType: " + device.DevType);
    AppendLine(text, Format("DevAddr: 0x%x", device.DevAddr));
    AppendPin(text, device.SCL_Info);
    AppendLine(text, "");
    AppendLine(text, "[SDA_Info]");
    AppendPin(text, device.SDA_Info);
    AppendLine(text, "");
    AppendLine(text, "[ADD1_Info]");
    AppendPin(text, device.ADD1_Info);
    AppendLine(text, "");
    AppendLine(text, "[ADD2_Info]");
    AppendPin(text, device.ADD2_Info);
    return text;
}

uint32_t ParseSetupHex(const std::string& text)
{
    size_t at = SkipBlanks(text);
    // For a blank text the position equals the size, which compare accepts; the loop then does not
    // run and the result is 0.
    if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0)
        at += 2;
    uint32_t value = 0;
    // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 0x1F. From
    // 0x123456789 the top digit is pushed out and 0x23456789 stays.
    for (int digit; at < text.size() && (digit = HexDigitValue(text[at])) >= 0; ++at)
        value = (value << 4) | static_cast<uint32_t>(digit);
    return value;
}

uint32_t ParseSetupDecimal(const std::string& text)
{
    size_t at = SkipBlanks(text);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    uint32_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = value * 10 + static_cast<uint32_t>(text[at] - '0');
    // Unsigned arithmetic wraps instead of overflowing: "-1" gives 0xFFFFFFFF, and 4294967297
    // gives 1.
    return negative ? 0u - value : value;
}

SetupFileReader::SetupFileReader(AddDeviceFn addDevice, size_t room)
    : m_addDevice(std::move(addDevice)), m_room(room), m_record(EmptyRecord())
{
}

bool SetupFileReader::ReadLine(std::string line)
{
    if (m_stopLine != 0)
        return false;
    // Counted before CleanLine can reject the line, so that the numbers in the messages are those
    // of the file itself.
    ++m_lineNumber;
    if (!CleanLine(line))
        return true;
    if (IsSectionLine(line)) {
        ReadSection(SectionName(line));
        return m_stopLine == 0;
    }
    // The first colon splits the line, so a value may hold more of them. A line without one is
    // passed over.
    const size_t colon = line.find(':');
    if (colon != std::string::npos)
        ReadKey(line.substr(0, colon), line.substr(colon + 1));
    return true;
}

// The callback gets a reference to the one record that later lines overwrite, so it must copy what
// it wants to keep.
void SetupFileReader::HandOn()
{
    m_addDevice(m_record);
    ++m_added;
}

void SetupFileReader::ReadSection(const std::string& name)
{
    // The device before is handed on first, so that m_added counts it when compared with m_room.
    // With room for 2, the third SCL_Info finds m_added at 2, sets m_stopLine and leaves m_started
    // false, so a later Finish adds nothing.
    if (name == "SCL_Info") {
        if (m_started)
            HandOn();
        m_started = m_added < m_room;
        if (!m_started) {
            m_stopLine = m_lineNumber;
            return;
        }
        m_section = 0;
    } else if (name == "SDA_Info") {
        m_section = 1;
    } else if (name == "ADD1_Info") {
        m_section = 2;
    } else if (name == "ADD2_Info") {
        m_section = 3;
    }
}

// Keys that come before any section also land in the SCL pin, as m_section starts at 0.
PinInfo& SetupFileReader::CurrentPin()
{
    switch (m_section) {
    case 1:
        return m_record.SDA_Info;
    case 2:
        return m_record.ADD1_Info;
    case 3:
        return m_record.ADD2_Info;
    default:
        return m_record.SCL_Info;
    }
}

void SetupFileReader::ReadKey(const std::string& key, const std::string& value)
{
    PinInfo& pin = CurrentPin();
    if (key == "DevName" || key == "DevType" || key == "DevAddr") {
        if (m_section != 0)
            return;
        if (key == "DevName")
            ReadText(m_record.DevName, value);
        else if (key == "DevType")
            ReadText(m_record.DevType, value);
        else
            m_record.DevAddr = ParseSetupHex(value);
    } else if (key == "Address.Mask") {
        pin.Address.Mask = ParseSetupHex(value);
    } else if (key == "Address.type") {
        pin.Address.type = ParseSetupHex(value);
    } else if (key == "Address.val") {
        pin.Address.val = ParseSetupHex(value);
    } else if (key == "Address.Ok") {
        pin.Address.Ok = ParseSetupDecimal(value);
    } else if (key == "SFR") {
        pin.SFR = ParseSetupDecimal(value);
    } else if (key == "VTREG") {
        pin.VTREG = ParseSetupDecimal(value);
    } else if (key == "length") {
        pin.length = ParseSetupDecimal(value);
    } else if (key == "value") {
        // Only the low byte is kept: 0x1FF becomes 0xFF.
        pin.value = static_cast<uint8_t>(ParseSetupHex(value));
    } else if (key == "MASK") {
        pin.MASK = static_cast<uint8_t>(ParseSetupHex(value));
    } else if (key == "Address.Name") {
        ReadText(pin.Address.Name, value);
    } else if (key == "SymbolName") {
        ReadText(pin.SymbolName, value);
    } else if (key == "Symbol") {
        ReadText(pin.Symbol, value);
    }
}

void SetupFileReader::ReadText(std::string& field, const std::string& value)
{
    if (value.size() > kMaxSetupText)
        m_refusedLines.push_back(m_lineNumber);
    else
        field = value;
}

void SetupFileReader::Finish()
{
    if (m_started)
        HandOn();
    // A second call then hands on nothing.
    m_started = false;
}

SetupRead ReadSetupFileDevices(const std::string& path, size_t listed, const SetupFileReader::AddDeviceFn& addDevice)
{
    // The test guards an unsigned subtraction, which would wrap to a huge room if more than
    // kMaxDevices were listed. With room 0 the first SCL_Info stops the reader.
    SetupFileReader reader(addDevice, listed < kMaxDevices ? kMaxDevices - listed : 0);
    const int error = ReadTextLinesWhile(path, [&](std::string line) { return reader.ReadLine(std::move(line)); });
    // After an error the current record may be incomplete, so Finish is left out. Devices handed
    // on earlier stay with the caller even though the result is Failed.
    if (error != 0)
        ReportFileError(error, path);
    else
        reader.Finish();
    if (reader.StopLine() != 0)
        ReportDeviceBound(path, reader.StopLine(), reader.Added());
    if (!reader.RefusedLines().empty())
        ReportRefusedLines(path, reader.RefusedLines());
    if (error != 0)
        return SetupRead::Failed;
    return reader.StopLine() != 0 ? SetupRead::Cut : SetupRead::Whole;
}

int WriteSetupFileDevices(const std::string& path, const std::vector<DeviceInfo>& devices)
{
    if (devices.empty()) {
        kit::messageBox("No data available");
        return 0;
    }
    // The whole text is built in memory before the file is touched.
    std::string text;
    for (const DeviceInfo& device : devices)
        text += SetupFileBlock(device);
    if (const int error = kit::saveFile(path, text); error != 0)
        ReportFileError(error, path);
    return 0;
}
