#include "chips/DeviceMemories.h"

#include <cmath>
#include <optional>

#include "base/Format.h"
#include "bus/ChipWindow.h"
#include "bus/DeviceDlgIds.h"
#include "chips/ChipParams.h"
#include "chips/ExtraLine.h"
#include "chips/WriteCycle.h"
#include "host/HostLink.h"

using namespace memories;

CSerialEeprom* g_pM24C08 = nullptr;
CSerialEeprom* g_pM24C32 = nullptr;
CSerialEeprom* g_pPCA8581 = nullptr;
AgsiTimerHandle g_timerM24C08Write = 0;
AgsiTimerHandle g_timerM24C32Write = 0;
AgsiTimerHandle g_timerPCA8581Write = 0;

namespace {

void WriteTimerExpired(CSerialEeprom* newest, AgsiTimerHandle timer)
{
    g_hostFuncs.AgsiSetTimer(timer, AGSI_TIMER_STOP);
    if (newest != nullptr)
        newest->CompleteWrite();
}

// The timer about to be replaced would never reach the older instance: its
// running cycle ends now.
CSerialEeprom*& EndCycleOfOlder(CSerialEeprom*& newest)
{
    if (newest != nullptr)
        newest->CompleteWrite();
    return newest;
}

const EepromVariant kM24C08 = {
    .wordAddressBytes = 1,
    .blockBits = true,
    .writeControl = true,
    .offsetDigits = 4,
    .rowsBelowMemoryView = 3.5,
    .pageViewRows = 2,
    .pageViewBytes = 0,
    .writeTimerProc = M24C08WriteTimerProc,
};

const EepromVariant kM24C32 = {
    .wordAddressBytes = 2,
    .blockBits = false,
    .writeControl = true,
    .offsetDigits = 4,
    .rowsBelowMemoryView = 4.5,
    .pageViewRows = 3,
    .pageViewBytes = 0,
    .writeTimerProc = M24C32WriteTimerProc,
};

const EepromVariant kPCA8581 = {
    .wordAddressBytes = 1,
    .blockBits = false,
    .writeControl = false,
    .offsetDigits = 2,
    .rowsBelowMemoryView = 3.5,
    .pageViewRows = 2,
    .pageViewBytes = 8,
    .writeTimerProc = PCA8581WriteTimerProc,
};

}  // namespace

void M24C08WriteTimerProc()
{
    WriteTimerExpired(g_pM24C08, g_timerM24C08Write);
}

void M24C32WriteTimerProc()
{
    WriteTimerExpired(g_pM24C32, g_timerM24C32Write);
}

void PCA8581WriteTimerProc()
{
    WriteTimerExpired(g_pPCA8581, g_timerPCA8581Write);
}

// ---------------------------------------------------------------------------
// CSerialMemory

CSerialMemory::CSerialMemory(CChipWindow* wnd, int offsetDigits)
    : CChipModel(wnd), m_nOffsetDigits(offsetDigits)
{
}

bool CSerialMemory::AllocateMemory()
{
    const std::optional<int> size = IntChipParam(*m_pWnd, "MemSize");
    if (!size || *size < 1 || *size > kMaxMemSize) {
        m_problem = "MemSize missing or bad";
        return false;
    }
    m_nMemSize = *size;
    m_memory.assign(static_cast<size_t>(m_nMemSize), 0);
    return true;
}

uint8_t CSerialMemory::ReadNextByte(int& at)
{
    if (m_memory.empty()) {
        at = -1;
        return 0xFF;
    }
    at = m_nAddress % m_nMemSize;
    m_nAddress = at + 1;
    return m_memory[static_cast<size_t>(at)];
}

std::string CSerialMemory::OffsetText(int address) const
{
    return Format("offset: 0x%0*x", m_nOffsetDigits, unsigned(address));
}

std::string CSerialMemory::Description(const std::string& text) const
{
    return m_problem.empty() ? text : m_problem;
}

std::string CSerialMemory::TakeWordAddress(int address)
{
    m_nAddress = address;
    m_pWnd->m_bCmdAck = 1;
    m_pWnd->m_bCmdDone = 1;
    return OffsetText(m_nAddress);
}

void CSerialMemory::RefreshMemoryView()
{
    m_pWnd->SetHexData(kMemoryView, m_memory.data(), m_nMemSize);
}

void CSerialMemory::SetOffsetStatus(const std::string& text)
{
    m_pWnd->SetLabelText(IDC_DEV_CMD_STATUS, text, 0);
}

