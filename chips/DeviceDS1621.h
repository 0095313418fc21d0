// The DS1621 digital thermometer: a command byte selects a register (read
// temperature, TH, TL, configuration, counter, slope) or starts and stops
// conversion. The temperature typed into the device window is latched by
// "start convert" (and by every STOP in continuous mode while converting)
// and formed into the temperature register at each STOP of a data phase,
// with the counter and slope registers of the high-resolution reading
// TEMP_READ - 0.25 + (COUNT_PER_C - COUNT_REMAIN) / COUNT_PER_C.
//
// The timers serve the newest instance (NewestInstance.h).
#pragma once

#include <agsi/agsi.h>

#include <cstdint>
#include <string>

#include "chips/ChipModel.h"
#include "chips/NewestInstance.h"

class CDeviceDS1621;
extern CDeviceDS1621* g_pDS1621;

// The controls of its device window.
namespace ds1621 {
constexpr unsigned int kThLabel = 4000;
constexpr unsigned int kTlLabel = 4001;
constexpr unsigned int kConfigLabel = 4002;
constexpr unsigned int kCounterLabel = 4003;
constexpr unsigned int kSlopeLabel = 4004;
constexpr unsigned int kConversionLabel = 4005;
constexpr unsigned int kConvTempLabel = 4006;
constexpr unsigned int kInputGroup = 4007;
constexpr unsigned int kInputEdit = 4008;
constexpr unsigned int kUnitLabel = 4009;

// Command bytes.
constexpr uint8_t kCmdReadTemp = 0xAA;
constexpr uint8_t kCmdAccessTh = 0xA1;
constexpr uint8_t kCmdAccessTl = 0xA2;
constexpr uint8_t kCmdAccessConfig = 0xAC;
constexpr uint8_t kCmdReadCounter = 0xA8;
constexpr uint8_t kCmdReadSlope = 0xA9;
constexpr uint8_t kCmdStartConvert = 0xEE;
constexpr uint8_t kCmdStopConvert = 0x22;

// Configuration bits (the others are stored and read back only).
constexpr uint8_t kConfigThf = 0x40;      // input above TH
constexpr uint8_t kConfigTlf = 0x20;      // input below TL
constexpr uint8_t kConfigOneShot = 0x01;  // one-shot (1) or continuous (0) conversion
// The bits a configuration write replaces.
constexpr uint8_t kConfigWritable = 0x03;

// The slope register: counts per degree of the high-resolution reading.
constexpr uint8_t kCountsPerDegree = 100;
}  // namespace ds1621

class CDeviceDS1621 : public CChipModel {
public:
    explicit CDeviceDS1621(CChipWindow* wnd);

    std::string OnEditValue(unsigned int id, std::string text) override;
    void Reset() override;
    void OnReadByte() override;
    void OnWriteByte() override;
    std::string OnCommandByte() override;
    std::string CreateView() override;
    void OnStop() override;

    // The typed input: cleaned, read into m_fInput, the THF/TLF flags set.
    std::string SetInputTemperature(std::string text);

    uint8_t m_bConverting = 0;
    float m_fInput = 25.0f;
    float m_fLatched = 25.0f;
    uint8_t m_byCommand = 0;
    int m_nTemperature = 0xFFFF;
    uint8_t m_byConfig = 0x88;
    int m_nTH = 0x7000;
    int m_nTL = 0x0A00;
    uint8_t m_byCounter = 0;
    uint8_t m_bySlope = ds1621::kCountsPerDegree;
    int m_bMsbNext = 1;

private:
    // A data byte after 0xA1 or 0xA2: the high byte, then the low byte.
    void WriteSetPoint(int& reg, unsigned int label, const char* name);
    // THF and TLF from the input and the set points, and their label.
    void UpdateFlags();
    // The temperature, counter and slope registers of a conversion of t.
    void Convert(float t);

    NewestInstance<CDeviceDS1621> m_newest{g_pDS1621, this};
};

extern AgsiTimerHandle g_timerDS1621Conv;
extern AgsiTimerHandle g_timerDS1621Busy;

void DS1621ConvTimerProc();
void DS1621BusyTimerProc();
