// The set-up file writer and reader: the exact format, the round trip, the
// reader's line rules and its one record, failures that keep the old file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "base/TextFile.h"
#include "kit/TestSupport.h"
#include "setup/SetupFile.h"
#include "support/Files.h"
#include "support/PlainUser.h"

namespace fs = std::filesystem;

namespace {

using test::ReadAll;
using test::WriteAll;

// Builds a pin from the values the tests vary and fixes the rest: Ok and SFR are 1, VTREG and
// length are 0. role lands in SymbolName and symbol in Symbol, while bitMask fills both value and
// MASK, so a test that must tell those two apart has to change one of them afterwards.
PinInfo Pin(uint32_t mask, const std::string& name, uint64_t val, uint32_t type, uint8_t bitMask,
            const std::string& role, const std::string& symbol)
{
    PinInfo pin;
    pin.Address.Mask = mask;
    pin.Address.Name = name;
    pin.Address.val = val;
    pin.Address.type = type;
    pin.Address.Ok = 1;
    pin.SFR = 1;
    pin.VTREG = 0;
    pin.value = bitMask;
    pin.MASK = bitMask;
    pin.length = 0;
    pin.SymbolName = role;
    pin.Symbol = symbol;
    return pin;
}

// A device with the awkward values the format has to handle: an address wider than 32 bits, a
// blank inside DevType and blanks inside a symbol. Its exact text is pinned in
// BlockIsWrittenLineByLineWithCrLf, so a change here must be carried over to that table.
DeviceInfo Pcf8574()
{
    DeviceInfo d;
    d.DevName = "PCF8574";
    d.DevType = "I/O Expander";
    d.DevAddr = 0x40;
    // The value has 33 bits on purpose. The file keeps the low 32, so 0x1f0000090 is written and
    // read back as 0xf0000090.
    d.SCL_Info = Pin(0x207, "P1", 0x1f0000090ull, 0x3, 0x40, "SCL", "P1.6");
    d.SDA_Info = Pin(0x207, "P1", 0xf0000090ull, 0x3, 0x80, "SDA", "P1.7");
    d.ADD1_Info = Pin(0x207, "P3", 0xf00000b0ull, 0x3, 0x04, "INT", "P3 . 2");
    // ADD2 has nothing but its type set; the other fields stay at their defaults and are written
    // as zeros and empty texts. 0xff is also the type the reader starts ADD2 with.
    d.ADD2_Info.Address.type = 0xff;
    return d;
}

// A second device that differs from Pcf8574() in its names, address and pins, so that devices
// swapped or mixed up by the reader show in a comparison.
DeviceInfo Lm75()
{
    DeviceInfo d;
    d.DevName = "LM75A";
    d.DevType = "Temperature";
    d.DevAddr = 0x9e;
    d.SCL_Info = Pin(0x207, "P2", 0xf00000a0ull, 0x3, 0x01, "SCL", "P2.0");
    d.SDA_Info = Pin(0x207, "P2", 0xf00000a0ull, 0x3, 0x02, "SDA", "P2.1");
    // length and VTREG are zero wherever Pin() is used alone. These two values differ from that,
    // so a reader that lost either key would fail the round trip.
    d.SDA_Info.length = 255;
    d.SDA_Info.VTREG = 1;
    d.ADD1_Info.Address.type = 0xff;
    d.ADD2_Info.Address.type = 0xff;
    return d;
}

// The fields as one comparable text.
std::string Describe(const PinInfo& p)
{
    std::ostringstream out;
    // value and MASK are uint8_t, which a stream prints as characters; the casts to int make them
    // readable numbers.
    out << p.Address.Mask << '|' << p.Address.Name << '|' << p.Address.val << '|' << p.Address.type << '|'
        << p.Address.Ok << '|' << p.SFR << '|' << p.VTREG << '|' << int(p.value) << '|' << int(p.MASK) << '|'
        << p.length << '|' << p.SymbolName << '|' << p.Symbol;
    return out.str();
}
// Joins the device's own fields and its four pins, one pin to a line, so a mismatch can be traced
// to its pin.
std::string Describe(const DeviceInfo& d)
{
    return d.DevName + '|' + d.DevType + '|' + std::to_string(d.DevAddr) + "\n " + Describe(d.SCL_Info) + "\n " +
           Describe(d.SDA_Info) + "\n " + Describe(d.ADD1_Info) + "\n " + Describe(d.ADD2_Info);
}

// What a round trip makes of a device: the upper half of Address.val and the
// blanks of texts are lost.
DeviceInfo AfterRoundTrip(DeviceInfo d)
{
    // Removes the space character and no other blank: "I/O Expander" becomes "I/OExpander" and "P3
    // . 2" becomes "P3.2".
    auto strip = [](std::string& s) { std::erase(s, ' '); };
    strip(d.DevName);
    strip(d.DevType);
    for (PinInfo* p : {&d.SCL_Info, &d.SDA_Info, &d.ADD1_Info, &d.ADD2_Info}) {
        p->Address.val &= 0xffffffffull;
        strip(p->Address.Name);
        strip(p->SymbolName);
        strip(p->Symbol);
    }
    return d;
}

// Feeds text to the reader line by line without a file, so the line rules can be tested apart from
// opening, size limits and messages. Devices are collected in the order in which the reader hands
// them on.
std::vector<DeviceInfo> ReadText(const std::string& text)
{
    std::vector<DeviceInfo> devices;
    SetupFileReader reader([&](const DeviceInfo& d) { devices.push_back(d); });
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline removes the LF alone; one CR before it is dropped here, so ReadLine gets the
        // bare line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        reader.ReadLine(line);
    }
    // A device is complete when the next one begins or the input ends. Without Finish the last
    // device, which has no successor, would not be handed on.
    reader.Finish();
    return devices;
}

