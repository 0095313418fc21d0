// The chip database: the 17-bucket map and its order, CopyProperties, the
// reader's line rules and failures, the path rule and the shipped database.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/TextFile.h"
#include "bus/ChipDatabase.h"
#include "kit/TestSupport.h"
#include "support/Files.h"
#include "support/MessageBoxRecorder.h"

namespace fs = std::filesystem;

namespace {

using test::MessageBoxRecorder;

using Pairs = std::map<std::string, std::string>;
using Chips = std::map<std::string, Pairs>;

// Turns the bucket map into nested std::map values, so that a test can compare whole databases
// without depending on bucket order. On the way it checks that the Key stored inside a property
// equals the key it is filed under. The entry for the name is made before the inner loop, so a
// chip without pairs still shows up, with an empty map.
Chips Contents(const ChipDatabase& chips)
{
    Chips contents;
    for (const auto& [name, properties] : chips) {
        Pairs& pairs = contents[name];
        for (const auto& [key, property] : properties) {
            EXPECT_EQ(property.Key, key);
            pairs[key] = property.Value;
        }
    }
    return contents;
}

// Lists the keys in the map's own order, unsorted. The order tests need this, because Contents
// would hide the order.
std::vector<std::string> Keys(const ChipProperties& properties)
{
    std::vector<std::string> keys;
    for (const auto& entry : properties)
        keys.push_back(entry.first);
    return keys;
}

std::vector<std::string> Names(const ChipDatabase& chips)
{
    std::vector<std::string> names;
    for (const auto& entry : chips)
        names.push_back(entry.first);
    return names;
}

// Writes the key twice, as the map key and inside the ChipProperty, which is the pairing Contents
// checks. An existing key is overwritten, not added a second time.
void Set(ChipProperties& properties, const std::string& key, const std::string& value)
{
    properties[key] = ChipProperty{key, value};
}

// Gives each test its own folder, a database and scratch properties to read into, and a recorder
// for message boxes. TearDown removes the folder with the files, links and FIFOs a test made in
// it.
class ChipDatabaseFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = test::FreshTestFolder("wendra-cdb-");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path path = m_dir / name;
        test::WriteAll(path, text);
        return path.string();
    }

    // Reads path into chips, which first holds a stale chip.
    int Read(const std::string& path)
    {
        m_chips.Clear();
        // The stale chip makes each read prove as well that the reader empties the database first:
        // after a success Contents would show "Stale", and after a failure Empty() would be false.
        Set(m_chips["Stale"], "Key", "old");
        return ReadChipDatabase(path, m_chips, m_scratch);
    }

    fs::path m_dir;
    ChipDatabase m_chips;
    ChipProperties m_scratch;
    MessageBoxRecorder m_messages;
};

}  // namespace

TEST(ChipBucketMap, HashIsTimes33PlusSignedByteInUnsigned32Bits)
{
    EXPECT_EQ(ChipProperties::Hash(""), 0u);
    // Starting from 0, each step is hash * 33 + byte: "A" gives 0 * 33 + 65 = 65, and 65 % 17 = 14
    // is its bucket.
    EXPECT_EQ(ChipProperties::Hash("A"), 65u);
    EXPECT_EQ(ChipProperties::Hash("Address"), 2082414182u);
    EXPECT_EQ(ChipProperties::BucketOf("Address"), 15u);
    EXPECT_EQ(ChipProperties::BucketOf("AddressSetup"), 10u);
    EXPECT_EQ(ChipDatabase::BucketOf("DS1621"), 2u);
    // Bytes above 0x7F count negative: -1 * 33 - 1 wraps to 2^32 - 34.
    EXPECT_EQ(ChipProperties::Hash("\xff\xff"), 4294967262u);
    // 4294967262 % 17 is 1. With bytes counted as 0 to 255 the hash would be 255 * 33 + 255 =
    // 8670, which falls in bucket 0, so the bucket also depends on the sign.
    EXPECT_EQ(ChipProperties::BucketOf("\xff\xff"), 1u);
}

