// The window of one simulated device: owns the chip model, the sample queue,
// the bus decoder's state, the log ring and its view, and offers the chip
// model its controls and services.
#pragma once

#include <agsi/agsi.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bus/ChipDatabase.h"
#include "bus/ChipWindow.h"
#include "bus/DeviceRecords.h"
#include "bus/LogEntry.h"
#include "bus/LogRing.h"
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/Graphics.h"
#include "kit/ListCtrl.h"

class CI2cDevice;
class CDeviceListDlg;
class CHoverLabel;
class CDeviceMaskEdit;
class CDeviceCheckBox;
class CDeviceHexEdit;

// One sampled change of a device's lines. A level is 0 or the line's mask;
// a time is the host state count of the change, 0 when that line did not change.
struct LineSample {
    uint8_t sclLevel = 0;
    uint64_t sclTime = 0;
    uint8_t sdaLevel = 0;
    uint64_t sdaTime = 0;
};

// Timing limits in seconds, as stored in single precision.
struct TimingLimits {
    float tBuf = 0;    // bus free time between STOP and START
    float tHdSta = 0;  // hold time of a (repeated) START
    float tLow = 0;    // SCL low time
    float tHigh = 0;   // SCL high time
    float tSuDat = 0;  // data set-up time
    float tHdDat = 0;  // data hold time
    float tSuSto = 0;  // set-up time of STOP
};

// The decoder's bus state (m_nBusState): where in a transfer it is.
enum BusState : int {
    kBusIdle = 0,
    kBusAddress = 1,  // the address byte
    kBusCommand = 3,  // command bytes (the word address of a memory)
    kBusData = 4,     // data bytes, written or read
};

class CDeviceDlg : public kit::Dialog, public CChipWindow {
public:
    CDeviceDlg(DeviceInfo d, CDeviceListDlg* l);
    ~CDeviceDlg() override;

    // Reads MaxSpeed and MemSize, resets the chip model, builds its view and
    // sets the title. Called once, after m_nDevAddr, m_nId and m_props are set.
    void LoadChipParams();
    // Re-applies the status texts and moves new log entries into the view.
    void RefreshLog();

    // --- bus decoder (BusDecoder.cpp) ---
    void ProcessSamples();
    // Queues one sample and decodes the queue; at once when nothing else waits.
    void ProcessSample(const LineSample& sample);
    // Checks the address byte; the text of its log entry.
    std::string CheckAddress();
    // The same, the text set in the entry without forming it.
    void CheckAddress(LogEntry& e);
    void DriveAck();
    void SetSda(int level);
    // The user holds SDA low: the "I2C_SDA_%d" register reads 0.
    bool SdaHeldLow() const;
    // Reads the register anew (its watch, OnSdaHoldWrite, calls it).
    void ReadSdaHold();
    void DefineSdaVtreg();
    // --- timing check (TimingCheck.cpp) ---
    void InitTimingTable();
    int CheckTiming(int edgeType, LineSample c, LineSample p);
    // Seconds per host state: the host's clock rate does not change during a
    // run, so it is read once when decoding starts (and on first use).
    double StateSeconds();

    // Stores an entry at the ring head and advances the head.
    void StoreLogEntry(const LogEntry& e) {
        m_log.Store(static_cast<size_t>(m_nLogHead), e);
        ++m_nLogHead;
        if (static_cast<unsigned int>(m_nLogHead) >= m_nBufferSize)
            m_nLogHead = 0;
    }

    // --- services for the chip model (CChipWindow) ---
    int GetChipParam(std::string kv[2]) override;
    void AddLabel(std::string text, kit::Rect& row, unsigned int id, int nextRow) override;
    void AddMaskEdit(std::string mask, std::string literal, std::string defaultText,
                     kit::Rect& row, unsigned int id, int nextRow) override;
    void AddHexEdit(kit::Rect r, unsigned int id, const uint8_t* data, int length,
                    int baseAddress, int unused) override;
    void AddCheckBox(std::string text, kit::Rect& row, unsigned int id, int nextRow, int kind) override;
    void SetLabelText(unsigned int id, const std::string& text, int refresh) override;
    void SetCheck(unsigned int id, int state) override;
    int GetCheck(unsigned int id) override;
    void EnableControl(unsigned int id, int enable) override;
    std::string GetEditText(unsigned int id) override;
    void SetEditText(unsigned int id, std::string text) override;
    void SetHexData(unsigned int id, const uint8_t* data, int length) override;
    void AddSysMenuItem(std::string text) override;
    void SetAdd1Line(uint32_t value) override;
    void OfferRealWriteTime(std::string caption) override;
    void SetLogText(int row, int column, const std::string& text) override;
    kit::Window* TipParent() override { return this; }

