// The chip database: every chip that can be put on the bus, with its
// parameters as key/value pairs, read from the text file "I2CChip.cdb".
#pragma once

#include <string>

#include "bus/BucketMap.h"

// One pair; the key is also the map key.
struct ChipProperty {
    std::string Key;
    std::string Value;
};

// The pairs of one chip. Copies are made with CopyProperties, which adds new
// keys at the head of their buckets.
class ChipProperties : public BucketMap<ChipProperty> {
public:
    ChipProperties() = default;
    ChipProperties(const ChipProperties&) = delete;
    ChipProperties& operator=(const ChipProperties&) = delete;
    ChipProperties(ChipProperties&&) = default;
    ChipProperties& operator=(ChipProperties&&) = default;

    // Sets this map's entry of every pair of source, in source's enumeration
    // order; pairs whose keys source lacks stay.
    ChipProperties& CopyProperties(const ChipProperties& source);
};

// Chip name (section name) to the chip's pairs.
class ChipDatabase : public BucketMap<ChipProperties> {};

// Reads the database line by line: the section being read collects its pairs
// in scratch and is merged into chips at the next section line and at the end.
class ChipDatabaseReader {
public:
    ChipDatabaseReader(ChipDatabase& chips, ChipProperties& scratch);

    // One line without its line end.
    void ReadLine(std::string line);
    // The end of the file: stores the last section.
    void Finish();

private:
    void StartSection(const std::string& line);
    void StoreSection();

    ChipDatabase& m_chips;
    ChipProperties& m_scratch;
    std::string m_section;
};

// Empties chips and reads the file at path into it. Gives 1 after reading to
// the end; 0 when the file cannot be opened or a file error ends the reading,
// after the file-error message box.
int ReadChipDatabase(const std::string& path, ChipDatabase& chips, ChipProperties& scratch);

// The database's path: the module's help-file path with every "Wendra.HLP"
// replaced by "I2CChip.cdb".
std::string ChipDatabasePath(const std::string& helpPath);
std::string ChipDatabasePath();