// ---------------------------------------------------------------------------
// CSerialEeprom

CSerialEeprom::CSerialEeprom(CChipWindow* wnd, const EepromVariant& variant, CSerialEeprom*& newest,
                             AgsiTimerHandle& timer)
    : CSerialMemory(wnd, variant.offsetDigits),
      m_variant(variant),
      m_newest(EndCycleOfOlder(newest), this),
      m_timer(timer)
{
    m_timer = g_hostFuncs.AgsiCreateTimer(variant.writeTimerProc);
}

void CSerialEeprom::Reset()
{
    BeginReset();
    if (AllocateMemory() && !ReadPageSize()) {
        m_memory.clear();
        m_nMemSize = 0;
    }
    m_abPage.fill(0);
    m_abPageMark.fill(0);
    CreateView();
}

bool CSerialEeprom::ReadPageSize()
{
    const std::optional<int> size = IntChipParam(*m_pWnd, "PageSize");
    if (!size || *size < 1 || *size > kMaxPageSize || m_nMemSize % *size != 0) {
        m_problem = "PageSize missing or bad";
        return false;
    }
    m_nPageSize = *size;
    return true;
}

std::string CSerialEeprom::CreateView()
{
    const std::string text = Description(Format("%d Byte EEPROM", m_nMemSize));
    if (!FirstViewBuild())
        return text;
    CChipWindow& w = *m_pWnd;
    const int h = w.m_nRowHeight;
    const int below = static_cast<int>(std::trunc(m_variant.rowsBelowMemoryView * h));
    const kit::Rect memory{5, 10, w.m_nRowWidth + 5, w.m_nRowsHeight + 10 - below};
    w.AddHexEdit(memory, kMemoryView, m_memory.data(), m_nMemSize, 0, 0);
    const int top = memory.bottom + h / 2;
    const kit::Rect page{5, top, w.m_nRowWidth + 5, top + m_variant.pageViewRows * h};
    const int pageBytes = m_variant.pageViewBytes != 0 ? m_variant.pageViewBytes : m_nPageSize;
    w.AddHexEdit(page, kPageView, m_abPage.data(), pageBytes, 0, 0);
    const PinInfo& wc = w.m_info.ADD1_Info;
    if (m_variant.writeControl && IsWired(wc)) {
        w.AddLabel(LineLevelText("_WC", ReadExtraLine(wc)), w.m_rcFreeRow, kWcLabel, 1);
        m_bWcWired = 1;
        AddExtraLineTip(m_tip, kWcLabel, wc);
    }
    OfferWriteCycle(w);
    return text;
}

bool CSerialEeprom::WriteInhibited()
{
    if (m_bWcWired == 0)
        return false;
    const bool high = ReadExtraLine(m_pWnd->m_info.ADD1_Info);
    m_pWnd->SetLabelText(kWcLabel, LineLevelText("_WC", high), 0);
    return high;
}

std::string CSerialEeprom::OnCommandByte()
{
    CChipWindow& w = *m_pWnd;
    const int byte = w.m_byData;
    if (m_variant.wordAddressBytes == 2 && w.m_bCmdDone == 0) {
        // The high byte; the decoder hands the low byte here as well.
        w.m_bCmdAck = 1;
        m_nAddress = byte * 256;
        return Format("offset: 0x%02xxx", unsigned(byte));
    }
    w.m_bCmdDone = 1;
    if (WriteInhibited()) {
        w.m_bCmdAck = 0;
        return "offset: ----";
    }
    int high = 0;
    if (m_variant.wordAddressBytes == 2)
        high = m_nAddress;
    else if (m_variant.blockBits)
        high = w.m_nBlockBits;
    return TakeWordAddress(high + byte);
}

void CSerialEeprom::OnWriteByte()
{
    CChipWindow& w = *m_pWnd;
    if (WriteInhibited()) {
        // Acknowledged and dropped, with everything buffered before it.
        w.m_bAckRequest = 1;
        SetOffsetStatus("offset: ----");
        DropPage();
        return;
    }
    if (m_nAddress >= m_nMemSize)
        return;
    if (m_bPageDirty == 0)
        m_nPageStart = m_nAddress;
    const size_t i = static_cast<size_t>(m_nAddress % m_nPageSize);
    m_abPage[i] = w.m_byData;
    m_abPageMark[i] = 1;
    m_bPageDirty = 1;
    w.SetHexData(kPageView, m_abPage.data(), m_nPageSize);
    ++m_nAddress;
    w.m_bAckRequest = 1;
    SetOffsetStatus(OffsetText(m_nAddress));
}

