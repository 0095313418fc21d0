// Set-up files ("*.I2C"): the devices of the device list as key lines in four
// sections per device, so that a wiring of chips can be saved and read back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "agsi/agsi.h"
#include "bus/DeviceRecords.h"

// The marker line that opens every device block.
extern const char* const kSetupFileMarker;

// One device's block as the writer puts it out, CR LF line ends.
std::string SetupFileBlock(const DeviceInfo& device);

// The longest text a set-up file may give a name or symbol: one that fits
// the host's symbol names.
constexpr size_t kMaxSetupText = SYMBOL_NAME_SIZE - 1;

// Reads a set-up file line by line. One record serves the whole file and is
// not reset between devices: a key missing from a block keeps the value of
// the device read before it. A text longer than kMaxSetupText is refused:
// its field keeps what it held, and the line is noted. The reader hands on
// at most `room` devices: the block of one more stops it.
class SetupFileReader {
public:
    using AddDeviceFn = std::function<void(const DeviceInfo&)>;

    explicit SetupFileReader(AddDeviceFn addDevice, size_t room = kMaxDevices);

    // One line without its line end; false once the reader has stopped.
    bool ReadLine(std::string line);
    // The end of the file: hands on the last device, if one was started.
    void Finish();
    // The numbers (from 1) of the lines whose text was refused.
    const std::vector<size_t>& RefusedLines() const { return m_refusedLines; }
    // The line of the device block that found no room, 0 while there was room.
    size_t StopLine() const { return m_stopLine; }
    // The devices handed on.
    size_t Added() const { return m_added; }

private:
    void ReadSection(const std::string& name);
    void ReadKey(const std::string& key, const std::string& value);
    void ReadText(std::string& field, const std::string& value);
    void HandOn();
    PinInfo& CurrentPin();

    AddDeviceFn m_addDevice;
    size_t m_room;
    DeviceInfo m_record;
    int m_section = 0;
    bool m_started = false;
    size_t m_lineNumber = 0;
    size_t m_added = 0;
    size_t m_stopLine = 0;
    std::vector<size_t> m_refusedLines;
};

// Hexadecimal ("0x" optional) and decimal (sign optional) values of key
// lines: parsing stops at the first character that is not a digit; a value
// that starts with none gives 0. Wider values keep their low 32 bits.
uint32_t ParseSetupHex(const std::string& text);
uint32_t ParseSetupDecimal(const std::string& text);

// How a set-up file was read.
enum class SetupRead {
    Whole,    // to its end
    Failed,   // not opened, or a file error ended the reading
    Cut,      // stopped at the device list's bound
};

// Reads the file at path and hands every device to addDevice, for a list
// that holds `listed` devices already. A file error shows the file-error
// message (the device being read is then not handed on). A file with more
// devices than the list has room for is read up to the first device that
// finds none; a message names the file, the bound and the line where the
// reading stopped. Refused texts are named, by line, in one message.
SetupRead ReadSetupFileDevices(const std::string& path, size_t listed,
                               const SetupFileReader::AddDeviceFn& addDevice);

// Writes the devices to the file at path. With no device, the message
// "No data available" and no file. The file is written beside the old one and
// then put in its place, so a failed save keeps the old file; a failure shows
// the file-error message. Gives 0 in every case.
int WriteSetupFileDevices(const std::string& path, const std::vector<DeviceInfo>& devices);
