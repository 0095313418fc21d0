// Masked edit: accept rules, the two-rewrite sequence of typed characters,
// key-down edits, and change notifications.
#include "kit/Dialog.h"
#include "kit/Graphics.h"
#include "kit/MaskEdit.h"
#include "kit/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests the masked edit by typing into it and recording the change notifications it sends.
// EchoEdit handles its own notifications and keeps the texts it reports, so they stop there; a
// plain MaskEdit lets them through to Owner, which logs the window text. The fixture sets up an
// EchoEdit with two fixed characters and two hex digits, then clears the records, so a test sees
// only the changes it makes itself.
constexpr int kEdit = 4000;

// Records every change notification of the edit with the texts at that moment.
class Owner : public kit::Dialog {
public:
    Owner() : kit::Dialog(tpl()) {}
    static kit::DialogTemplate tpl() {
        kit::DialogTemplate t;
        t.caption = "owner";
        t.cx = 100;
        t.cy = 40;
        return t;
    }
    bool OnCommand(int id, int code) override {
        // Reads through edit, so edit must point at the living control with this id before a
        // change can arrive.
        if (id == kEdit && code == kit::EnChange) windowTexts.push_back(edit->getWindowText());
        return kit::Dialog::OnCommand(id, code);
    }
    kit::MaskEdit* edit = nullptr;
    std::vector<std::string> windowTexts;
};

// The module's pattern: the character message sets an echo flag that
// swallows the next change; changes report the kit's text member.
class EchoEdit : public kit::MaskEdit {
public:
    void OnChar(unsigned ch, unsigned repeat, unsigned flags) override {
        ++chars;
        // Set before the base call, because the rewrites happen inside it: the first one takes the
        // flag down and the second is reported. A refused character rewrites nothing and leaves
        // the flag up.
        echo = true;
        kit::MaskEdit::OnChar(ch, repeat, flags);
    }
    // Returning true ends the notification here; with false it would go on to the parent dialog.
    bool OnReflectedCommand(int code) override {
        if (code != kit::EnChange) return false;
        if (echo) {
            echo = false;
            return true;
        }
        reported.push_back(getText());
        return true;
    }
    bool echo = false;
    int chars = 0;
    std::vector<std::string> reported;
};

class MaskEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.createDialog());
        ASSERT_TRUE(edit.create("", kit::ws::Child | kit::ws::Visible | kit::ws::TabStop | kit::es::AutoHScroll,
                                {4, 4, 80, 20}, &owner, kEdit));
        owner.edit = &edit;
        // The first argument has a blank where the text is fixed and a rule character where input
        // goes. The second gives the sign for a cleared position, '_', and the third the text to
        // start with.
        ASSERT_TRUE(edit.setEditMask("  HH", "  __", "0xFF"));
        // Cleared after the mask is set, since setting it writes the text and may leave entries of
        // its own.
        owner.windowTexts.clear();
        edit.reported.clear();
        kit::test::resetBeepCount();
    }
    void caretAt(int pos) { edit.setSel(pos, pos); }

    // Declared before edit and so destroyed after it: the parent dialog outlives the control.
    Owner owner;
    EchoEdit edit;
};

TEST(MaskRules, EachMaskCharacterAcceptsItsSet) {
    struct Case {
        char mask;
        const char* accepted;
        const char* refused;
    };
    const Case cases[] = {
        {'#', "0123456789 +-", "aZ.x_"},
        {'0', "0123456789", " +-aF"},
        {'9', "0123456789 ", "+-aF"},
        {'H', "0123456789abcdefABCDEF", " gG+-x"},
        {'x', "", "0a "},
    };
    // The loops stop at the terminating null, so the empty accepted set of 'x' tests nothing
    // there; only its refused characters count. A mask character without a rule takes no input.
    for (const auto& c : cases) {
        for (const char* p = c.accepted; *p; ++p)
            EXPECT_TRUE(kit::MaskEdit::maskAccepts(c.mask, *p)) << c.mask << " should take '" << *p << "'";
        for (const char* p = c.refused; *p; ++p)
            EXPECT_FALSE(kit::MaskEdit::maskAccepts(c.mask, *p)) << c.mask << " should refuse '" << *p << "'";
    }
}

