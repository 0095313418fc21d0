// The printf-style helper: short texts, a text longer than its first buffer,
// an argument list used twice.
#include "base/Format.h"

#include <gtest/gtest.h>

#include <string>

TEST(Format, ShortAndLongTextsComeOutWhole)
{
    EXPECT_EQ(Format("%.7f", 0.0001050f), "0.0001050");
    EXPECT_EQ(Format("addr  : 0x%02x", 0x90), "addr  : 0x90");
    EXPECT_EQ(Format("%s", ""), "");
    const std::string filler(300, 'x');
    for (size_t n : {size_t(254), size_t(255), size_t(256), size_t(257), size_t(300)}) {
        const std::string part = filler.substr(0, n);
        EXPECT_EQ(Format("%s|%d", part.c_str(), 42), part + "|42") << n << " characters";
    }
}
