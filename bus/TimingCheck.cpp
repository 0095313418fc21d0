// The bus timing check: chooses the log icon of an edge by comparing the time
// since an earlier edge with the I2C bus limits of standard or fast mode.
#include "bus/DeviceDlg.h"

namespace {

enum EdgeType { kSdaFall = 0, kSdaRise = 1, kSclFall = 2, kSclRise = 3 };

// The numbers are the icon values CheckTiming returns, so they must not be renumbered on their
// own.
enum Icon {
    kRise = 0,
    kFall = 1,
    kIdleFallTooSoon = 3,
    kFallTooSoon = 4,
    kLowTooShort = 5,
    kUnexpected = 6,
    kRiseTooSoon = 7,
    kHighTooShort = 8,
};

// Seconds from state count b to state count a, negative when a lies before b.
class Interval {
public:
    explicit Interval(float secondsPerState) : m_s(secondsPerState) {}
    float operator()(uint64_t a, uint64_t b) const
    {
        // The unsigned difference is reread as signed before scaling: with 1 µs per state, a =
        // 1000 and b = 1003 give -3 µs instead of a huge positive time.
        return static_cast<float>(static_cast<int64_t>(a - b)) * m_s;
    }

private:
    float m_s;
};

}  // namespace

void CDeviceDlg::InitTimingTable()
{
    // The values are in seconds and positional, so they must stay in the field order of
    // TimingLimits.
    m_stdLimits = TimingLimits{4.7e-6f, 4.0e-6f, 4.7e-6f, 4.0e-6f, 0.25e-6f, 0.0f, 4.0e-6f};
    m_fastLimits = TimingLimits{1.3e-6f, 0.6e-6f, 1.3e-6f, 0.6e-6f, 0.1e-6f, 0.0f, 0.6e-6f};
}

// c is the new sample and p the earlier one; a time of 0 means that the line did not change in
// that sample. The bus state selects the rules, the edge type selects the limit, and the result is
// an icon number.
int CDeviceDlg::CheckTiming(int edgeType, LineSample c, LineSample p)
{
    const Interval D(static_cast<float>(StateSeconds()));
    // A maximum speed of exactly 100 still uses the standard limits.
    const bool fast = m_nMaxSpeed > 100;
    const TimingLimits& L = fast ? m_fastLimits : m_stdLimits;
    // When p holds no change of a line, the last recorded change of that line stands in. Only the
    // command and data states use these two references.
    const uint64_t sclRef = p.sclTime != 0 ? p.sclTime : m_nLastSclTime;
    const uint64_t sdaRef = p.sdaTime != 0 ? p.sdaTime : m_nLastSdaTime;

    switch (m_nBusState) {
    case kBusIdle:
        switch (edgeType) {
        case kSdaFall:
            // If p has no SDA change, its time of 0 makes the interval count from host state 0, so
            // the limit is normally met.
            if (D(c.sdaTime, p.sdaTime) < L.tBuf)
                return fast ? kIdleFallTooSoon : kHighTooShort;
            return kFall;
        case kSdaRise:
            if (p.sdaTime != 0) {
                if (D(c.sdaTime, p.sdaTime) < (fast ? L.tHdSta : L.tBuf))
                    return kLowTooShort;
            } else if (D(c.sdaTime, p.sclTime) < L.tHdDat) {
                return kRiseTooSoon;
            }
            return kRise;
        case kSclFall:
            if (D(c.sclTime, p.sclTime) < L.tBuf)
                return kIdleFallTooSoon;
            if (p.sdaTime == 0)
                return kFall;
            return D(c.sclTime, p.sdaTime) < L.tHdSta ? kFallTooSoon : kFall;
        case kSclRise:
            return kUnexpected;
        }
        break;
    case kBusAddress:
        switch (edgeType) {
        case kSclFall:
            if (p.sclTime != 0)
                return D(c.sclTime, p.sclTime) < L.tHigh ? kHighTooShort : kFall;
            // Without an SCL change in p, only two falls are accepted: the one after SDA went low
            // at bit count 8, judged by the start hold time, and the one ending an active
            // acknowledge at count 9, judged by the SCL high time.
            if (p.sdaLevel == 0 && m_nBitCount == 8)
                return D(c.sclTime, p.sdaTime) < L.tHdSta ? kFallTooSoon : kFall;
            if (m_nBitCount == 9 && m_bAckActive == 1 && p.sdaTime != 0)
                return D(c.sclTime, m_nLastSclTime) < L.tHigh ? kHighTooShort : kFall;
            return kUnexpected;
        case kSclRise:
            if (p.sclTime != 0)
                return D(c.sclTime, p.sclTime) < L.tLow ? kLowTooShort : kRise;
            if (D(c.sclTime, p.sdaTime) < m_stdLimits.tSuDat)
                return kRiseTooSoon;
            if (fast)
                return kRise;
            return D(c.sclTime, m_nLastSclTime) < m_stdLimits.tLow ? kLowTooShort : kRise;
        case kSdaRise: {
            if (p.sclTime == 0)
                return kUnexpected;
            const float d = D(c.sdaTime, p.sclTime);
            // SDA rising while SCL is low is a data change and needs the hold time; while SCL is
            // high it is a stop condition and needs the stop setup time.
            const float limit = p.sclLevel == 0 ? L.tHdDat : L.tSuSto;
            return d < limit ? kRiseTooSoon : kRise;
        }
        case kSdaFall:
            if (p.sclTime == 0)
                return kUnexpected;
            // SDA falling while SCL is high is a repeated start, which is accepted here without a
            // time limit.
            if (p.sclLevel != 0)
                return kFall;
            return D(c.sdaTime, p.sclTime) < L.tSuDat ? kFallTooSoon : kFall;
        }
        break;
    case kBusCommand:
    case kBusData:
        switch (edgeType) {
        case kSclFall:
            return kFall;
        case kSclRise:
            if (m_nBitCount == 0 && p.sdaTime == 0)
                return kRise;
            return D(c.sclTime, sclRef) < L.tHdDat ? kFallTooSoon : kRise;
        case kSdaFall:
            return D(c.sdaTime, sdaRef) < L.tHigh ? kHighTooShort : kFall;
        case kSdaRise:
            return D(c.sdaTime, sclRef) < L.tSuSto ? kRiseTooSoon : kRise;
        }
        break;
    }
    // Reached for a bus state without a case above, or an edge type outside the four.
    return kUnexpected;
}
