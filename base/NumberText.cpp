/*
 * Reads numbers from text and reports a failure as an empty optional instead of throwing. The
 * decimal and float readers ignore whatever follows the number, while the hexadecimal one must use
 * up the whole text between its outer blanks.
 */
#include "base/NumberText.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

std::optional<int> LeadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    size_t digits = i;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
        ++digits;
    // strtoll gives 0 for a text without a number too, so a digit is required first: "- 5" is
    // empty, "0" is 0.
    if (digits >= text.size() || !std::isdigit(static_cast<unsigned char>(text[digits])))
        return std::nullopt;
    // strtoll saturates on overflow, so even a very long number ends in the clamps below.
    const long long value = std::strtoll(text.c_str() + i, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::optional<float> LeadingFloat(const std::string& text)
{
    float value = 0.0f;
    if (std::sscanf(text.c_str(), "%f", &value) != 1)
        return std::nullopt;
    return value;
}

std::optional<unsigned> ReadHexValue(const std::string& text, unsigned max)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    size_t last = text.find_last_not_of(' ') + 1;
    // "0x1F" loses its prefix and gives 31; a bare "0x" keeps it and fails at the 'x'.
    if (last - first > 2 && text[first] == '0' && (text[first + 1] == 'x' || text[first + 1] == 'X'))
        first += 2;
    unsigned value = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last;
    auto [stop, error] = std::from_chars(begin, end, value, 16);
    if (error != std::errc() || stop != end || value > max)
        return std::nullopt;
    return value;
}
