// Hex view: rows of address, hexadecimal and character columns over its own
// copy of the data; typing edits only the copy; it wants all keys.
#include "kit/Dialog.h"
#include "kit/HexView.h"
#include "kit/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Hosts a hex view in a small dialog and checks its row texts, its private copy of the bytes and
// its use of the keyboard. SetUp creates the dialog first, since the view is made as its child;
// each test then loads bytes with setData and reads back rows, data or caret. The dialog has a
// default OK button, so a key the view failed to keep would close it.
class HexTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::DialogTemplate t;
        t.caption = "hex host";
        t.cx = 200;
        t.cy = 100;
        t.controls = {{kit::IdOk, kit::ControlKind::Button, 150, 80, 40, 14, "OK", kit::bs::DefPushButton}};
        dlg.setTemplate(t);
        ASSERT_TRUE(dlg.createDialog());
        ASSERT_TRUE(hex.create("", kit::ws::Child | kit::ws::Visible | kit::ws::TabStop | kit::ws::VScroll,
                               {4, 4, 280, 100}, &dlg, 4005, kit::wsEx::ClientEdge));
    }
    kit::Dialog dlg;
    kit::HexView hex;
};

TEST_F(HexTest, RowsShowAddressHexAndCharacters) {
    // Ten bytes at eight a row give two rows, the second at 0x10 + 8 = 0x18. 0x00, 0x7F, 0xFF and
    // 0x1F show as dots, 0x20 as a blank, and a short row is padded so that its characters stay
    // aligned.
    std::vector<std::uint8_t> bytes = {0x41, 0x42, 0x00, 0x7F, 0x20, 0xFF, 0x30, 0x31, 0x7E, 0x1F};
    hex.setBytesPerRow(8);
    hex.setAddressBase(0x10);
    hex.setData(bytes.data(), bytes.size());
    ASSERT_EQ(hex.rowCount(), 2);
    EXPECT_EQ(hex.rowText(0), "0010  41 42 00 7F 20 FF 30 31  AB.. .01");
    EXPECT_EQ(hex.rowText(1), "0018  7E 1F                    ~.");
    // The flags switch, in order, the address, the hexadecimal column, the characters and the
    // eight-digit address.
    hex.setOptions(true, true, true, true);
    EXPECT_EQ(hex.rowText(1).substr(0, 10), "00000018  ");
    hex.setOptions(false, true, false, false);
    EXPECT_EQ(hex.rowText(0), "41 42 00 7F 20 FF 30 31");
    hex.setOptions(true, false, true, false);
    EXPECT_EQ(hex.rowText(0), "0010  AB.. .01");
    EXPECT_EQ(hex.rowText(5), "");
}

TEST_F(HexTest, KeepsItsOwnCopyAndTypingChangesOnlyThatCopy) {
    std::vector<std::uint8_t> model(16, 0x00);
    hex.setData(model.data(), model.size());
    model[0] = 0xAA;
    EXPECT_EQ(hex.data()[0], 0x00) << "a copy was taken";
    hex.setCaret(1);
    // Two digits fill one byte, and the caret then moves on to the next.
    kit::test::typeText(hex, "5c");
    EXPECT_EQ(hex.data()[1], 0x5C);
    EXPECT_EQ(model[1], 0x00);
    EXPECT_EQ(hex.caretIndex(), 2);
    hex.setData(nullptr, 0);
    EXPECT_EQ(hex.rowCount(), 0);
    kit::test::typeText(hex, "12");  // nothing to edit, nothing breaks
}

TEST_F(HexTest, WantsAllKeysSoEnterAndEscapeDoNotEndTheDialog) {
    std::vector<std::uint8_t> bytes(64, 0x11);
    hex.setData(bytes.data(), bytes.size());
    dlg.showWindow(kit::SwShow);
    kit::test::pressKey(hex, kit::vk::Return);
    kit::test::pressKey(hex, kit::vk::Escape);
    kit::test::pressKey(hex, kit::vk::Tab);
    EXPECT_TRUE(dlg.isWindowVisible());
    kit::test::pressKey(hex, kit::vk::Down);
    // Down moves one row of eight bytes from 0; End then goes to the last byte of that row, 15.
    EXPECT_EQ(hex.caretIndex(), 8);
    kit::test::pressKey(hex, kit::vk::End);
    EXPECT_EQ(hex.caretIndex(), 15);
}

}  // namespace
