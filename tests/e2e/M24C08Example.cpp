// The M24C08 example through the headless runner: the firmware writes a text
// in page writes with acknowledge polling across a block boundary, reads it
// back in one sequential read and prints it; with _WC raised the chip refuses
// a write. The memory view shows the text where the firmware put it.
#include <gtest/gtest.h>

#include <string>

#include "support/ExampleProject.h"

namespace {

using test::Contains;

class M24C08Example : public test::ExampleProject {
protected:
    M24C08Example() : ExampleProject("m24c08") {}
};

TEST_F(M24C08Example, WritesPagesReadsTheTextBackAndShowsItInTheMemoryView)
{
    const test::Outcome run = RunHeadless({"--for", "0.5"});
    EXPECT_EQ(SerialOutput(run),
              "M24C08 example\n"
              "page at 504: 8 bytes, ready at once\n"
              "page at 512: 16 bytes, ready at once\n"
              "page at 528: 16 bytes, ready at once\n"
              "page at 544: 14 bytes, ready at once\n"
              "read: Wendra writes pages to an M24C08 and reads them back.\n"
              "text read back\n"
              "_WC high: NACK\n"
              "done\n")
        << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "| M24C08 | EEPROM | 0xA0 | P1.6 | P1.7 | idle | 0")) << run.out;
    const size_t device = run.out.find("dialog \"M24C08 (ID: 0)\"");
    ASSERT_NE(device, std::string::npos) << run.out;
    const std::string window = run.out.substr(device);
    EXPECT_TRUE(Contains(window, "[4000] hex view \"\" bytes=1024\n")) << window;
    EXPECT_TRUE(Contains(window,
                         "    01F0  00 00 00 00 00 00 00 00  ........\n"
                         "    01F8  57 65 6E 64 72 61 20 77  Wendra w\n"
                         "    0200  72 69 74 65 73 20 70 61  rites pa\n"
                         "    0208  67 65 73 20 74 6F 20 61  ges to a\n"
                         "    0210  6E 20 4D 32 34 43 30 38  n M24C08\n"
                         "    0218  20 61 6E 64 20 72 65 61   and rea\n"
                         "    0220  64 73 20 74 68 65 6D 20  ds them\n"  // the dump drops trailing blanks
                         "    0228  62 61 63 6B 2E 00 00 00  back....\n"
                         "    0230  00 00 00 00 00 00 00 00  ........\n"))
        << window;
    EXPECT_TRUE(Contains(window, "[4001] hex view \"\" bytes=16\n    0000  00 00 00 00 00 00 00 00  ........\n"))
        << "no page left pending";
    EXPECT_TRUE(Contains(window, "[4002] static \"_WC: 1\"")) << window;
    EXPECT_TRUE(Contains(window, "[2022] auto check box \"Real write time\" unchecked")) << window;
}

}  // namespace
