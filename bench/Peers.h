// Running a peer (s51, the simulator's own binary) as a shell command and
// timing it by the wall clock.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace bench {

// Runs a shell command; its wall time in seconds, or a negative value when it
// failed. Its standard output is kept in `output` when asked for.
inline double timedRun(const std::string& command, std::string* output = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        if (output)
            text.append(buffer, n);
    const int rc = pclose(pipe);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (output)
        *output = text;
    return rc == 0 ? wall : -1;
}

struct SimulatedRate {
    double simulated = 0;   // seconds
    double wall = 0;
};

// s51 at 12 MHz on the firmware to its own stop, or an empty rate without s51
// or when it failed.
inline SimulatedRate runS51(const std::string& firmware)
{
    const std::string s51 = S51_EXECUTABLE;
    if (s51.empty() || !std::filesystem::exists(s51))
        return {};
    std::string output;
    const double wall =
        timedRun(s51 + " -X 12M -I 'if=xram[0xffff]' -e run '" + firmware + "' < /dev/null 2>&1", &output);
    std::smatch m;
    if (wall <= 0 || !std::regex_search(output, m, std::regex(R"(Simulated \d+ ticks \(([0-9.eE+-]+) sec\))")))
        return {};
    return {std::stod(m[1].str()), wall};
}

// s51's command line for a firmware at 12 MHz, to its own stop.
inline std::string s51Command(const std::string& firmware)
{
    return std::string(S51_EXECUTABLE) + " -X 12M -I 'if=xram[0xffff]' -e run '" + firmware +
           "' < /dev/null";
}

inline bool haveS51()
{
    const std::string s51 = S51_EXECUTABLE;
    return !s51.empty() && std::filesystem::exists(s51);
}

// Repeated measurements of one quantity: the median and the spread.
struct Samples {
    std::vector<double> values;

    void add(double v) { values.push_back(v); }
    bool empty() const { return values.empty(); }
    double median() const
    {
        if (values.empty())
            return 0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

}  // namespace bench
