/*
 * Gathers key:value lines in a scratch map under the current section name and merges them into the
 * database when the section ends. Finish must follow the last line, or that section's pairs stay
 * in scratch. The path functions derive the file's location from the help file's.
 */
#include "bus/ChipDatabase.h"

#include "base/FileError.h"
#include "base/TextFile.h"
#include "host/HostLink.h"

ChipProperties& ChipProperties::CopyProperties(const ChipProperties& source)
{
    if (&source == this)
        return *this;
    for (const auto& [key, property] : source)
        (*this)[key] = property;
    return *this;
}

ChipDatabaseReader::ChipDatabaseReader(ChipDatabase& chips, ChipProperties& scratch)
    : m_chips(chips), m_scratch(scratch)
{
}

void ChipDatabaseReader::ReadLine(std::string line)
{
    if (!CleanLine(line))
        return;
    if (IsSectionLine(line)) {
        StartSection(line);
        return;
    }
    // Only the first colon splits: "a:b:c" gives key "a" and value "b:c". A line without a colon
    // is skipped.
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return;
    ChipProperty pair{line.substr(0, colon), line.substr(colon + 1)};
    m_scratch[pair.Key] = std::move(pair);
}

void ChipDatabaseReader::StartSection(const std::string& line)
{
    // Storing comes before the rename because StoreSection files the pairs under m_section.
    if (!m_scratch.Empty())
        StoreSection();
    m_section = SectionName(line);
}

void ChipDatabaseReader::StoreSection()
{
    // A repeated section adds to its chip, the later value winning for a shared key.
    m_chips[m_section].CopyProperties(m_scratch);
    m_scratch.Clear();
}

void ChipDatabaseReader::Finish()
{
    StoreSection();
}

int ReadChipDatabase(const std::string& path, ChipDatabase& chips, ChipProperties& scratch)
{
    chips.Clear();
    ChipDatabaseReader reader(chips, scratch);
    if (const int error = ReadTextLines(path, [&](std::string line) { reader.ReadLine(std::move(line)); })) {
        ReportFileError(error, path);
        return 0;
    }
    reader.Finish();
    return 1;
}

std::string ChipDatabasePath(const std::string& helpPath)
{
    static const std::string kHelpName = "Wendra.HLP";
    static const std::string kDatabaseName = "I2CChip.cdb";
    std::string path = helpPath;
    // The search resumes behind the inserted name, so replaced text is not scanned again.
    for (size_t at = path.find(kHelpName); at != std::string::npos; at = path.find(kHelpName, at + kDatabaseName.size()))
        path.replace(at, kHelpName.size(), kDatabaseName);
    return path;
}

std::string ChipDatabasePath()
{
    return ChipDatabasePath(g_helpPath);
}