TEST(ChipBucketMap, EnumeratesBucketsInTurnNewestFirstWithinABucket)
{
    // "A" and "R" share bucket 14, "Address" is in 15, "DS1621" in 2.
    ChipProperties properties;
    Set(properties, "A", "1");
    Set(properties, "Address", "2");
    Set(properties, "R", "3");
    Set(properties, "DS1621", "4");
    // Buckets come in the order 2, 14, 15, so DS1621 is first although it was set last. R is newer
    // than A in bucket 14 and therefore stands before it.
    EXPECT_EQ(Keys(properties), (std::vector<std::string>{"DS1621", "R", "A", "Address"}));

    // A key already there keeps its place and takes the new pair.
    Set(properties, "A", "5");
    EXPECT_EQ(Keys(properties), (std::vector<std::string>{"DS1621", "R", "A", "Address"}));
    EXPECT_EQ(properties.Find("A")->Value, "5");
    EXPECT_EQ(properties.Size(), 4u);
    // Keys are compared with case. "a" is 97 and falls in bucket 12, so it does not even meet "A".
    EXPECT_EQ(properties.Find("a"), nullptr);
}

TEST(ChipBucketMap, CopyPropertiesReversesABucketAndKeepsTheTargetsOwnPairs)
{
    ChipProperties source;
    Set(source, "A", "1");
    Set(source, "R", "2");
    Set(source, "Address", "0x90");
    ASSERT_EQ(Keys(source), (std::vector<std::string>{"R", "A", "Address"}));

    ChipProperties target;
    Set(target, "Address", "0x40");
    Set(target, "Own", "kept");
    // The source is enumerated as R, A, and each new key goes to the front of its bucket, so A
    // ends up before R. Address is already in the target and only takes the new value.
    target.CopyProperties(source);

    std::vector<std::string> bucket14;
    for (const std::string& key : Keys(target))
        if (ChipProperties::BucketOf(key) == 14)
            bucket14.push_back(key);
    EXPECT_EQ(bucket14, (std::vector<std::string>{"A", "R"}));
    EXPECT_EQ(target.Find("Address")->Value, "0x90");
    EXPECT_EQ(target.Find("Own")->Value, "kept");
    // Address and Own were in the target, A and R came from the source. A second Address entry
    // would make five.
    EXPECT_EQ(target.Size(), 4u);
    EXPECT_EQ(source.Size(), 3u);
}

