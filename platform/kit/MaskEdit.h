// The control kit's masked edit.
//
// A mask gives each position of the text: '#' takes a digit, a blank, '+' or
// '-'; '0' a digit; '9' a digit or a blank; 'H' a hexadecimal digit; any other
// mask character is fixed text. The literal (same length) shows '_' at the
// input positions; the default text is what the field starts with.
//
// The kit keeps its own text member (getText / setText), refreshed from the
// window text at each key press; change notifications pass the member.
//
// Character handling (OnChar, the kit's default): a character goes to the
// next input position at or after the caret (selection start). Accepted, the
// whole text is rewritten twice: first with the selected input positions
// cleared to the literal, then with the character in place; each rewrite
// sends one EnChange. Refused (or no input position left): nothing is
// rewritten and the kit beeps. Control characters other than Tab change
// nothing (backspace's character message included).
//
// Key-down handling (OnKeyDown, the kit's default): Backspace clears the
// input position before the caret (or the selected ones) and moves the caret
// there; Delete clears the input position at the caret (or the selected
// ones); the blank key puts a blank into the next input position when the
// mask takes one there, else clears it, and moves past it. Each of these
// rewrites the text once (one EnChange). Arrow, Home and End keys move the
// caret. The blank's character message then changes nothing.
//
// setWindowText from code rewrites the window text with one EnChange,
// synchronously, and does not touch the text member.
#pragma once

#include "kit/Controls.h"

#include <string>

namespace kit {

class MaskEdit : public Edit {
public:
    // Sets mask, literal and default text; shows the default text, or the
    // literal when there is none, in the kit's font (dialogFont), replacing
    // a font given before. Fails when mask and literal differ in length.
    bool setEditMask(const std::string& mask, const std::string& literal,
                     const std::string& defaultText);
    const std::string& getMask() const { return mask_; }
    const std::string& getLiteral() const { return literal_; }
    const std::string& getDefault() const { return default_; }

    // The kit's text member (not the window text).
    void setText(const std::string& text) { text_ = text; }
    const std::string& getText() const { return text_; }

    // Whether the mask character takes c.
    static bool maskAccepts(char maskChar, char c);
    static bool isMaskChar(char maskChar);
    bool isInputPosition(int pos) const;

    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnChar(unsigned ch, unsigned repeat, unsigned flags) override;
    std::string kindName() const override { return "mask edit"; }
    void dumpText(std::string& out, int indent) const override;

protected:
    void afterCreate() override;
    // Writes text as the window text and the member, with one EnChange.
    void rewrite(const std::string& text);

private:
    int nextInputPosition(int from) const;
    int previousInputPosition(int before) const;
    std::string clearedSelection(int start, int end) const;
    char literalAt(int pos) const;

    std::string mask_;
    std::string literal_;
    std::string default_;
    std::string text_;
};

}  // namespace kit
