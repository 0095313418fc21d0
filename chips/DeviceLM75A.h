// The LM75A temperature sensor: a pointer register selects the temperature,
// configuration, THYST or TOS register. A host timer converts the input
// temperature (masked edit or the register "LM75A_TEMP_<id>") into the
// temperature register every "ConvTime" milliseconds and drives the O.S.
// output (comparator or interrupt mode, fault queue, polarity) into its
// label, the register "LM75A_OS_<id>" and the wired port bit. With the
// window's "Real write time" ticked (offered when the chip has a
// "WriteTime"), a set-point write takes that long, and the chip answers no
// address meanwhile.
//
// The timers and the watch serve the newest instance (NewestInstance.h).
#pragma once

#include <agsi/agsi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chips/ChipModel.h"
#include "chips/NewestInstance.h"

class CDeviceLM75A;
extern CDeviceLM75A* g_pLM75A;

// The controls of its device window.
namespace lm75a {
constexpr unsigned int kTosLabel = 4000;
constexpr unsigned int kThystLabel = 4001;
constexpr unsigned int kConfigLabel = 4002;
constexpr unsigned int kConvTempLabel = 4003;
constexpr unsigned int kConversionLabel = 4004;
constexpr unsigned int kInputGroup = 4005;
constexpr unsigned int kInputEdit = 4006;
constexpr unsigned int kUnitLabel = 4007;
constexpr unsigned int kOsLabel = 4008;
// The conversion period when "ConvTime" is missing or not positive (ms).
constexpr int kDefaultConvTime = 100;

// Pointer register values.
constexpr int kPointerTemp = 0;
constexpr int kPointerConfig = 1;
constexpr int kPointerThyst = 2;
constexpr int kPointerTos = 3;

// Configuration bits (the others are stored and read back only).
constexpr uint8_t kConfigInterruptMode = 0x02;  // O.S. interrupt (1) or comparator (0) mode
constexpr uint8_t kConfigOsActiveHigh = 0x04;   // O.S. polarity
constexpr int kConfigFaultQueueShift = 3;       // bits 4-3: 1, 2, 4 or 6 conversions
}  // namespace lm75a

class CDeviceLM75A : public CChipModel {
public:
    explicit CDeviceLM75A(CChipWindow* wnd);

    std::string OnEditValue(unsigned int id, std::string text) override;
    void Reset() override;
    void OnReadByte() override;
    void OnWriteByte() override;
    std::string OnCommandByte() override;
    std::string CreateView() override;
    void OnStop() override;

    void StartConversionTimer();
    void Convert();
    void DefineTempVtreg();
    void OnTempVtregChanged(unsigned int id);
    // The write timer fired: the timed set-point write is complete.
    void OnWriteTimer();

    int m_nOsLevel = 1;
    AgsiVtrHandle m_hTempVtreg = 0;
    AgsiVtrHandle m_hOsVtreg = 0;
    int m_nPointer = 0;
    int m_bMsbNext = 1;
    float m_fTos = 80.0f;
    float m_fTosPending = 80.0f;
    float m_fThyst = 75.0f;
    float m_fThystPending = 75.0f;
    float m_fTemperature = 0.5f;
    float m_fInput = 25.0f;
    uint8_t m_byConfig = 0;
    int m_nConvStates = 0;
    int m_bOsWired = 0;
    int m_bOsDriven = 0;
    int m_nFaultCount = 0;
    // A set-point byte was written since the last STOP (the write cycle's start).
    int m_bSetPointWritten = 0;

private:
    void ShowOs();
    // In interrupt mode: an active O.S. returns to inactive.
    void ReleaseInterrupt();
    bool InterruptMode() const;
    void CommitSetPoint();
    void ShowConvTemp();
    int FaultQueueDepth() const;

    NewestInstance<CDeviceLM75A> m_newest{g_pLM75A, this};
};

// The register of a temperature: its two's complement in 1/256 °C, rounded
// down to the 0.125 °C resolution (bits 15-5) and held within -128.0 to
// 127.875 °C; the value is sign-extended.
int32_t TempToReg(float t);

// Timer handles by device id; the tables grow with the ids.
extern std::vector<AgsiTimerHandle> g_timerLM75AConv;
extern std::vector<AgsiTimerHandle> g_timerLM75AWrite;
// The value last read from or written to a "LM75A_TEMP_<id>" register.
extern float g_lm75aTempValue;