    // --- notifications from the controls ---
    void OnEditChanged(unsigned int id, std::string text);
    void OnCheckChanged(unsigned int id, int state);

    // --- message handlers ---
    bool OnNotify(int id, int code, const kit::NotifyData& data) override;
    void DoDataExchange(kit::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnShowWindow(bool show, int status) override;
    void OnClose() override;
    void OnCancelMode() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int id, int code) override;
    void OnSysCommand(unsigned id, long param) override;
    void OnMouseMove(unsigned flags, kit::Point pt) override;
    // The mouse left the window: as over the window itself, no tip stays.
    void OnMouseLeave() override;
    void OnMove(int x, int y) override;
    void OnSize(int type, int cx, int cy) override;
    void OnClearAll();
    void OnAdvance();
    void OnUpdateData();

    // Fields. The decoder's, which every bus edge of every device reads,
    // come first, together, right after those it shares with the chip model
    // (CChipWindow); bus-state fields start at 0.
    int m_nLastBitOut = 0;
    int m_bAckForced = 0;
    CI2cDevice* m_pDevice = nullptr;
    uint64_t m_nLastSclTime = 0;
    uint64_t m_nLastSdaTime = 0;
    int m_bAckActive = 0;
    int m_bMasterAck = 0;
    int m_bAddrMatched = 0;
    int m_nBusState = kBusIdle;  // a BusState
    int m_bStartSeen = 0;   // SDA fell while SCL was high: the next SCL fall starts
    int m_bReadEnded = 0;   // the master's NACK ended the read: SDA stays free
    int m_bHasMemory = 0;
    int m_nMemSize = 0;
    int m_nNextSample = 0;
    double m_dStateSeconds = 0;  // seconds per host state, read when decoding starts
    int m_bCheckTiming = 0;
    CDeviceListDlg* m_pListDlg = nullptr;
    AgsiVtrHandle m_hSdaVtreg = 0;
    bool m_bSdaHeld = false;  // m_hSdaVtreg reads 0
    int m_nDevAddr = 0;
    std::vector<LineSample> m_samples;
    int m_nLogHead = 0;
    unsigned int m_nBufferSize = 5000;
    LogRing m_log;
    LogEntry m_entry;  // the entry being decoded

    // The window's.
    int m_bExpanded = 0;
    TimingLimits m_stdLimits;
    TimingLimits m_fastLimits;
    int m_nSortColumn = -1;
    int m_bSortAscending = 1;
    kit::HeaderCtrl m_header;
    int m_bHexShowAddress = 1;
    int m_bHexShowHex = 1;
    int m_bHexShowAscii = 1;
    int m_bHexWideAddress = 0;
    int m_bShown = 0;
    kit::ImageList m_imageList;
    int m_nMaxSpeed = 0;
    ChipProperties m_props;
    kit::Font* m_pFont = nullptr;
    uint32_t m_nLabelStyle = 0;
    uint32_t m_nEditStyle = 0;
    uint32_t m_nButtonStyle = 0;
    std::vector<CHoverLabel*> m_labels;
    std::vector<CDeviceMaskEdit*> m_maskEdits;
    std::vector<CDeviceCheckBox*> m_buttons;
    std::vector<CDeviceHexEdit*> m_hexEdits;
    kit::Rect m_rcWindow;
    kit::IconButton m_btnAdvance;
    kit::ListCtrl m_logList;
    unsigned int m_nLogCursor = 0;
    size_t m_nTimeTextLength = 0;  // longest time text in the log view so far

private:
    // Ending the dialog hides the window without a show-window message.
    bool m_bEndingDialog = false;

    // The window's rectangle (screen) with the classic frame and caption.
    kit::Rect ClassicWindowRect() const;
    void ComputeLayoutMetrics();
    kit::Rect ScreenRectOf(int id) const;
    kit::ImageList LoadAdvanceIcons() const;
    static kit::ListCtrl::LateRow LogRow(const LogEntry& e);
    // Moves a log cursor one step towards the head; the slot it passed, or
    // none when it only wrapped to slot 0.
    std::optional<unsigned int> StepLogCursor(unsigned int& cursor, unsigned int head) const;
    void WidenTimeColumns();
    LogEntry& NewPassEntry();
    template <class Control>
    static Control* FindById(const std::vector<Control*>& controls, unsigned int id);
};

// Drives an output line: AgsiWriteSFR under its MASK when it is an SFR line.
void WritePinSfr(PinInfo pin, uint32_t value);
