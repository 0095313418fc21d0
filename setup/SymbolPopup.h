// The symbol popup: a small captionless window below the add-device dialog's
// active entry that lists the host's public symbols and virtual registers,
// read from the host's listings "publics.dat" and "vtreg.dat", with an image
// per memory space, three filters and a two-line tip for the item under the
// mouse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bus/InfoTip.h"
#include "kit/Controls.h"
#include "kit/Dialog.h"
#include "kit/Graphics.h"
#include "kit/ListBox.h"

class CAddDeviceDlg;
class CSymbolPopup;

// One virtual register of "vtreg.dat".
struct SymbolEntry {
    std::string name;
    int32_t type = 0;
};

// The text before its first '(': the name of a listed public symbol without
// its address (the whole text when it holds none).
std::string CutAtParenthesis(const std::string& text);
// The "name(address)" entry of one "publics.dat" line; false for a line that
// is not listed.
bool PublicsLineEntry(const std::string& line, std::string& entry);
// The entry of one "vtreg.dat" line; false for a line without a colon. type
// carries the last recognised type word's code from line to line.
bool VtregLineEntry(const std::string& line, int32_t& type, SymbolEntry& entry);
// Case-insensitive comparison of two names (negative, 0, positive).
int CompareSymbolNames(const std::string& a, const std::string& b);
// Sorts names case-insensitively; equal names keep no particular order.
void SortNoCase(std::vector<std::string>& names);
// "Typ: ..." of a host type code; empty for a code without a name.
std::string SymbolTypeLine(uint32_t type);

// The popup's images of bitmap 157.
enum SymbolImage : int {
    kImageSfr = 0,
    kImageVirtual = 1,
    kImageData = 2,
    kImageXdata = 3,
    kImageSfrOff = 4,
    kImageVirtualOff = 5,
    kImageDataOff = 6,
};

class CSymbolListBox : public kit::ListBox {
public:
    explicit CSymbolListBox(CSymbolPopup* owner) : m_pOwner(owner) {}

    void Populate();
    void Refill();
    int AddSymbol(const std::string& text, int image);
    static bool IsListedSfr(uint32_t value);
    void ShowSymbolTip(kit::Point pt);

    void DrawItem(kit::DrawItemStruct& dis) override;
    void MeasureItem(int& height) override;
    void OnMouseMove(unsigned flags, kit::Point pt) override;

    kit::Point m_ptLastMouse;
    CSymbolPopup* m_pOwner = nullptr;
    int m_nItemHeight = 16;
    int m_bShowVirtual = 0;
    int m_bShowSfr = 0;
    int m_bShowPublic = 1;
    kit::ImageList* m_pImageList = nullptr;

private:
    // The image of a listed name, or -1 when the filters leave it out.
    int ImageOf(const std::string& name) const;
    // "XDATA: 0x..", "SFR: 0x..", ... of a lookup.
    std::string SymbolPlaceLine(const std::string& name, uint32_t& type) const;
};

class CSymbolPopup : public kit::Dialog {
public:
    explicit CSymbolPopup(CAddDeviceDlg* owner);

    void RequestPublics();
    void RequestVtregs();
    int ReadPublics();
    int ReadVtregs();
    // The first VTREG of that very name (case-sensitive), or nullptr.
    const SymbolEntry* FindVtreg(const std::string& name) const;

    void DoDataExchange(kit::DataExchange& dx) override;
    bool PreTranslateMessage(kit::Message& msg) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

    void OnDblclkList();
    void OnToggleSfr();
    void OnToggleVirtual();
    void OnTogglePublic();

    int m_bShown = 0;
    std::vector<std::string> m_publics;
    std::vector<SymbolEntry> m_vtregs;
    std::vector<std::string> m_symbols;
    CAddDeviceDlg* m_pOwner = nullptr;
    kit::ImageList m_imageList;
    CInfoTip m_tip;
    kit::IconButton m_btnPublic;
    kit::IconButton m_btnVirtual;
    kit::IconButton m_btnSfr;
    CSymbolListBox m_listBox{this};

private:
    void RebuildSymbols();
    // Flips a filter and shows its button's image for the new state.
    void Toggle(int& filter, kit::IconButton& button, int onImage, int offImage);
    static void SetFilterImage(kit::IconButton& button, int filter, int onImage, int offImage);
};

// The listings' file names, in the current directory.
constexpr const char* kPublicsListing = "publics.dat";
constexpr const char* kVtregListing = "vtreg.dat";