TEST_F(MaskEditTest, ShowsTheDefaultTextAndKeepsItAsMember) {
    EXPECT_EQ(edit.getWindowText(), "0xFF");
    EXPECT_EQ(edit.getText(), "0xFF");
}

TEST_F(MaskEditTest, SettingTheMaskGivesTheKitsFont) {
    const QFont other = kit::mapFont("Courier New", 20);
    edit.setFont(other);
    // Shows that the other font really took hold; without this the last check could pass with no
    // change by setEditMask().
    ASSERT_EQ(edit.getFont(), other);
    ASSERT_TRUE(edit.setEditMask("HH", "__", "00"));
    EXPECT_EQ(edit.getFont(), kit::dialogFont());
}

TEST_F(MaskEditTest, AcceptedCharacterRewritesTwiceClearedThenPlaced) {
    caretAt(0);  // before the fixed text: goes to the first input position
    kit::test::typeText(edit, "a");
    ASSERT_EQ(owner.windowTexts.size(), 0u) << "reflected notifications stay with the control";
    EXPECT_EQ(edit.chars, 1);
    // The first rewrite is swallowed by the echo flag, the second reaches the owner.
    ASSERT_EQ(edit.reported.size(), 1u);
    // Position 2 is cleared and then filled: "0x_F" is swallowed, "0xaF" is reported. The letter
    // keeps its case.
    EXPECT_EQ(edit.reported[0], "0xaF");
    EXPECT_EQ(edit.getWindowText(), "0xaF");
    EXPECT_EQ(kit::test::beepCount(), 0);
}

TEST_F(MaskEditTest, SelectionIsClearedInTheFirstRewrite) {
    std::vector<std::string> all;
    // Has no echo flag, so unlike EchoEdit it records both rewrites of a typed character.
    struct Recorder : kit::MaskEdit {
        std::vector<std::string>* out;
        bool OnReflectedCommand(int code) override {
            if (code == kit::EnChange) out->push_back(getText());
            return true;
        }
    } rec;
    rec.out = &all;
    ASSERT_TRUE(rec.create("", kit::ws::Child | kit::ws::Visible, {4, 30, 80, 20}, &owner, kEdit + 1));
    rec.setEditMask("  HH", "  __", "0x12");
    all.clear();
    // Selects both digits. The first rewrite clears the whole selection, and the second puts the
    // character at its start, leaving the other position empty.
    rec.setSel(2, 4);
    kit::test::typeText(rec, "7");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], "0x__");
    EXPECT_EQ(all[1], "0x7_");
}

TEST_F(MaskEditTest, RefusedCharacterBeepsAndRewritesNothing) {
    caretAt(2);
    kit::test::typeText(edit, "g");
    EXPECT_EQ(kit::test::beepCount(), 1);
    EXPECT_TRUE(edit.reported.empty());
    EXPECT_EQ(edit.getWindowText(), "0xFF");
    // The echo flag stays set: the next change, even from code, is swallowed.
    EXPECT_TRUE(edit.echo);
    edit.setWindowText("0x00");
    EXPECT_TRUE(edit.reported.empty());
    EXPECT_FALSE(edit.echo);
}

TEST_F(MaskEditTest, CharacterAfterTheLastInputPositionIsRefused) {
    // The text has positions 0 to 3, so a caret at 4 has no input position after it.
    caretAt(4);
    kit::test::typeText(edit, "1");
    EXPECT_EQ(kit::test::beepCount(), 1);
    EXPECT_EQ(edit.getWindowText(), "0xFF");
}