// Gives each test a folder of its own and an empty message list. Messages are recorded outside the
// fixture, so without the clearing an exact comparison could see those of an earlier test.
class SetupFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = test::FreshTestFolder("wendra-setupfile-");
        kit::test::clearMessageTexts();
    }
    void TearDown() override { fs::remove_all(dir); }

    // result: 1 after a whole read, else 0, as the device list's reader gives.
    std::vector<DeviceInfo> Load(const fs::path& path, int* result = nullptr, size_t listed = 0,
                                 SetupRead* read = nullptr)
    {
        std::vector<DeviceInfo> devices;
        const SetupRead r =
            ReadSetupFileDevices(path.string(), listed, [&](const DeviceInfo& d) { devices.push_back(d); });
        if (result)
            *result = r == SetupRead::Whole ? 1 : 0;
        if (read)
            *read = r;
        return devices;
    }
    // Files in dir other than the given one (left-over temporary files).
    std::vector<std::string> Others(const fs::path& keep)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path() != keep)
                names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path dir;
};

}  // namespace

TEST(SetupFileFormat, BlockIsWrittenLineByLineWithCrLf)
{
    const std::string block = SetupFileBlock(Pcf8574());
    std::vector<std::string> lines;
    // Splits at CR LF alone. A last piece without a line end finds no terminator and stops the
    // test, and a lone LF would stay inside a piece and upset the line count.
    for (size_t start = 0; start < block.size();) {
        const size_t end = block.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(block.substr(start, end - start));
        start = end + 2;
    }
    // One separator line, 16 lines for SCL (its header, three device keys and twelve pin keys),
    // then three times a blank line and 13 lines for the other pins: 1 + 16 + 3 * 14 = 59. The
    // line numbers in the tests for the device bound rest on this count.
    ASSERT_EQ(lines.size(), 59u);
    EXPECT_EQ(block.find('\n'), block.find("\r\n") + 1);
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "//************** new device ******************"},
        {2, "[SCL_Info]"},
        {3, "DevName: PCF8574"},
        {4, "DevType: I/O Expander"},
        {5, "DevAddr: 0x40"},
        {6, "Address.Mask: 0x207"},
        {7, "Address.Name: P1"},
        {8, "Address.val: 0xf0000090"},  // low 32 bits only
        {9, "Address.type: 0x3"},
        {10, "Address.Ok: 1"},
        {11, "SFR: 1"},
        {12, "VTREG: 0"},
        {13, "value: 0x40"},
        {14, "MASK: 0x40"},
        {15, "length: 0"},
        {16, "SymbolName: SCL"},
        {17, "Symbol: P1.6"},
        {18, ""},
        {19, "[SDA_Info]"},
        {27, "value: 0x80"},
        {28, "MASK: 0x80"},
        {31, "Symbol: P1.7"},
        {32, ""},
        {33, "[ADD1_Info]"},
        {36, "Address.val: 0xf00000b0"},
        {45, "Symbol: P3 . 2"},
        {46, ""},
        {47, "[ADD2_Info]"},
        {48, "Address.Mask: 0x0"},
        {49, "Address.Name: "},
        {51, "Address.type: 0xff"},
        {58, "SymbolName: "},
        {59, "Symbol: "},
    };
    // The table counts lines from 1, as the reader's messages do, hence the minus one for the
    // vector.
    for (const auto& [number, text] : expected)
        EXPECT_EQ(lines[number - 1], text) << "line " << number;
}