void CSerialEeprom::OnReadByte()
{
    int at = 0;
    m_pWnd->m_byData = ReadNextByte(at);
    if (at >= 0)
        SetOffsetStatus(OffsetText(at));
}

void CSerialEeprom::OnStop()
{
    CChipWindow& w = *m_pWnd;
    if (m_bPageDirty == 0)
        return;
    if (w.m_bBusy == 1) {
        // A deferred stop during the cycle: the page was complete at its
        // STOP, whatever the bus does now.
        EndWriteCycle(w, m_timer);
        CommitPage();
        return;
    }
    // A STOP inside a written byte drops the page. After a repeated START
    // and a read the page was complete: the read's bit counter says nothing
    // of it.
    if (w.m_nBitCount != 0 && w.m_bRead == 0) {
        DropPage();
        return;
    }
    if (m_newest.IsNewest() && BeginWriteCycle(w, m_timer))
        return;
    CommitPage();
}

void CSerialEeprom::CompleteWrite()
{
    if (EndWriteCycle(*m_pWnd, m_timer) && m_bPageDirty == 1)
        CommitPage();
}

void CSerialEeprom::CommitPage()
{
    const size_t base = static_cast<size_t>(m_nPageSize * (m_nPageStart / m_nPageSize));
    for (size_t i = 0; i < static_cast<size_t>(m_nPageSize); ++i) {
        if (m_abPageMark[i] == 1)
            m_memory[base + i] = m_abPage[i];
        m_abPage[i] = 0;
        m_abPageMark[i] = 0;
    }
    RefreshViews();
    m_bPageDirty = 0;
}

void CSerialEeprom::DropPage()
{
    m_abPage.fill(0);
    m_abPageMark.fill(0);
    RefreshViews();
    m_bPageDirty = 0;
}

void CSerialEeprom::RefreshViews()
{
    RefreshMemoryView();
    m_pWnd->SetHexData(kPageView, m_abPage.data(), m_nPageSize);
}

// ---------------------------------------------------------------------------
// The three EEPROMs

CDeviceM24C08::CDeviceM24C08(CChipWindow* wnd) : CSerialEeprom(wnd, kM24C08, g_pM24C08, g_timerM24C08Write) {}

CDeviceM24C32::CDeviceM24C32(CChipWindow* wnd) : CSerialEeprom(wnd, kM24C32, g_pM24C32, g_timerM24C32Write) {}

CDevicePCA8581::CDevicePCA8581(CChipWindow* wnd)
    : CSerialEeprom(wnd, kPCA8581, g_pPCA8581, g_timerPCA8581Write)
{
}

void CDevicePCA8581::OnMouseOver(unsigned int) {}

// ---------------------------------------------------------------------------
// CDevicePCF8570

CDevicePCF8570::CDevicePCF8570(CChipWindow* wnd) : CSerialMemory(wnd, 2) {}

// The view is built by the window's CreateView call that follows.
void CDevicePCF8570::Reset()
{
    BeginReset();
    AllocateMemory();
}

std::string CDevicePCF8570::CreateView()
{
    const std::string text = Description("256 Byte RAM");
    if (!FirstViewBuild())
        return text;
    CChipWindow& w = *m_pWnd;
    const kit::Rect memory{5, 10, w.m_nRowWidth + 5, w.m_nRowsHeight - 15};
    w.AddHexEdit(memory, kMemoryView, m_memory.data(), m_nMemSize, 0, 0);
    return text;
}

std::string CDevicePCF8570::OnCommandByte()
{
    return TakeWordAddress(m_pWnd->m_byData);
}

void CDevicePCF8570::OnWriteByte()
{
    CChipWindow& w = *m_pWnd;
    if (m_nAddress >= m_nMemSize)
        return;
    m_memory[static_cast<size_t>(m_nAddress)] = w.m_byData;
    ++m_nAddress;
    w.m_bAckRequest = 1;
    SetOffsetStatus(OffsetText(m_nAddress));
    RefreshMemoryView();
}

void CDevicePCF8570::OnReadByte()
{
    int at = 0;
    m_pWnd->m_byData = ReadNextByte(at);
}

void CDevicePCF8570::OnMouseOver(unsigned int) {}
