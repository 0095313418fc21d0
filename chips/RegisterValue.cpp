#include "chips/RegisterValue.h"

#include <algorithm>
#include <cmath>

namespace {

// A whole number held within lo..hi before it is made an int.
int Clamped(double whole, int lo, int hi)
{
    if (std::isnan(whole))
        return 0;
    return int(std::clamp(whole, double(lo), double(hi)));
}

}  // namespace

int StepsDown(float value, float step, int lo, int hi)
{
    return Clamped(std::floor(double(value) / double(step)), lo, hi);
}

int StepsNearest(float value, float step, int lo, int hi)
{
    return Clamped(std::floor(double(value) / double(step) + 0.5), lo, hi);
}

int Saturated(float value, int lo, int hi)
{
    return Clamped(std::trunc(double(value)), lo, hi);
}
