// The control kit's hex view: a read-out of its own copy of a byte block as
// rows of address, hexadecimal and character columns.
//
// Row format: address ("%04X", or "%08X" with wide addresses) from the base
// address, two blanks, the bytes as "%02X" separated by blanks, two blanks,
// the bytes as characters ('.' for bytes outside 0x20..0x7E). Each column can
// be switched off. The user may type into the view's copy (hex digits in the
// hexadecimal column, characters in the character column); the copy's owner
// is not told. The view wants all keys (Tab, Enter and Escape included).
#pragma once

#include "kit/Window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class HexView : public Window {
public:
    HexView() = default;
    ~HexView() override;
    // Takes a copy of length bytes and redraws. A null pointer gives an
    // empty view.
    void setData(const std::uint8_t* data, std::size_t length);
    const std::vector<std::uint8_t>& data() const { return data_; }
    void setBytesPerRow(int n);
    int bytesPerRow() const { return perRow_; }
    void setOptions(bool showAddress, bool showHex, bool showAscii, bool wideAddress);
    void setAddressBase(std::uint32_t base);
    std::uint32_t addressBase() const { return base_; }

    int rowCount() const;
    std::string rowText(int row) const;
    int getTopRow() const;
    void setTopRow(int row);
    int visibleRows() const;
    // Byte index of the caret and whether it is in the character column.
    int caretIndex() const { return caret_; }
    void setCaret(int index, bool inAscii = false);

    unsigned OnGetDlgCode() override { return dlgc::WantAllKeys; }
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnChar(unsigned ch, unsigned repeat, unsigned flags) override;
    void OnLButtonDown(unsigned flags, Point pt) override;
    bool OnMouseWheel(unsigned flags, short delta, Point pt) override;
    std::string kindName() const override { return "hex view"; }
    void dumpText(std::string& out, int indent) const override;

protected:
    QWidget* createWidget(QWidget* parentWidget) override;
    void afterCreate() override;
    void releaseWidget() override;

private:
    friend class HexViewWidget;
    void refresh();
    void ensureCaretVisible();

    std::vector<std::uint8_t> data_;
    int perRow_ = 8;
    bool showAddress_ = true;
    bool showHex_ = true;
    bool showAscii_ = true;
    bool wideAddress_ = false;
    std::uint32_t base_ = 0;
    int caret_ = 0;
    bool caretAscii_ = false;
    bool lowNibble_ = false;
};

}  // namespace kit
