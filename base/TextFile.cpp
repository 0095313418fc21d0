#include "base/TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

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

int ErrorOr(int error, int fallback)
{
    return error != 0 ? error : fallback;
}

}  // namespace

int ReadTextLines(const std::string& path, const std::function<void(std::string)>& onLine)
{
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "r"));
    if (!file)
        return ErrorOr(errno, ENOENT);
    LineBuffer buffer;
    errno = 0;
    ssize_t length;
    while ((length = getline(&buffer.data, &buffer.capacity, file.get())) >= 0) {
        onLine(WithoutLineEnd(buffer.data, static_cast<size_t>(length)));
        errno = 0;
    }
    if (std::ferror(file.get()))
        return ErrorOr(errno, EIO);
    return 0;
}

bool CleanLine(std::string& line)
{
    std::erase(line, ' ');
    if (line.empty() || line.starts_with("//"))
        return false;
    if (size_t semicolon = line.find(';'); semicolon != std::string::npos)
        line.erase(semicolon, 1);
    if (size_t comment = line.find("//"); comment != std::string::npos)
        line.erase(comment);
    return true;
}

bool IsSectionLine(const std::string& line)
{
    return line.find('[') != std::string::npos;
}

std::string SectionName(const std::string& line)
{
    std::string name = line.substr(line.find('[') + 1);
    if (size_t bracket = name.find(']'); bracket != std::string::npos)
        name.erase(bracket, 1);
    return name;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