TEST_F(MaskEditTest, KeyDownEditsRewriteOnce) {
    struct Case {
        unsigned key;
        int caret;
        const char* after;
    };
    const Case cases[] = {
        {kit::vk::Back, 4, "0xF_"},
        {kit::vk::Delete, 2, "0x_F"},
        {kit::vk::Space, 2, "0x_F"},  // 'H' takes no blank: the position is cleared
        {kit::vk::Back, 2, "0xFF"},   // nothing before the caret to clear
    };
    for (const auto& c : cases) {
        // Text member and window text are separate and both need resetting. The window text
        // notifies, so the flag and the records are cleared after it, not before.
        edit.setText("0xFF");
        edit.setWindowText("0xFF");
        edit.echo = false;
        edit.reported.clear();
        caretAt(c.caret);
        kit::test::pressKey(edit, c.key);
        EXPECT_EQ(edit.getWindowText(), c.after) << "key " << c.key;
        const bool changed = std::string(c.after) != "0xFF";
        EXPECT_EQ(edit.reported.size(), changed ? 1u : 0u) << "key " << c.key;
        if (changed) {
            EXPECT_EQ(edit.reported[0], c.after);
        }
        // Backspace and blank also send a character message that changes nothing.
        EXPECT_EQ(edit.echo, c.key != kit::vk::Delete) << "key " << c.key;
    }
}

TEST_F(MaskEditTest, BlankGoesIntoPositionsThatTakeIt) {
    edit.setEditMask("##.#", "__._", "12.5");
    edit.reported.clear();
    caretAt(1);
    kit::test::pressKey(edit, kit::vk::Space);
    // '#' takes a blank, so position 1 becomes a real space and not the cleared sign '_'.
    EXPECT_EQ(edit.getWindowText(), "1 .5");
    ASSERT_EQ(edit.reported.size(), 1u);
    // Typing skips the fixed '.' to the next input position.
    edit.echo = false;
    edit.reported.clear();
    caretAt(2);
    kit::test::typeText(edit, "7");
    EXPECT_EQ(edit.getWindowText(), "1 .7");
    ASSERT_EQ(edit.reported.size(), 1u);
    EXPECT_EQ(edit.reported[0], "1 .7");
}

TEST_F(MaskEditTest, SetWindowTextNotifiesOnceSynchronouslyAndLeavesTheMember) {
    edit.setWindowText("0x3C");
    ASSERT_EQ(edit.reported.size(), 1u);
    // setWindowText() changed only what is shown; the member still holds the text given with the
    // mask.
    EXPECT_EQ(edit.reported[0], "0xFF") << "the report carries the kit's text member";
    edit.setText("0x3C");
    edit.setWindowText("0x3C");
    ASSERT_EQ(edit.reported.size(), 2u) << "the same text still rewrites";
    EXPECT_EQ(edit.reported[1], "0x3C");
}

TEST_F(MaskEditTest, UnreflectedChangesReachTheOwner) {
    kit::MaskEdit plain;
    // Shares the id of the fixture's control because the owner records changes for that id alone.
    ASSERT_TRUE(plain.create("", kit::ws::Child | kit::ws::Visible, {4, 30, 80, 20}, &owner, kEdit));
    owner.edit = &plain;
    plain.setEditMask("0000", "____", "");
    owner.windowTexts.clear();
    plain.setSel(0, 0);
    kit::test::typeText(plain, "42");
    // Two rewrites for each of two characters. For '2' the first one clears a position that is
    // already empty, so "4___" comes twice: an unchanged text still notifies.
    ASSERT_EQ(owner.windowTexts.size(), 4u);
    EXPECT_EQ(owner.windowTexts[0], "____");
    EXPECT_EQ(owner.windowTexts[1], "4___");
    EXPECT_EQ(owner.windowTexts[2], "4___");
    EXPECT_EQ(owner.windowTexts[3], "42__");
}

}  // namespace
