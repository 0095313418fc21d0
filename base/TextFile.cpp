/*
 * Joins the chunks that kit::readFile delivers into lines and hands them to a callback;
 * ReadTextLines is the variant whose callback always goes on. The other functions apply the rules
 * for a single line and keep no state, and CleanLine edits its argument in place.
 */
#include "base/TextFile.h"

#include <cerrno>
#include <cstring>

#include "kit/Files.h"

namespace {

// The line without its line end; CRs before the LF belong to the line end.
std::string WithoutLineEnd(std::string line)
{
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

}  // namespace

int ReadTextLines(const std::string& path, const std::function<void(std::string)>& onLine)
{
    return ReadTextLinesWhile(path, [&](std::string line) {
        onLine(std::move(line));
        return true;
    });
}

int ReadTextLinesWhile(const std::string& path, const std::function<bool(std::string)>& onLine)
{
    std::string line;
    bool lineTooLong = false;
    bool stopped = false;
    // A chunk may end in mid-line, so line carries the unfinished part over to the next one. The
    // two flags tell afterwards why the callback returned false.
    const int error = kit::readFile(path, kMaxTextFileBytes, false, [&](const char* data, size_t size) {
        for (const char* end = data + size; data < end;) {
            const char* newline = static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
            const char* stop = newline ? newline : end;
            // Tested before the append, so a text without any LF cannot grow line past the limit.
            lineTooLong = line.size() + static_cast<size_t>(stop - data) > kMaxTextLineBytes;
            if (lineTooLong)
                return false;
            line.append(data, stop);
            if (!newline)
                break;
            stopped = !onLine(WithoutLineEnd(std::move(line)));
            // The move leaves line in an unspecified state; the next append needs it empty.
            line.clear();
            if (stopped)
                return false;
            data = newline + 1;
        }
        return true;
    });
    if (lineTooLong)
        return EFBIG;
    if (error != 0 || stopped)
        return error;
    // A last line without LF is still delivered, while a file ending in LF yields no extra empty
    // line.
    if (!line.empty())
        onLine(WithoutLineEnd(std::move(line)));
    return 0;
}

bool CleanLine(std::string& line)
{
    // Blanks go first, so "/ /" counts as a comment too; tabs stay. "a = 1; // x" ends as "a=1",
    // and a lone ";" gives an empty line with true.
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
    // Without a '[' npos + 1 wraps to 0, and the whole line is taken.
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