TEST_F(ChipDatabaseFile, LineRules)
{
    // The text is a std::string because the last case holds a NUL byte. That case gives the
    // length, 11, so the bytes behind the NUL are kept.
    struct Case {
        const char* what;
        std::string text;
        Chips expected;
    };
    // Together the cases show when a section is stored. At the next section line it is stored only
    // if it has pairs, so the empty B in A B A disappears, and so does the nameless start before a
    // leading "[A]". At the end of the file the current section is stored even without pairs,
    // which is why an empty file gives one chip with the empty name. Within a line the first ';'
    // goes before the comment is looked for: "X:1/;/c" becomes "X:1//c" and is cut to "X:1".
    const std::vector<Case> cases = {
        {"empty file: one chip, the empty name", "", {{"", {}}}},
        {"only blanks and empty lines", "  \n\n   \n", {{"", {}}}},
        {"sections A B A", "[A]\nAddress:0x90\n[B]\n[A]\nAddress:0x92\n", {{"A", {{"Address", "0x92"}}}}},
        {"a repeated section adds keys", "[A]\nX:1\n[B]\nY:2\n[A]\nZ:3\n",
         {{"A", {{"X", "1"}, {"Z", "3"}}}, {"B", {{"Y", "2"}}}}},
        {"the last section is stored without pairs", "[A]\nX:1\n[B]\n", {{"A", {{"X", "1"}}}, {"B", {}}}},
        {"pairs before the first section", "X:1\n[A]\nY:2\n", {{"", {{"X", "1"}}}, {"A", {{"Y", "2"}}}}},
        {"within a section the last line of a key wins", "[A]\nX:1\nX:2\n", {{"A", {{"X", "2"}}}}},
        {"comment behind a value", "[A]\nAddress:0x90 // 1001 A2 A1 A0\n", {{"A", {{"Address", "0x90"}}}}},
        {"comment line", "[A]\n// Address: 0x90\n", {{"A", {}}}},
        {"comment line after blanks", "[A]\n   // Address: 0x90\n", {{"A", {}}}},
        {"the only ':' inside the comment", "[A]\nAddress // a:b\n", {{"A", {}}}},
        {"';' before the ':'", "[A]\nAdd;ress:0x90\n", {{"A", {{"Address", "0x90"}}}}},
        {"of two ';' only the first goes", "[A]\nX:1;;\n", {{"A", {{"X", "1;"}}}}},
        {"';' goes before the comment cut", "[A]\nX:1/;/c\n", {{"A", {{"X", "1"}}}}},
        {"blanks vanish everywhere", "[ PCF 8574 ]\n Max Speed : 100 kHz\n", {{"PCF8574", {{"MaxSpeed", "100kHz"}}}}},
        {"a tab stays", "[A]\nX:\t1\n", {{"A", {{"X", "\t1"}}}}},
        {"the value keeps further ':'", "[A]\nX:a:b:\n", {{"A", {{"X", "a:b:"}}}}},
        {"empty key and empty value", "[A]\n:v\nK:\n", {{"A", {{"", "v"}, {"K", ""}}}}},
        {"a line without ':' or '['", "[A]\nJunk\n", {{"A", {}}}},
        {"text before '[' dropped, after ']' kept", "xx[A]yy\nX:1\n", {{"Ayy", {{"X", "1"}}}}},
        {"missing ']'", "[A\nX:1\n", {{"A", {{"X", "1"}}}}},
        {"only the first ']' goes", "[A]]\nX:1\n", {{"A]", {{"X", "1"}}}}},
        {"empty brackets", "[]\nX:1\n", {{"", {{"X", "1"}}}}},
        {"a '[' makes a section line", "[A]\nX:[B]\nY:1\n", {{"B", {{"Y", "1"}}}}},
        {"names are case-sensitive", "[a]\nX:1\n[A]\nX:2\n", {{"a", {{"X", "1"}}}, {"A", {{"X", "2"}}}}},
        {"no line end at the end", "[A]\nX:1", {{"A", {{"X", "1"}}}}},
        {"CR LF line ends", "[A]\r\nX:1\r\n", {{"A", {{"X", "1"}}}}},
        {"bytes above 0x7F and NUL", std::string("[A\xff]\nK\0y:\x80\n", 11), {{"A\xff", {{std::string("K\0y", 3), "\x80"}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder lasts for the whole test, so without this a message from one case would
        // also fail the cases after it.
        m_messages.Clear();
        EXPECT_EQ(Read(Write("case.cdb", c.text)), 1);
        EXPECT_EQ(Contents(m_chips), c.expected);
        // The reader uses the scratch properties while it works and must hand them back empty,
        // since Read does not clear them between cases.
        EXPECT_TRUE(m_scratch.Empty());
        EXPECT_TRUE(m_messages.Texts().empty());
    }
}

TEST_F(ChipDatabaseFile, ChipsAreEnumeratedByBucketNewestFirst)
{
    ASSERT_EQ(Read(Write("order.cdb", "[A]\nX:1\n[DS1621]\nX:2\n[R]\nX:3\n")), 1);
    EXPECT_EQ(Names(m_chips), (std::vector<std::string>{"DS1621", "R", "A"}));
}

TEST_F(ChipDatabaseFile, AFileThatCannotBeOpenedGivesTheFileErrorMessageAndAnEmptyDatabase)
{
    const std::string missing = (m_dir / "missing.cdb").string();
    EXPECT_EQ(Read(missing), 0);
    // The stale chip must be gone as well, so a caller that ignores the result 0 does not go on
    // with old chips.
    EXPECT_TRUE(m_chips.Empty());
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{missing + " was not found."}));
}

TEST_F(ChipDatabaseFile, AReadErrorGivesTheFileErrorMessageAndZero)
{
    // A folder opens but cannot be read.
    const std::string folder = (m_dir / "folder.cdb").string();
    fs::create_directory(folder);
    EXPECT_EQ(Read(folder), 0);
    EXPECT_TRUE(m_chips.Empty());
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Access to " + folder + " was denied."}));
}

// A database that never ends (a device) or holds a line beyond the line
// limit stops with the file-error message for a file too large; the chips of
// the sections read before stay, the section being read is dropped.
TEST_F(ChipDatabaseFile, AFileOrLineBeyondTheLimitGivesTheTooLargeMessage)
{
    const std::string zero = (m_dir / "zero.cdb").string();
    // The device delivers NUL bytes without an end and without a line feed, so only a limit can
    // stop the read. The link gives it an ordinary path, and that path is the one the message
    // names.
    fs::create_symlink("/dev/zero", zero);
    EXPECT_EQ(Read(zero), 0);
    EXPECT_TRUE(m_chips.Empty());
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{zero + " is too large for the file size allowed."}));

    m_messages.Clear();
    const std::string longLine =
        Write("long.cdb", "[A]\nX:1\n[B]\nY:2\nZ:" + std::string(kMaxTextLineBytes, 'z') + "\n[C]\nX:3\n");
    EXPECT_EQ(Read(longLine), 0);
    // A was stored when the line "[B]" came. B is still open at the long Z line, so its pair Y:2
    // is lost with it, and "[C]" is not reached.
    EXPECT_EQ(Contents(m_chips), (Chips{{"A", {{"X", "1"}}}}));
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{longLine + " is too large for the file size allowed."}));
}