TEST_F(SetupFileTest, RoundTripKeepsEverythingButUpperValAndBlanks)
{
    const std::vector<DeviceInfo> saved = {Pcf8574(), Lm75()};
    const fs::path file = dir / "two.I2C";
    WriteSetupFileDevices(file.string(), saved);
    EXPECT_TRUE(kit::test::messageTexts().empty());
    // A file is the blocks one after another, with no header, count or trailer. Other tests rely
    // on this when they build files by joining blocks.
    EXPECT_EQ(ReadAll(file), SetupFileBlock(saved[0]) + SetupFileBlock(saved[1]));

    int result = -1;
    const std::vector<DeviceInfo> loaded = Load(file, &result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(loaded.size(), 2u);
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ(Describe(loaded[i]), Describe(AfterRoundTrip(saved[i])));
    // Literal values, so that a mistake in AfterRoundTrip cannot hide the same mistake in the
    // reader.
    EXPECT_EQ(loaded[0].SCL_Info.Address.val, 0xf0000090ull);
    EXPECT_EQ(loaded[0].ADD1_Info.Symbol, "P3.2");
}

// Two reads of one file must give equal devices: no values may carry over from one read to the
// next, and the reader does not look for duplicates.
TEST_F(SetupFileTest, LoadingTwiceListsTwice)
{
    const fs::path file = dir / "one.I2C";
    WriteSetupFileDevices(file.string(), {Lm75()});
    std::vector<DeviceInfo> all = Load(file);
    const std::vector<DeviceInfo> again = Load(file);
    all.insert(all.end(), again.begin(), again.end());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(Describe(all[0]), Describe(all[1]));
}

TEST(SetupFileReader, LineRules)
{
    // One input with the number of devices it must give. check is null where there is nothing
    // further to look at; otherwise it may index the devices freely, because the loop asserts
    // their number first.
    struct Case {
        const char* name;
        std::string text;
        size_t devices;
        std::function<void(const std::vector<DeviceInfo>&)> check;
    };
    const std::vector<Case> cases = {
        {"no SCL_Info section", "DevName: LM75A\r\n[SDA_Info]\r\nSFR: 1\r\n", 0, nullptr},
        {"lower-case section starts no device", "[scl_info]\r\nDevName: LM75A\r\n", 0, nullptr},
        {"text after the bracket names no section", "[SCL_Info]x\r\nDevName: A\r\n", 0, nullptr},
        {"keys before the first section fill the first device",
         "DevName: LM75A\r\nDevAddr: 0x90\r\n[SCL_Info]\r\nSFR: 1\r\n", 1,
         [](const auto& d) {
             // The keys came before any section, yet they end up in the device that the first
             // [SCL_Info] begins: that header does not reset the fields.
             EXPECT_EQ(d[0].DevName, "LM75A");
             EXPECT_EQ(d[0].DevAddr, 0x90u);
             EXPECT_EQ(d[0].SCL_Info.SFR, 1u);
         }},
        {"a lower-case key is ignored", "[SCL_Info]\r\ndevname: LM75A\r\nDEVADDR: 0x90\r\n", 1,
         [](const auto& d) {
             EXPECT_EQ(d[0].DevName, "");
             EXPECT_EQ(d[0].DevAddr, 0u);
         }},
        {"a missing key keeps the previous device's value",
         "[SCL_Info]\r\nDevName: A\r\nDevAddr: 0x90\r\nSymbol: P1.6\r\n[SDA_Info]\r\nMASK: 0x80\r\n"
         "[SCL_Info]\r\nDevName: B\r\n",
         2,
         [](const auto& d) {
             // The second device names only DevName. Its other values are those the first device
             // left in the reader, the SDA mask included, because a new [SCL_Info] starts from the
             // values read so far and not from blank ones.
             EXPECT_EQ(d[1].DevName, "B");
             EXPECT_EQ(d[1].DevAddr, 0x90u);
             EXPECT_EQ(d[1].SCL_Info.Symbol, "P1.6");
             EXPECT_EQ(d[1].SDA_Info.MASK, 0x80);
             EXPECT_EQ(d[1].ADD2_Info.Address.type, 0xffu);  // the start value
         }},
        {"';' and '//' are cut", "[SCL_Info]\r\nDevAddr: 0x48; // the address\r\nSymbol: P1;.6\r\n", 1,
         [](const auto& d) {
             // A ';' drops out alone and the text behind it stays, which is why "P1;.6" gives
             // "P1.6" and not "P1".
             EXPECT_EQ(d[0].DevAddr, 0x48u);
             EXPECT_EQ(d[0].SCL_Info.Symbol, "P1.6");
         }},
        {"device keys outside the SCL section are ignored",
         "[SCL_Info]\r\nDevName: A\r\n[SDA_Info]\r\nDevName: B\r\nDevAddr: 0x10\r\n", 1,
         [](const auto& d) {
             // DevName and DevAddr count in the SCL section alone. The values under [SDA_Info]
             // change nothing, so the name stays "A" and the address keeps its start value 0.
             EXPECT_EQ(d[0].DevName, "A");
             EXPECT_EQ(d[0].DevAddr, 0u);
         }},
        {"an unknown section keeps the current one", "[SCL_Info]\r\n[SDA_Info]\r\n[Other]\r\nMASK: 0x2\r\n", 1,
         [](const auto& d) {
             // [Other] does not end the SDA section, so the mask that follows it still goes to SDA
             // and leaves SCL at 0.
             EXPECT_EQ(d[0].SDA_Info.MASK, 2);
             EXPECT_EQ(d[0].SCL_Info.MASK, 0);
         }},
        {"numbers: wide values, signs, bad values",
         "[SCL_Info]\r\nvalue: 0x1ff\r\nAddress.val: 0xfedcba9876543210\r\nSFR: -1\r\nlength: x7\r\n"
         "Address.Mask:\r\nDevAddr:\t0X9E\r\n[ADD1_Info]\r\nAddress.type: 7\r\n",
         1,
         [](const auto& d) {
             // Wide input is cut to what the field keeps: 0x1ff ends as 0xff in the 8-bit value,
             // and a 64-bit Address.val is left with its low 32 bits.
             EXPECT_EQ(d[0].SCL_Info.value, 0xff);
             EXPECT_EQ(d[0].SCL_Info.Address.val, 0x76543210ull);
             // A minus sign is accepted and wraps, so -1 becomes the largest 32-bit number. Text
             // that is no number ("x7") and an empty value both give 0 in the lines below, without
             // failing the read.
             EXPECT_EQ(d[0].SCL_Info.SFR, 0xffffffffu);
             EXPECT_EQ(d[0].SCL_Info.length, 0u);
             EXPECT_EQ(d[0].SCL_Info.Address.Mask, 0u);
             // A tab after the colon and an upper-case 0X prefix are accepted too; the type below
             // shows that a number without a prefix also reads.
             EXPECT_EQ(d[0].DevAddr, 0x9eu);
             EXPECT_EQ(d[0].ADD1_Info.Address.type, 7u);
         }},
        {"a value keeps its later colons, loses its blanks", "[SCL_Info]\r\nSymbol: a b:c\r\nfoo\r\n", 1,
         [](const auto& d) { EXPECT_EQ(d[0].SCL_Info.Symbol, "ab:c"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DeviceInfo> devices = ReadText(c.text);
        // The check functions index into devices, so a wrong count has to stop the test before
        // they run.
        ASSERT_EQ(devices.size(), c.devices);
        if (c.check)
            c.check(devices);
    }
}

TEST_F(SetupFileTest, SaveWithNoDeviceWritesNothing)
{
    const fs::path file = dir / "empty.I2C";
    // An empty list is answered with a message and 0 before anything is created, so a save with
    // nothing to store leaves no empty file behind.
    EXPECT_EQ(WriteSetupFileDevices(file.string(), {}), 0);
    EXPECT_EQ(kit::test::messageTexts(), std::vector<std::string>{"No data available"});
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(SetupFileTest, SaveFailingPartWayKeepsTheOldFile)
{
    const fs::path file = dir / "old.I2C";
    const std::string old = SetupFileBlock(Lm75());
    WriteAll(file, old);

    // A file size limit below the new content makes a write fail part-way.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ at its default action the process would be killed when it passes the limit.
    // Ignored, the write fails with an error the writer can handle.
    rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Lowers the soft limit alone; the hard limit stays, so the process may raise the soft one
    // again. Three blocks need more than 2000 bytes, so the write breaks off after part of the
    // content is out.
    small.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    WriteSetupFileDevices(file.string(), {Pcf8574(), Pcf8574(), Pcf8574()});
    // The limit holds for the whole process and has to be lifted before anything else writes a
    // file.
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(ReadAll(file), old);
    EXPECT_TRUE(Others(file).empty()) << "the temporary file is removed";
    EXPECT_EQ(kit::test::messageTexts(),
              std::vector<std::string>{file.string() + " is too large for the file size allowed."});
}

// The messages that the save recorded, one a line.
std::string SaveAndTellMessages(const fs::path& file, const std::vector<DeviceInfo>& devices)
{
    kit::test::clearMessageTexts();
    WriteSetupFileDevices(file.string(), devices);
    std::string messages;
    for (const std::string& text : kit::test::messageTexts())
        messages += text + "\n";
    return messages;
}

// A folder that allows no new file beside the set-up file: the file itself
// is written in place when it may be written, and a failure part-way puts
// its old contents back and shows the file-error message.
TEST_F(SetupFileTest, SaveInAFolderThatAllowsNoNewFileWritesInPlace)
{
    fs::permissions(dir, fs::perms::all);   // the plain user reaches it
    const fs::path folder = dir / "locked";
    fs::create_directories(folder);
    const fs::path file = folder / "wiring.I2C";
    const std::string old = SetupFileBlock(Lm75());
    WriteAll(file, old);
    // Leaves read and write for everyone (0666), so the plain user may write the file whoever owns
    // it.
    fs::permissions(file, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
    // Read and search without write (0555): the file can be reached, but no temporary file can be
    // created next to it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    EXPECT_EQ(test::RunAsPlainUser([&] { return SaveAndTellMessages(file, {Pcf8574(), Lm75()}); }), "");
    EXPECT_EQ(ReadAll(file), SetupFileBlock(Pcf8574()) + SetupFileBlock(Lm75()));

    // Puts the old contents back, as the save above has replaced them, so the failing save starts
    // from a known file.
    WriteAll(file, old);
    const std::string failed = test::RunAsPlainUser([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = {};
        getrlimit(RLIMIT_FSIZE, &small);
        // The new content passes 2000 bytes, but the old single block is smaller, so it can still
        // be written back under the same limit.
        small.rlim_cur = 2000;
        setrlimit(RLIMIT_FSIZE, &small);
        return SaveAndTellMessages(file, {Pcf8574(), Pcf8574(), Pcf8574()});
    });
    EXPECT_EQ(failed, file.string() + " is too large for the file size allowed.\n");
    EXPECT_EQ(ReadAll(file), old);
    EXPECT_EQ(fs::directory_iterator(folder)->path(), file) << "nothing was put beside it";
    // The folder needs its write permission again, or remove_all in TearDown could not delete the
    // file in it when run by an ordinary user.
    fs::permissions(folder, fs::perms::owner_all);
}

// A target that is no regular file is written into and stays what it was: a
// rename would put a plain file in place of a FIFO or a device.
TEST_F(SetupFileTest, SaveIntoAFifoWritesThroughItAndKeepsIt)
{
    const fs::path fifo = dir / "pipe.I2C";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and the writer here runs later in
    // this same thread. O_NONBLOCK makes the open return at once.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string block = SetupFileBlock(Lm75());
    // Nobody reads while the save is writing, so the block has to fit the pipe as a whole; a
    // larger one could leave the writer waiting for ever.
    ASSERT_LT(block.size(), 4096u) << "fits the pipe's buffer";
    WriteSetupFileDevices(fifo.string(), {Lm75()});
    std::string got(8192, '\0');
    const ssize_t n = ::read(reader, got.data(), got.size());
    ::close(reader);
    // read gives -1 on an error; that becomes an empty text, and the comparison below fails
    // plainly instead of resizing to a huge length.
    got.resize(n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_EQ(got, block);
    EXPECT_TRUE(kit::test::messageTexts().empty());
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Others(fifo), std::vector<std::string>{});

    // Without a reader nothing can be written: the file-error message, no wait.
    WriteSetupFileDevices(fifo.string(), {Lm75()});
    // The first save was checked to record nothing and the list was not cleared since, so the one
    // message belongs to the save without a reader.
    EXPECT_EQ(kit::test::messageTexts().size(), 1u);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(SetupFileTest, SaveThatCannotReplaceReportsAndKeepsWhatIsThere)
{
    struct Case {
        const char* name;
        fs::path target;
    };
    // The directory holds an entry so that a writer that removed or replaced it would be noticed
    // when "inside" is checked at the end.
    fs::create_directories(dir / "folder.I2C" / "inside");
    WriteAll(dir / "plain", "a file");
    const std::vector<Case> cases = {
        {"target is a directory", dir / "folder.I2C"},
        {"parent is a file", dir / "plain" / "x.I2C"},
        {"parent is missing", dir / "missing" / "x.I2C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::test::clearMessageTexts();
        WriteSetupFileDevices(c.target.string(), {Lm75()});
        ASSERT_EQ(kit::test::messageTexts().size(), 1u);
        // The message must name the target as the caller gave it, not a temporary file.
        EXPECT_NE(kit::test::messageTexts()[0].find(c.target.string()), std::string::npos);
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder.I2C" / "inside"));
    EXPECT_EQ(ReadAll(dir / "plain"), "a file");
    // With an empty path to keep, the whole folder is listed. The result shows that no temporary
    // file stayed behind and that the missing parent was not created.
    std::vector<std::string> left = Others({});
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"folder.I2C", "plain"}));
}

TEST_F(SetupFileTest, SaveReplacesAnExistingFileKeepingItsMode)
{
    const fs::path file = dir / "mode.I2C";
    WriteAll(file, "old");
    // Mode 0640. A new file that is renamed over the old one brings its own mode with it, so the
    // save has to carry the old mode over.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteSetupFileDevices(file.string(), {Lm75()});
    EXPECT_EQ(ReadAll(file), SetupFileBlock(Lm75()));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SetupFileTest, ReadFailuresReportAndAddNothing)
{
    // Two kinds of failure: a path that does not exist, and a folder, which exists but holds no
    // text to read. Both must give one message naming the path and no device.
    for (const fs::path& path : {dir / "absent.I2C", dir}) {
        SCOPED_TRACE(path.string());
        kit::test::clearMessageTexts();
        int result = -1;
        EXPECT_TRUE(Load(path, &result).empty());
        EXPECT_EQ(result, 0);
        ASSERT_EQ(kit::test::messageTexts().size(), 1u);
        EXPECT_NE(kit::test::messageTexts()[0].find(path.string()), std::string::npos);
    }
}

// Reading stops at the size limits with the file-error message for a file
// too large: a device that never ends adds nothing, a line beyond the line
// limit keeps the devices handed on before it and drops the one being read.
TEST_F(SetupFileTest, ReadingStopsAtTheLimitsWithTheTooLargeMessage)
{
    const fs::path zero = dir / "zero.I2C";
    // /dev/zero never ends and never holds a line end, so without a limit the reader would go on
    // collecting a single line for ever.
    fs::create_symlink("/dev/zero", zero);
    int result = -1;
    EXPECT_TRUE(Load(zero, &result).empty());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(kit::test::messageTexts(),
              std::vector<std::string>{zero.string() + " is too large for the file size allowed."});

    kit::test::clearMessageTexts();
    const fs::path longLine = dir / "long.I2C";
    // The Symbol line has kMaxTextLineBytes characters after its key, so it goes past the limit.
    WriteAll(longLine, SetupFileBlock(Lm75()) + SetupFileBlock(Pcf8574()) + "Symbol: " +
                           std::string(kMaxTextLineBytes, 's') + "\r\n" + SetupFileBlock(Lm75()));
    const std::vector<DeviceInfo> devices = Load(longLine, &result);
    EXPECT_EQ(result, 0);
    // Lm75 was handed on when the second [SCL_Info] arrived. Pcf8574 was still being read when the
    // long line stopped the reading, so it is dropped although its block was complete.
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(Describe(devices[0]), Describe(AfterRoundTrip(Lm75())));
    EXPECT_EQ(kit::test::messageTexts(),
              std::vector<std::string>{longLine.string() + " is too large for the file size allowed."});
}

// A file with more devices than the list has room for is read up to the
// block of the first device without room: the devices before it are added,
// one file-error box names the file, the bound and that block's line, the
// rest is not read (a refused text further on goes unreported) and the file
// stays as it was.
TEST_F(SetupFileTest, ReadingStopsAtTheDeviceBound)
{
    const fs::path file = dir / "many.I2C";
    // Four devices, the last with a name one character too long. That name shows how far the
    // reading went: it is reported when the file is read whole and goes unmentioned when the
    // reading stops earlier.
    const std::string text = SetupFileBlock(Lm75()) + SetupFileBlock(Pcf8574()) + SetupFileBlock(Lm75()) +
                             "[SCL_Info]\r\nDevName: " + std::string(kMaxSetupText + 1, 'x') + "\r\n";
    WriteAll(file, text);
    const size_t thirdBlock = 2 * 59 + 2;   // its "[SCL_Info]"
    struct Case {
        const char* name;
        size_t listed;
        size_t added;
        size_t stopLine;   // 0: read whole
    };
    const std::vector<Case> cases = {
        {"room for every device", kMaxDevices - 4, 4, 0},
        {"room for two", kMaxDevices - 2, 2, thirdBlock},
        {"a full list", kMaxDevices, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::test::clearMessageTexts();
        // Clearing the message texts is not relied on to reset this counter, so the checks below
        // compare with its value before the read.
        const size_t fileErrorsBefore = kit::fileErrorBoxCount();
        SetupRead read = SetupRead::Failed;
        const std::vector<DeviceInfo> devices = Load(file, nullptr, c.listed, &read);
        ASSERT_EQ(devices.size(), c.added);
        // The loop checks the first two devices; the rows that add devices start with Lm75 and
        // then Pcf8574.
        for (size_t i = 0; i < devices.size() && i < 2; ++i)
            EXPECT_EQ(Describe(devices[i]), Describe(AfterRoundTrip(i == 0 ? Lm75() : Pcf8574())));
        EXPECT_EQ(ReadAll(file), text);
        ASSERT_EQ(kit::test::messageTexts().size(), 1u);
        const std::string& message = kit::test::messageTexts()[0];
        if (c.stopLine == 0) {
            EXPECT_EQ(read, SetupRead::Whole);
            EXPECT_NE(message.find("Line 179 of"), std::string::npos) << message;
            EXPECT_EQ(kit::fileErrorBoxCount(), fileErrorsBefore);
            continue;
        }
        EXPECT_EQ(read, SetupRead::Cut);
        EXPECT_EQ(message, "The device list holds at most 2048 devices: " + std::to_string(c.added) + " devices of " +
                               file.string() + " were added, and the reading stopped at line " +
                               std::to_string(c.stopLine) + ", where the next one begins. The file is unchanged.");
        EXPECT_EQ(kit::fileErrorBoxCount(), fileErrorsBefore + 1) << "a run without a person fails";
    }
}

// CRs before the LF all belong to the line end, so a CR LF file that went
// through a text-mode copy once more (CR CR LF) loads as written.
TEST_F(SetupFileTest, CrCrLfLineEndsLoadTheDevices)
{
    std::string text = SetupFileBlock(Pcf8574()) + SetupFileBlock(Lm75());
    // Turns each CR LF into CR CR LF. After the insertion at position 10 the LF is at 12, and the
    // step of 3 goes on from 13; a smaller step would find the same line end again and never
    // finish.
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 3)
        text.insert(at, "\r");
    WriteAll(dir / "crcrlf.I2C", text);
    const std::vector<DeviceInfo> devices = Load(dir / "crcrlf.I2C");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(Describe(devices[0]), Describe(AfterRoundTrip(Pcf8574())));
    EXPECT_EQ(Describe(devices[1]), Describe(AfterRoundTrip(Lm75())));
    EXPECT_TRUE(kit::test::messageTexts().empty());
}

TEST_F(SetupFileTest, BadInputDoesNoHarm)
{
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(200000, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    WriteAll(dir / "random.I2C", bytes);
    int result = -1;
    Load(dir / "random.I2C", &result);
    // Random bytes are no read error: lines without meaning are passed over, and the file counts
    // as read whole.
    EXPECT_EQ(result, 1);

    const std::string longText(100000, 'x');
    // 100000 characters exceed the text limit but not the line limit, so the reading goes on to
    // the end of the file.
    WriteAll(dir / "long.I2C", "[SCL_Info]\r\nDevName: " + longText + "\r\nSymbol: " + longText + "[" + "\r\n" +
                                   std::string(100000, '[') + "\r\n" + longText + "\r\n");
    kit::test::clearMessageTexts();
    const std::vector<DeviceInfo> devices = Load(dir / "long.I2C", &result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].DevName, "") << "a name beyond the symbol limit is refused";
    EXPECT_EQ(devices[0].SCL_Info.Symbol, "");
    EXPECT_EQ(kit::test::messageTexts(),
              std::vector<std::string>{"Line 2 of " + (dir / "long.I2C").string() +
                                       " holds a text longer than 259 characters; it was not read."});
}

// Every text field takes at most the host's symbol length; a longer value (a
// name of megabytes included) is refused at reading, its line is named, the
// field keeps what it held and the rest of the file is read as usual.
TEST_F(SetupFileTest, TextsBeyondTheSymbolLimitAreRefusedByLine)
{
    const std::string longest(kMaxSetupText, 'n');
    const std::string tooLong(kMaxSetupText + 1, 'n');
    // Each row names a text field of the device or of a pin through a member pointer; the other
    // pointer is null and tells the test which kind it is. Address.Name lies inside a nested
    // member that such a pointer cannot reach, so the large file at the end covers it.
    struct Case {
        const char* key;
        std::string DeviceInfo::*device;
        std::string PinInfo::*pin;
    } cases[] = {
        {"DevName", &DeviceInfo::DevName, nullptr},
        {"DevType", &DeviceInfo::DevType, nullptr},
        {"SymbolName", nullptr, &PinInfo::SymbolName},
        {"Symbol", nullptr, &PinInfo::Symbol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        kit::test::clearMessageTexts();
        // The colon belongs to the search text: without it "Symbol" would also match the
        // SymbolName line that comes first.
        const std::string key = std::string(c.key) + ": ";
        // Line 4 (in the SCL section) is cut too long, then the same key of
        // the second device takes the longest value allowed.
        std::string first = SetupFileBlock(Pcf8574());
        // The first match lies in the SCL section, which opens the block, so the expected values
        // below change SCL_Info.
        const size_t at = first.find(key);
        first.replace(at, first.find("\r\n", at) - at, key + tooLong);
        std::string second = SetupFileBlock(Lm75());
        const size_t at2 = second.find(key);
        second.replace(at2, second.find("\r\n", at2) - at2, key + longest);
        const fs::path file = dir / "names.I2C";
        WriteAll(file, first + second);
        const size_t line = static_cast<size_t>(std::count(first.begin(), first.begin() + at, '\n')) + 1;

        const std::vector<DeviceInfo> devices = Load(file);
        ASSERT_EQ(devices.size(), 2u);
        DeviceInfo wantFirst = AfterRoundTrip(Pcf8574());
        DeviceInfo wantSecond = AfterRoundTrip(Lm75());
        if (c.device) {
            // The refused value leaves the field at what it held, which for the first device is
            // the empty start value.
            wantFirst.*c.device = "";
            wantSecond.*c.device = longest;
        } else {
            wantFirst.SCL_Info.*c.pin = "";
            wantSecond.SCL_Info.*c.pin = longest;
        }
        EXPECT_EQ(Describe(devices[0]), Describe(wantFirst));
        EXPECT_EQ(Describe(devices[1]), Describe(wantSecond));
        EXPECT_EQ(kit::test::messageTexts(),
                  std::vector<std::string>{"Line " + std::to_string(line) + " of " + file.string() +
                                           " holds a text longer than 259 characters; it was not read."});
    }

    kit::test::clearMessageTexts();
    // 4 MiB of text in one value, used three times: each is refused by its length, while the lines
    // and the file still stay within the reading limits.
    const std::string huge(4u << 20, 'h');
    WriteAll(dir / "huge.I2C", "[SCL_Info]\r\nDevName: " + huge + "\r\nDevType: T\r\n[SDA_Info]\r\n"
                               "Address.Name: " + huge + "\r\nSymbol: " + huge + "\r\nSymbol: S\r\n");
    const std::vector<DeviceInfo> devices = Load(dir / "huge.I2C");
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].DevName, "");
    EXPECT_EQ(devices[0].DevType, "T");
    EXPECT_EQ(devices[0].SDA_Info.Address.Name, "");
    EXPECT_EQ(devices[0].SDA_Info.Symbol, "S");
    // Several refusals in one read are gathered into a single message that lists their lines.
    EXPECT_EQ(kit::test::messageTexts(),
              std::vector<std::string>{"Lines 2, 5 and 6 of " + (dir / "huge.I2C").string() +
                                       " hold texts longer than 259 characters; they were not read."});
}

TEST_F(SetupFileTest, SaveThroughALinkReplacesTheFileItNamesAndKeepsTheLink)
{
    fs::create_directories(dir / "real");
    const fs::path target = dir / "real" / "wiring.I2C";
    const fs::path link = dir / "link.I2C";
    WriteAll(target, "old");
    fs::create_symlink(target, link);
    WriteSetupFileDevices(link.string(), {Lm75()});
    EXPECT_TRUE(kit::test::messageTexts().empty());
    // A rename onto the link's own path would replace the link with a plain file and leave the
    // target old, so the save has to work on the file the link names.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(target), SetupFileBlock(Lm75()));
    // The link and its target are in different folders; this shows that nothing was left beside
    // the link.
    EXPECT_EQ(Others(link), std::vector<std::string>{"real"});
}

TEST_F(SetupFileTest, SaveOntoAFileThatMayNotBeWrittenReportsAndKeepsIt)
{
    // Permission bits do not stop root from writing, so the refusal this test expects would not
    // occur.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    const fs::path file = dir / "locked.I2C";
    WriteAll(file, "old");
    // The folder still allows new files, so a rename could replace this read-only file. The save
    // has to respect the file's own mode and refuse.
    fs::permissions(file, fs::perms::owner_read);
    WriteSetupFileDevices(file.string(), {Lm75()});
    EXPECT_EQ(ReadAll(file), "old");
    EXPECT_EQ(kit::test::messageTexts(), std::vector<std::string>{"Access to " + file.string() + " was denied."});

    // In a folder that may not be written nothing can be put beside the file.
    const fs::path folder = dir / "locked";
    fs::create_directories(folder);
    WriteAll(folder / "wiring.I2C", "old");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    kit::test::clearMessageTexts();
    WriteSetupFileDevices((folder / "wiring.I2C").string(), {Lm75()});
    EXPECT_EQ(ReadAll(folder / "wiring.I2C"), "old");
    EXPECT_EQ(kit::test::messageTexts().size(), 1u);
    fs::permissions(folder, fs::perms::owner_all);
}
