#include "bus/ChipDatabase.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/FileError.h"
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
    std::erase(line, ' ');
    if (line.empty() || line.starts_with("//"))
        return;
    if (size_t semicolon = line.find(';'); semicolon != std::string::npos)
        line.erase(semicolon, 1);
    if (size_t comment = line.find("//"); comment != std::string::npos)
        line.erase(comment);
    if (line.find('[') != std::string::npos) {
        StartSection(line);
        return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return;
    ChipProperty pair{line.substr(0, colon), line.substr(colon + 1)};
    m_scratch[pair.Key] = std::move(pair);
}

void ChipDatabaseReader::StartSection(const std::string& line)
{
    if (!m_scratch.Empty())
        StoreSection();
    std::string name = line.substr(line.find('[') + 1);
    if (size_t bracket = name.find(']'); bracket != std::string::npos)
        name.erase(bracket, 1);
    m_section = std::move(name);
}

void ChipDatabaseReader::StoreSection()
{
    m_chips[m_section].CopyProperties(m_scratch);
    m_scratch.Clear();
}

void ChipDatabaseReader::Finish()
{
    StoreSection();
}

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct LineBuffer {
    char* data = nullptr;
    size_t capacity = 0;
    ~LineBuffer() { std::free(data); }
};

// The line without its line end; a CR before the LF belongs to the line end.
std::string WithoutLineEnd(const char* data, size_t length)
{
    if (length > 0 && data[length - 1] == '\n')
        --length;
    if (length > 0 && data[length - 1] == '\r')
        --length;
    return std::string(data, length);
}

}  // namespace

int ReadChipDatabase(const std::string& path, ChipDatabase& chips, ChipProperties& scratch)
{
    chips.Clear();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "r"));
    if (!file) {
        ReportFileError(errno, path);
        return 0;
    }
    ChipDatabaseReader reader(chips, scratch);
    LineBuffer buffer;
    errno = 0;
    ssize_t length;
    while ((length = getline(&buffer.data, &buffer.capacity, file.get())) >= 0) {
        reader.ReadLine(WithoutLineEnd(buffer.data, static_cast<size_t>(length)));
        errno = 0;
    }
    if (std::ferror(file.get())) {
        ReportFileError(errno, path);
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
    for (size_t at = path.find(kHelpName); at != std::string::npos; at = path.find(kHelpName, at + kDatabaseName.size()))
        path.replace(at, kHelpName.size(), kDatabaseName);
    return path;
}

std::string ChipDatabasePath()
{
    return ChipDatabasePath(g_helpPath);
}
