// The DS1621 digital thermometer: a command byte selects a register (read
// temperature, TH, TL, configuration, counter, slope) or starts and stops
// conversion. The temperature typed into the device window is latched by
// "start convert" (and by every STOP in continuous mode while converting)
// and formed into the temperature register at each STOP of a data phase.
//
// Host callbacks carry no context: the timers serve the most recently
// created instance only (g_pDS1621).
#pragma once

#include <agsi/agsi.h>

#include <cstdint>
#include <string>

#include "chips/ChipModel.h"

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
}  // namespace ds1621

class CDeviceDS1621 : public CChipModel {
public:
    explicit CDeviceDS1621(CDeviceDlg* wnd);
    ~CDeviceDS1621() override;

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
    uint8_t m_bySlope = 0;
    int m_bMsbNext = 1;
};

extern CDeviceDS1621* g_pDS1621;
extern AgsiTimerHandle g_timerDS1621Conv;
extern AgsiTimerHandle g_timerDS1621Busy;

void DS1621ConvTimerProc();
void DS1621BusyTimerProc();