// Line ends of CR CR LF (a CR LF file copied in text mode once more) read as
// one line end; a FIFO without a writer reads as an empty file at once.
TEST_F(ChipDatabaseFile, ExtraCarriageReturnsAndFifosReadCleanly)
{
    EXPECT_EQ(Read(Write("crcrlf.cdb", "[A]\r\r\nX:1\r\r\n[B]\r\r\nY:2\r\r\n")), 1);
    EXPECT_EQ(Contents(m_chips), (Chips{{"A", {{"X", "1"}}}, {"B", {{"Y", "2"}}}}));

    const fs::path fifo = m_dir / "fifo.cdb";
    // Opening a FIFO for reading normally waits for a writer. None comes here, so a blocking open
    // would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Read(fifo.string()), 1);
    EXPECT_EQ(Names(m_chips), std::vector<std::string>{""});
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST(ChipDatabasePath, ReplacesEveryExactWendraHlp)
{
    EXPECT_EQ(ChipDatabasePath("/opt/wendra/Wendra.HLP"), "/opt/wendra/I2CChip.cdb");
    // The rule works on the text of the whole path and not just on its last part, so a folder with
    // that name is replaced too.
    EXPECT_EQ(ChipDatabasePath("/a/Wendra.HLP/Wendra.HLP"), "/a/I2CChip.cdb/I2CChip.cdb");
    // Another module name, or another case, leaves the help path unchanged.
    EXPECT_EQ(ChipDatabasePath("/opt/wendra/Other.HLP"), "/opt/wendra/Other.HLP");
    EXPECT_EQ(ChipDatabasePath("/opt/wendra/wendra.hlp"), "/opt/wendra/wendra.hlp");
}

namespace {

// The chips the shipped file must hold. Together with the size check in ExpectShippedDatabase the
// list is exact: twelve different names found among twelve chips leave room for no other. A chip
// added to the shipped file has to be added here too.
const char* const kFactoryNames[] = {"DS1621", "PCF8574", "PCF8574A", "PCF8575", "PCF8591", "PCF8570C",
                                     "PCA8581(C)", "M24C08", "M24C32", "LM75A", "PCF8583", "TMP_DEVICE"};

// An absent chip or key gives nullopt, while a key with an empty value gives an empty string. The
// checks that a key is missing need that difference.
std::optional<std::string> Value(const ChipDatabase& chips, const std::string& chip, const std::string& key)
{
    const ChipProperties* properties = chips.Find(chip);
    const ChipProperty* property = properties ? properties->Find(key) : nullptr;
    return property ? std::optional<std::string>(property->Value) : std::nullopt;
}

// Reads the leading number, so "400kHz" gives 400. An absent text or one without a number gives
// -1, which matches none of the sizes and speeds expected below.
int Decimal(const std::optional<std::string>& text)
{
    int value = -1;
    return text && std::sscanf(text->c_str(), "%d", &value) == 1 ? value : -1;
}

// Returns void because the ASSERT macros can only leave such a function. A failed ASSERT ends this
// helper and not its caller, so the callers make it their last statement.
void ExpectShippedDatabase(const std::string& path)
{
    SCOPED_TRACE(path);
    MessageBoxRecorder messages;
    ChipDatabase chips;
    ChipProperties scratch;
    ASSERT_EQ(ReadChipDatabase(path, chips, scratch), 1);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(chips.Size(), std::size(kFactoryNames));

    for (const char* name : kFactoryNames) {
        SCOPED_TRACE(name);
        ASSERT_NE(chips.Find(name), nullptr);
        // Starts just above the allowed range, so an address that cannot be parsed also fails the
        // range check.
        unsigned address = 0x100;
        ASSERT_TRUE(Value(chips, name, "Address"));
        EXPECT_EQ(std::sscanf(Value(chips, name, "Address")->c_str(), "%x", &address), 1);
        // Bit 0 of an I2C address byte is the read/write bit, so the stored 8-bit form has it
        // clear, such as 0x90 for the 7-bit address 0x48.
        EXPECT_EQ(address & 0x01u, 0u);
        EXPECT_LT(address, 0x100u);
        ASSERT_TRUE(Value(chips, name, "AddressSetup"));
        EXPECT_TRUE(Value(chips, name, "ChipType"));
        EXPECT_TRUE(Decimal(Value(chips, name, "MaxSpeed")) == 100 || Decimal(Value(chips, name, "MaxSpeed")) == 400);
    }

    struct Memory {
        const char* chip;
        int size;
        int page;  // 0: no page buffer
    };
    for (const Memory& m : {Memory{"PCF8570C", 256, 0}, Memory{"PCA8581(C)", 128, 8}, Memory{"M24C08", 1024, 16},
                            Memory{"M24C32", 4096, 32}, Memory{"PCF8583", 256, 0}}) {
        SCOPED_TRACE(m.chip);
        EXPECT_EQ(Decimal(Value(chips, m.chip, "MemSize")), m.size);
        if (m.page)
            EXPECT_EQ(Decimal(Value(chips, m.chip, "PageSize")), m.page);
        else
            EXPECT_FALSE(Value(chips, m.chip, "PageSize"));
    }
    EXPECT_GT(Decimal(Value(chips, "LM75A", "ConvTime")), 0);
    // The M24C08's A1 and A0 bits select its memory block.
    EXPECT_EQ(Value(chips, "M24C08", "AddressSetup"), "A2");
    EXPECT_EQ(Value(chips, "PCF8583", "AddressSetup"), "A0");

    // This list and the next one together name each of the twelve chips once, so a chip that gains
    // or loses the key is noticed.
    for (const char* chip : {"PCF8574", "PCF8574A", "PCF8575", "M24C08", "M24C32", "LM75A", "PCF8583"})
        EXPECT_TRUE(Value(chips, chip, "AddConnect")) << chip;
    for (const char* chip : {"DS1621", "PCF8591", "PCF8570C", "PCA8581(C)", "TMP_DEVICE"})
        EXPECT_FALSE(Value(chips, chip, "AddConnect")) << chip;
    EXPECT_TRUE(Value(chips, "PCF8583", "AddConnect1"));
}

}  // namespace

TEST(ShippedChipDatabase, ReadsWithoutAMessageAndHoldsEveryChipModel)
{
    const char* source = std::getenv("WENDRA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    ExpectShippedDatabase(std::string(source) + "/examples/I2CChip.cdb");
}

TEST(ShippedChipDatabase, IsInstalledBesideTheModule)
{
    const char* bin = std::getenv("WENDRA_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string module = std::string(bin) + "/Wendra.so";
    if (!fs::exists(module))
        GTEST_SKIP() << "Wendra.so not built";
    // Wendra.so becomes Wendra.HLP, and the path rule turns that into I2CChip.cdb in the same
    // folder, so the database is looked for beside the module.
    ExpectShippedDatabase(ChipDatabasePath(fs::path(module).replace_extension(".HLP").string()));
}
