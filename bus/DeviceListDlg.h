// The device list window: the one top-level window of the module, toggled by
// the host's menu item. It owns every device (the entries and their windows)
// and the chip database, and is the hub of the host's callbacks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bus/ChipDatabase.h"
#include "bus/DeviceListCtrl.h"
#include "bus/DeviceRecords.h"
#include "host/HostLink.h"
#include "kit/Dialog.h"
#include "kit/ListCtrl.h"
#include "setup/WinPosStore.h"

struct HostMenuItem;

class CDeviceListDlg : public kit::ResizeDialog {
public:
    // Creates the modeless window (hidden) and sets g_pDeviceListDlg.
    CDeviceListDlg(HostMenuItem* item, kit::Window* parent);
    // Deletes every device window.
    ~CDeviceListDlg() override;

    // The window's handle; null once its own close handler has closed it.
    kit::Window* GetSafeHwnd() const;
    // Shows the window in its normal state.
    void ShowNormal();
    // Sends the window its close message, so its close handler runs.
    void SendCloseMessage();

    // Adds one device: its row, its line watches, its window and its
    // "I2C_SDA_%d" register. The callers keep the list within kMaxDevices.
    void AddDevice(DeviceInfo d);
    // The State column of the first row whose ID column reads id.
    void SetDeviceState(int id, std::string_view text);
    // Brings every shown device window's log up to date.
    void UpdateDeviceWindows();
    // Reads the chip database into m_chips.
    int LoadChipDatabase();

    // Line sampling and the bus timer's work (LineSampling.cpp).
    void SampleLines();
    // The ports' values as one sampling pass read them: each port once, and
    // again after the module wrote an SFR.
    class PortReads {
    public:
        struct Port {
            uint32_t address;
            uint32_t value;
        };
        static constexpr size_t kKept = 4;   // ports kept; more are read each time
        uint32_t Read(uint32_t address)
        {
            if (m_nWrites == ModuleSfrWrites())
                for (size_t i = 0; i < m_nPorts; ++i)
                    if (m_ports[i].address == address)
                        return m_ports[i].value;
            return ReadAnew(address);
        }
        // True when every port of `before` (not empty) reads as it did then.
        bool Unchanged(const PortReads& before)
        {
            if (before.m_nPorts == 0 || before.m_nPorts == kKept)
                return false;
            for (size_t i = 0; i < before.m_nPorts; ++i)
                if (Read(before.m_ports[i].address) != before.m_ports[i].value)
                    return false;
            return true;
        }
        void Clear() { m_nPorts = 0; }
        // Port by port: one wide copy of reads stored a moment ago would
        // wait for those stores, at every watch call.
        void Keep(const PortReads& pass)
        {
            m_nPorts = pass.m_nPorts;
            m_nWrites = pass.m_nWrites;
            for (size_t i = 0; i < m_nPorts; ++i)
                m_ports[i] = pass.m_ports[i];
        }

    private:
        uint32_t ReadAnew(uint32_t address)
        {
            if (m_nWrites != ModuleSfrWrites()) {
                m_nPorts = 0;
                m_nWrites = ModuleSfrWrites();
            }
            uint32_t value = 0;
            uint32_t previous = 0;
            g_hostFuncs.AgsiReadSFR(address, &value, &previous, 0xFF);
            if (m_nPorts < kKept)
                m_ports[m_nPorts++] = {address, value};
            return value;
        }
        Port m_ports[kKept];   // the first m_nPorts hold reads
        size_t m_nPorts = 0;
        uint64_t m_nWrites = 0;
    };
    // The devices were added, deleted or cleared: the next pass samples all.
    void ForgetQuietPorts();
    // A device drove its SDA line; the module's own write fires no watch,
    // so the line's stored level follows here.
    void NoteSdaDriven(const CDeviceDlg* dlg, uint8_t level);
    void ApplyPendingAcks();
    void DeliverPendingStops();

    // The close box, or the close message of the host link.
    void OnClose() override;

    // User commands, header sorting, the file commands and the remembered
    // set-up file (DeviceListCommands.cpp).
    bool OnCommand(int id, int code) override;
    bool OnNotify(int id, int code, const kit::NotifyData& data) override;
    void OnSysCommand(unsigned id, long param) override;
    void OnShowWindow(bool show, int status) override;
    void OnRClickList(const kit::NotifyData& data);
    void ShowAboutBox();
    void OnAddDevice();
    void OnShowDevice();
    void ToggleDeviceWindow();
    void OnDeleteDevice();
    void OnFileLoad();
    void OnFileSave();
    void OnFileSaveAs();
    int SaveAs();
    int ReadSetupFile(std::string path);
    int WriteSetupFile(std::string path);

protected:
    void DoDataExchange(kit::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    // Samples every device in turn; false when a held SDA ended the pass.
    bool SampleDevices(PortReads& ports, uint64_t t);
    int NewInstanceNumber() const;
    bool IsWatched(uint64_t address) const;
    std::string LoadWindowStore();
    void SaveWindowStore();
    void DeleteDeviceWindows();
    void PlaceWithoutStore();
    // Destroys the device's window, then deletes it, as closing the list does.
    void DeleteDeviceWindow(DeviceEntry& device);
    void SortByHeaderClick(int column, int button);
    int RowInstanceNumber(int row) const;
    DeviceEntry* DeviceOfRow(int row);
    // The first row whose ID column reads id, or -1.
    int RowOfId(int id);

public:
    int m_bShowVirtual = 0;
    int m_bShowSfr = 1;
    int m_bShowPublic = 0;
    CWinPosStore m_winPos{this};
    int m_bAckPending = 0;
    int m_nSortColumn = -1;
    int m_bSortAscending = 1;
    std::string m_strFile;
    kit::HeaderCtrl m_header;
    HostMenuItem* m_pMenuItem = nullptr;
    std::vector<DeviceEntry> m_devices;
    ChipProperties m_scratchProps;
    ChipDatabase m_chips;
    CDeviceListCtrl m_list{this};
    bool m_bSetupFileShown = false;  // the first show has read m_strFile
    // m_strFile held more devices than the list had room for: a Save there
    // would drop the rest.
    bool m_bFileCut = false;

private:
    // The first row whose ID column reads as each number, as of the list's
    // change count m_nRowIdsCount.
    std::unordered_map<int, int> m_firstRowOfId;
    // The ports as the last full pass without a module write left them, when
    // every device's stored levels match them; empty when unknown.
    PortReads m_quietPorts;
    uint64_t m_nQuietWrites = 0;  // the module's SFR writes when they were read
    // Each device's SCL and SDA as a pass reads them, gathered in array
    // order (every bus edge reads them all); the entries' `value` fields
    // follow every change of the levels here.
    struct SampledLines {
        uint32_t sclAddress;
        uint32_t sdaAddress;
        uint8_t sclMask;
        uint8_t sdaMask;
        uint8_t sclLevel;
        uint8_t sdaLevel;
        CDeviceDlg* dlg;
    };
    std::vector<SampledLines> m_sampled;
    bool m_bSampledStale = true;
    void GatherSampledLines();
    uint64_t m_nRowIdsCount = ~uint64_t{0};
};
