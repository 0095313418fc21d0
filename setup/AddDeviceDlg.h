// The add-device dialog: a chip chosen in a tree built from the chip
// database, its address bits, and the SCL, SDA and extra-line entries
// resolved through the host's symbols with the symbol popup's help. At OK
// the choices are checked in a fixed order and the device goes to the device
// list window.
#pragma once

#include <array>
#include <string>

#include "bus/DeviceRecords.h"
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/TreeCtrl.h"

class CAddDeviceDlg;
class CDeviceListDlg;
class CSymbolPopup;

// One of the four connection entries.
class CSymbolEdit : public kit::Edit {
public:
    CSymbolEdit(CAddDeviceDlg* owner, int index) : m_pOwner(owner), m_nIndex(index) {}

    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnMouseWheel(unsigned flags, short delta, kit::Point pt) override;
    void OnLButtonDown(unsigned flags, kit::Point pt) override;
    bool PreTranslateMessage(kit::Message& msg) override;
    void OnSetFocus() override;
    void OnMouseMove(unsigned flags, kit::Point pt) override;
    void OnChar(unsigned ch, unsigned repeat, unsigned flags) override;

    CAddDeviceDlg* m_pOwner = nullptr;
    int m_nIndex = 0;

private:
    // The focus came to the entry, and no input since: a press now is the
    // one that gave it. The platform moves the focus before the press
    // arrives, so the press is judged by the state before the focus came
    // (whose handler may have shown the popup): a take only when this entry
    // was the active one and the popup was shown then.
    bool m_bFocusJustGained = false;
    bool m_bTakeOnFocusPress = false;
};

// The chip tree; remembers the text of the chip item clicked last.
class CChipTreeCtrl : public kit::TreeCtrl {
public:
    // The text of the item clicked last; empty after a click on an item
    // without children (a property line).
    std::string GetClickedText() const { return m_pszClicked; }
    void OnLButtonDown(unsigned flags, kit::Point pt) override;

    std::string m_pszClicked;  // at most kClickedTextMax characters
    static constexpr size_t kClickedTextMax = 298;
};

class CAddDeviceDlg : public kit::Dialog {
public:
    explicit CAddDeviceDlg(CDeviceListDlg* parent);
    // Starts the entries on the SCL and SDA texts of the device added last.
    CAddDeviceDlg(CDeviceListDlg* parent, std::string scl, std::string sda);
    ~CAddDeviceDlg() override;

    // Copies the popup's filters to the device list window.
    void StoreSymbolClasses();

    // Connection-entry resolution (EntryResolution.cpp).
    void ResolveEntry(std::string text);
    void ResolveBitEntry(std::string text);
    int ValidatePin(int index);
    void OnEntryKey(int index, int delta, int take);
    void OnSymbolPicked(std::string text);
    void PlaceSymbolPopup();

    void DoDataExchange(kit::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int id, int code) override;
    bool OnNotify(int id, int code, const kit::NotifyData& data) override;
    void OnMove(int x, int y) override;

    void OnChipClicked();
    void OnTreeFocus();
    void OnAddressBit(int box);
    void OnChangeEntry(int index);
    void OnSetFocusEntry(int index);

    int m_bAdd1Enabled = 0;
    int m_bAdd2Enabled = 0;
    int m_nDevAddr = 0;
    int m_nActiveEntry = 0;
    std::array<PinInfo, 4> m_pins;
    std::string m_strChipName;
    CDeviceListDlg* m_pParent = nullptr;
    CSymbolPopup* m_pPopup = nullptr;
    CSymbolEdit m_entryAdd2{this, 3};
    CSymbolEdit m_entryAdd1{this, 2};
    CSymbolEdit m_entrySda{this, 1};
    CSymbolEdit m_entryScl{this, 0};
    kit::IconButton m_btnWarning;
    CChipTreeCtrl m_tree;
    std::string m_strScl;
    std::string m_strSda;
    std::string m_strAdd1;
    std::string m_strAdd2;
    int m_bA1 = 0;
    int m_bA2 = 0;
    int m_bA0 = 0;

private:
    void FillChipTree();
    void ShowExtraLines(bool show1, bool show2);
    void ShowPopup();
    void HidePopup();
    // Shows the warning icon and the text in the status line.
    void ShowWarning(const std::string& text);
    // The text member and the control id of entry index (0 SCL ... 3 ADD2).
    std::string& EntryText(int index);
    static int EntryId(int index);
    // A copy of pin index as the device record holds it.
    PinInfo DevicePin(int index, std::string role, const std::string& text) const;
};
