// The serial memories: the EEPROMs M24C08, M24C32 and PCA8581 and the static
// RAM PCF8570. Each keeps its memory and a word-address counter that survives
// transfers. The EEPROMs collect written bytes in a page buffer that reaches
// the memory only at a STOP on a byte boundary; a write running past the end
// of its page wraps inside the page. The M24C08 and M24C32 refuse writes
// while their write-control input _WC (the first extra line) is high. The RAM
// stores every byte at once.
//
// The three EEPROMs share one implementation; what sets them apart is data
// (EepromVariant). With the window's "Real write time" box ticked, a
// committing STOP starts a timed write cycle during which the chip
// acknowledges no address. Each EEPROM type's write timer serves its newest
// instance only (NewestInstance.h), and only that instance runs timed cycles
// (the others write at once).
//
// A chip database entry that gives no usable "MemSize" (1 to 65536) or, for
// an EEPROM, "PageSize" (1 to 256, dividing MemSize) leaves the device
// without memory: it acknowledges no data byte, reads give 0xFF, and its
// description line names the key.
#pragma once

#include <agsi/agsi.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chips/ChipModel.h"
#include "chips/NewestInstance.h"

namespace memories {
constexpr unsigned int kMemoryView = 4000;
constexpr unsigned int kPageView = 4001;
constexpr unsigned int kWcLabel = 4002;

constexpr int kMaxMemSize = 65536;
constexpr int kMaxPageSize = 256;
}  // namespace memories

// The memory and the word-address counter that all four share.
class CSerialMemory : public CChipModel {
public:
    CSerialMemory(CChipWindow* wnd, int offsetDigits);

    // The memory, zero-filled.
    const std::vector<uint8_t>& Memory() const { return m_memory; }

    std::vector<uint8_t> m_memory;
    int m_nMemSize = 0;
    int m_nAddress = 0;

protected:
    // Reads "MemSize" and allocates the memory; false (no memory, the
    // description names the key) when it is missing or out of range.
    bool AllocateMemory();
    // The byte at the word address, which rolls over at the end of the
    // memory (at: the address read), then the address advanced; 0xFF and at
    // -1 without memory.
    uint8_t ReadNextByte(int& at);
    // "offset: 0x" and the address in the chip's number of hex digits.
    std::string OffsetText(int address) const;
    // The description, or the problem of the chip database entry.
    std::string Description(const std::string& text) const;
    // A one-byte word address: acknowledged, the data phase follows.
    std::string TakeWordAddress(int address);
    void RefreshMemoryView();
    void SetOffsetStatus(const std::string& text);

    std::string m_problem;

private:
    int m_nOffsetDigits;
};

// What sets one EEPROM apart from the others.
struct EepromVariant {
    int wordAddressBytes;        // 1, or 2 (high byte first)
    bool blockBits;              // the address byte's block bits lead the word address
    bool writeControl;           // the first extra line is the _WC input
    int offsetDigits;            // hex digits of the offsets in the status line
    double rowsBelowMemoryView;  // the memory view ends that many rows above the separator
    int pageViewRows;
    int pageViewBytes;           // bytes the page view is created over; 0: the page size
    AgsiCallback writeTimerProc;
};

class CSerialEeprom : public CSerialMemory {
public:
    // newest and timer are the type's newest instance and write timer.
    CSerialEeprom(CChipWindow* wnd, const EepromVariant& variant, CSerialEeprom*& newest,
                  AgsiTimerHandle& timer);

    void Reset() override;
    void OnReadByte() override;
    void OnWriteByte() override;
    std::string OnCommandByte() override;
    std::string CreateView() override;
    void OnStop() override;

    // The write timer fired: the timed cycle ends and the page is committed.
    void CompleteWrite();

    int m_bWcWired = 0;
    int m_bPageDirty = 0;
    std::array<uint8_t, memories::kMaxPageSize> m_abPage{};
    std::array<uint8_t, memories::kMaxPageSize> m_abPageMark{};
    int m_nPageSize = 0;
    int m_nPageStart = 0;

private:
    bool ReadPageSize();
    // _WC is wired and high (writes inhibited); shows the level in its label.
    bool WriteInhibited();
    void CommitPage();
    void DropPage();
    void RefreshViews();

    const EepromVariant& m_variant;
    NewestInstance<CSerialEeprom> m_newest;
    AgsiTimerHandle& m_timer;
};

class CDeviceM24C08 : public CSerialEeprom {
public:
    explicit CDeviceM24C08(CChipWindow* wnd);
};

class CDeviceM24C32 : public CSerialEeprom {
public:
    explicit CDeviceM24C32(CChipWindow* wnd);
};

class CDevicePCA8581 : public CSerialEeprom {
public:
    explicit CDevicePCA8581(CChipWindow* wnd);
    // No tip.
    void OnMouseOver(unsigned int id) override;
};

class CDevicePCF8570 : public CSerialMemory {
public:
    explicit CDevicePCF8570(CChipWindow* wnd);

    void Reset() override;
    void OnReadByte() override;
    void OnWriteByte() override;
    std::string OnCommandByte() override;
    std::string CreateView() override;
    void OnMouseOver(unsigned int id) override;
};

extern CSerialEeprom* g_pM24C08;
extern CSerialEeprom* g_pM24C32;
extern CSerialEeprom* g_pPCA8581;
extern AgsiTimerHandle g_timerM24C08Write;
extern AgsiTimerHandle g_timerM24C32Write;
extern AgsiTimerHandle g_timerPCA8581Write;

void M24C08WriteTimerProc();
void M24C32WriteTimerProc();
void PCA8581WriteTimerProc();
