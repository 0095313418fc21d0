#include "base/Format.h"

#include <cstdio>

std::string FormatV(const char* fmt, va_list args)
{
    // Most texts fit the buffer: one formatting pass instead of a measuring
    // pass and a writing pass.
    char buffer[256];
    va_list retry;
    va_copy(retry, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    if (length <= 0) {
        va_end(retry);
        return {};
    }
    if (static_cast<size_t>(length) < sizeof buffer) {
        va_end(retry);
        return std::string(buffer, static_cast<size_t>(length));
    }
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, fmt, retry);
    va_end(retry);
    return text;
}

std::string Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string text = FormatV(fmt, args);
    va_end(args);
    return text;
}
