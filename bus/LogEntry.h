#pragma once

#include <cstdint>
#include <string>

// One decoded bus state of the log.
//
// The decoder stores one entry per bus edge, millions in a long run, so an
// entry holds raw values and its four texts are formed only when a row is
// shown: the text is a string literal used as a printf format with at most
// one int argument (`format`, `arg`), or, when `format` is null, a text made
// at run time (`text`, e.g. a chip model's answer); the times are the
// seconds that are printed "%.7f".
struct LogEntry {
    enum class Line : uint8_t { None, Scl, Sda };

    int icon = 0;
    Line channel = Line::None;
    bool timed = false;            // time and difference are set
    const char* format = nullptr;  // a string literal, or null for `text`
    int arg = 0;
    std::string text;
    double time = 0.0;
    double difference = 0.0;

    // Back to a new entry's values; keeps the text's storage.
    void Reset() {
        icon = 0;
        channel = Line::None;
        timed = false;
        format = nullptr;
        arg = 0;
        text.clear();
        time = 0.0;
        difference = 0.0;
    }
    // A literal text, or a literal printf format with one int.
    void SetText(const char* literal, int argument = 0) {
        format = literal;
        arg = argument;
        text.clear();
    }
    // A text made at run time.
    void SetText(std::string runtimeText) {
        format = nullptr;
        arg = 0;
        text = std::move(runtimeText);
    }
    void SetTimes(double now, double sincePrevious) {
        timed = true;
        time = now;
        difference = sincePrevious;
    }

    std::string ChannelText() const;     // "SCL", "SDA" or empty
    std::string Text() const;
    std::string TimeText() const;        // "%.7f", or empty without times
    std::string DifferenceText() const;  // "%.7f", or empty without times
};
