// File names between the file system's bytes and the program's UTF-8 texts,
// and reading and saving through such names.
#include "kit/Files.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace std::string_literals;

// Runs the test body under the UTF-8 locale, the usual one.
class FileNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    }
    void TearDown() override { std::setlocale(LC_CTYPE, previous.c_str()); }
    std::string previous;
};

TEST_F(FileNames, EveryNameComesBackAsItWas)
{
    struct Case {
        std::string native;
        std::string text;
    } cases[] = {
        {"/tmp/plain.I2C", "/tmp/plain.I2C"},
        {"caf\xC3\xA9/I\xC2\xB2" "C", "caf\xC3\xA9/I\xC2\xB2" "C"},               // UTF-8 as it stands
        {"caf\xE9", "caf\xED\xB3\xA9"},                                          // Latin-1 é kept as U+DCE9
        {"\xE9\xE9/x", "\xED\xB3\xA9\xED\xB3\xA9/x"},
        {"end\xC3", "end\xED\xB3\x83"},                                          // cut sequence
        {"\xED\xB3\xA9", "\xED\xB3\xAD\xED\xB2\xB3\xED\xB2\xA9"},                // what looks like a kept byte
        {"\xF0\x9F\x98\x80 four", "\xF0\x9F\x98\x80 four"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kit::fromNativeFileName(c.native), c.text);
        EXPECT_EQ(kit::toNativeFileName(c.text), c.native);
        const QString q = kit::fileNameToQString(c.text);
        EXPECT_EQ(kit::fileNameFromQString(q), c.text);
    }
    EXPECT_EQ(kit::fileNameToQString("caf\xED\xB3\xA9").at(3).unicode(), 0xDCE9);
    EXPECT_EQ(kit::fileNameToQString("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
}

// A folder named in Latin-1 under a UTF-8 locale is found, read and written.
TEST_F(FileNames, FilesInAFolderNamedInLatin1AreReadAndSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string nativeFolder = dir.path().toStdString() + "/caf\xE9";
    std::filesystem::create_directory(nativeFolder);
    { std::ofstream(nativeFolder + "/old.txt") << "old"; }
    const std::string folder = kit::fromNativeFileName(nativeFolder);

    std::string read;
    EXPECT_EQ(kit::readFile(folder + "/old.txt", 100, true, [&](const char* data, size_t size) {
        read.append(data, size);
        return true;
    }), 0);
    EXPECT_EQ(read, "old");
    EXPECT_EQ(kit::saveFile(folder + "/new.txt", "new"), 0);
    std::ifstream saved(nativeFolder + "/new.txt");
    std::string text;
    std::getline(saved, text);
    EXPECT_EQ(text, "new");
}

}  // namespace
