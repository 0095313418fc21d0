// Numbers read from texts the way the module's files and controls give them.
#pragma once

#include <optional>
#include <string>

// A decimal number after optional blanks and sign, as "%d" reads it (clamped
// to the int range); empty when the text does not start with one.
std::optional<int> LeadingNumber(const std::string& text);

// A floating-point number at the start of the text, as "%f" reads it (an
// infinity or a NaN included); empty when the text does not start with one.
std::optional<float> LeadingFloat(const std::string& text);

// A text read as a hexadecimal number: blanks around it, an optional "0x" or
// "0X", then hexadecimal digits only, with a value up to max. Anything else
// (an empty text, a cleared digit "0x_F", a value too wide) gives nothing.
std::optional<unsigned> ReadHexValue(const std::string& text, unsigned max);
