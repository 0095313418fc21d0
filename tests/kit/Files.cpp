// File names between the file system's bytes and the program's UTF-8 texts,
// and reading and saving through such names.
#include "kit/Files.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/Files.h"
#include "support/PlainUser.h"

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

// Saves that a crash or a second save cannot spoil, in a folder of their
// own with a state folder of their own for the journals of writes in place.
class Saves : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        dir = scratch.path().toStdString();
        std::filesystem::permissions(dir, std::filesystem::perms::all);   // the plain user reaches it
        state = dir / "state";
        std::filesystem::create_directories(state);
        std::filesystem::permissions(state, std::filesystem::perms::all);
        const char* before = std::getenv("XDG_STATE_HOME");
        previousState = before ? before : "";
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    }
    void TearDown() override
    {
        if (previousState.empty())
            ::unsetenv("XDG_STATE_HOME");
        else
            ::setenv("XDG_STATE_HOME", previousState.c_str(), 1);
    }
    // The next start of the program, by the user whose save it was.
    static std::string RestoreAsPlainUser()
    {
        return test::RunAsPlainUser([] {
            std::string names;
            for (const std::string& name : kit::restoreInterruptedSaves())
                names += name + "\n";
            return names;
        });
    }
    size_t Journals() const
    {
        const std::filesystem::path folder = state / "wendra";
        if (!std::filesystem::exists(folder))
            return 0;
        return size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
    }

    QTemporaryDir scratch;
    std::filesystem::path dir, state;
    std::string previousState;
};

// What a save that died left beside the file is taken over by the next save
// of that file; while another save of it holds that file, a save is refused
// and the file stays as it was.
TEST_F(Saves, TheFileBesideOfADeadSaveGoesAtTheNextSave)
{
    const std::filesystem::path file = dir / "wiring.I2C";
    test::WriteAll(file, "old");
    const std::filesystem::path beside = dir / "wiring.I2C.wendra-save";
    test::WriteAll(beside, "a save that died half-way");
    ASSERT_EQ(kit::saveFile(file.string(), "new"), 0);
    EXPECT_EQ(test::ReadAll(file), "new");
    EXPECT_FALSE(std::filesystem::exists(beside));

    test::WriteAll(beside, "");
    const int running = ::open(beside.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);
    EXPECT_EQ(kit::saveFile(file.string(), "newer"), EBUSY);
    ::close(running);
    EXPECT_EQ(test::ReadAll(file), "new");
}

// A file written in place (its folder allows no new file) and killed right
// after its truncation: the next start puts the old contents back from the
// journal. A journal left by a save that finished puts nothing back.
TEST_F(Saves, AWriteInPlaceKilledAfterTheTruncationIsPutBackAtTheNextStart)
{
    const std::filesystem::path folder = dir / "locked";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "wiring.I2C";
    test::WriteAll(file, "the old wiring");
    std::filesystem::permissions(file, std::filesystem::perms::all);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::others_read | std::filesystem::perms::others_exec);

    const std::string killed = test::RunAsPlainUser([&] {
        kit::setAfterTruncateHookForTests([] { ::raise(SIGKILL); });
        kit::saveFile(file.string(), "the new wiring");
        return std::string("not killed");
    });
    EXPECT_EQ(killed, "child failed: status " + std::to_string(SIGKILL));
    EXPECT_EQ(test::ReadAll(file), "") << "cut short after the truncation";
    ASSERT_EQ(Journals(), 1u);
    const std::filesystem::path journal = std::filesystem::directory_iterator(state / "wendra")->path();
    const std::string kept = test::ReadAll(journal);

    EXPECT_EQ(RestoreAsPlainUser(), file.string() + "\n");
    EXPECT_EQ(test::ReadAll(file), "the old wiring");
    EXPECT_EQ(Journals(), 0u);
    EXPECT_EQ(RestoreAsPlainUser(), "");

    EXPECT_EQ(test::RunAsPlainUser([&] { return std::to_string(kit::saveFile(file.string(), "the new wiring")); }),
              "0");
    EXPECT_EQ(test::ReadAll(file), "the new wiring");
    EXPECT_EQ(Journals(), 0u);
    test::WriteAll(journal, kept);   // as if the finished save had died before removing it
    EXPECT_EQ(RestoreAsPlainUser(), "");
    EXPECT_EQ(test::ReadAll(file), "the new wiring");
    EXPECT_EQ(Journals(), 0u);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

}  // namespace
