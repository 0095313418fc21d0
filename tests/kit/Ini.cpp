// Private-profile semantics of the ini functions, and the application profile.
#include "kit/Ini.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/PlainUser.h"

#include <string>

namespace {

// Checks the ini functions against the exact bytes of a file. The helpers read and write raw
// contents without the kit, so a test can prepare a file that the kit then reads, or look at what
// the kit wrote, line ends and untouched lines included. Each test works in a temporary directory
// of its own, so files never carry over. The last test covers the application profile, whose
// storage file is shared state and has to be set before use and reset afterwards.
std::string readAll(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// Replaces the whole file. The assertion needs a function returning void, and a failure leaves
// only this helper: the calling test is marked as failed but runs on.
void writeAll(const std::string& path, const std::string& text) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
}

class IniTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(IniTest, MissingFileSectionOrKeyGivesTheDefault) {
    // Only a name so far: the first read meets no file at all, the later ones a file that lacks
    // the section or the key.
    const std::string p = path("WinPos.ini");
    EXPECT_EQ(kit::getPrivateProfileString("Version", "Version", "NO", 1024, p), "NO");
    writeAll(p, "[Version]\nVersion=0.1\n");
    EXPECT_EQ(kit::getPrivateProfileString("Window Info", "IDC_LISTI2C", "NO", 1024, p), "NO");
    EXPECT_EQ(kit::getPrivateProfileString("Version", "Other", "NO", 1024, p), "NO");
    EXPECT_EQ(kit::getPrivateProfileString("Version", "Version", "NO", 1024, p), "0.1");
    EXPECT_EQ(kit::getPrivateProfileString("Version", "Other", "dflt   ", 1024, p), "dflt")
        << "trailing blanks of the default are dropped";
}

TEST_F(IniTest, SectionsAndKeysMatchWithoutRegardToCase) {
    const std::string p = path("a.ini");
    // The same key stands in both sections, so the section must decide. One part ends its lines
    // with CR LF, the other with LF; blanks around key and value are dropped, those inside the
    // value stay.
    writeAll(p, "[Window Info]\r\n  IDC_ListI2C =  a, b, c, d  \r\n[mask info]\nidc_listi2c=\"0, 1, 0\"\n");
    EXPECT_EQ(kit::getPrivateProfileString("WINDOW INFO", "idc_listi2c", "NO", 1024, p), "a, b, c, d");
    EXPECT_EQ(kit::getPrivateProfileString("Mask Info", "IDC_LISTI2C", "NO", 1024, p), "0, 1, 0")
        << "enclosing quotes are removed";
}

TEST_F(IniTest, ValueIsCutToTheBufferSizeLessOne) {
    const std::string p = path("b.ini");
    writeAll(p, "[S]\nK=abcdefghij\n");
    struct Case {
        std::size_t size;
        const char* want;
    };
    // The size counts a closing zero as a C buffer would: 4 leaves room for three characters, 11
    // is just enough for all ten, and 0 and 1 leave none.
    for (const Case c : {Case{0, ""}, Case{1, ""}, Case{4, "abc"}, Case{11, "abcdefghij"}, Case{1024, "abcdefghij"}})
        EXPECT_EQ(kit::getPrivateProfileString("S", "K", "NO", c.size, p), c.want) << c.size;
}

TEST_F(IniTest, WriteCreatesFileSectionAndKeyAndKeepsTheRest) {
    const std::string p = path("c.ini");
    ASSERT_TRUE(kit::writePrivateProfileString("Version", "Version", "0.1", p));
    EXPECT_EQ(readAll(p), "[Version]\nVersion=0.1\n");
    writeAll(p, "; a comment\n[Window Info]\nIDC_LISTI2C=1, 2, 3, 4\nOther=keep\n\n[Project Info]\nIDC_LISTI2C=a.I2C\n");
    // The key is found despite its other case and its line is replaced where it stands, taking the
    // new spelling of the key, while the section header keeps its own.
    ASSERT_TRUE(kit::writePrivateProfileString("window info", "idc_listi2c", "5, 6, 7, 8", p));
    // A new key goes behind the last entry of its section and before the blank line; a new section
    // goes to the end of the file.
    ASSERT_TRUE(kit::writePrivateProfileString("Window Info", "New", "x", p));
    ASSERT_TRUE(kit::writePrivateProfileString("Mask Info", "IDC_LISTI2C", "0, 1, 0", p));
    EXPECT_EQ(readAll(p),
              "; a comment\n[Window Info]\nidc_listi2c=5, 6, 7, 8\nOther=keep\nNew=x\n\n[Project Info]\n"
              "IDC_LISTI2C=a.I2C\n[Mask Info]\nIDC_LISTI2C=0, 1, 0\n");
    EXPECT_EQ(kit::getPrivateProfileString("Window Info", "IDC_LISTI2C", "NO", 1024, p), "5, 6, 7, 8");
    // The same key in another section must not have been touched by the write above.
    EXPECT_EQ(kit::getPrivateProfileString("Project Info", "IDC_LISTI2C", "NO", 1024, p), "a.I2C");
}

TEST_F(IniTest, UnwritablePathFailsAndUnreadableBytesDoNotHarm) {
    // Missing folders are not created for the file.
    EXPECT_FALSE(kit::writePrivateProfileString("S", "K", "v", path("no/such/dir/x.ini")));
    const std::string p = path("junk.ini");
    const char raw[] = "[S]\nK=v\xff\xfe\x00zz\n\x01\x02junk\nnoequals\n=empty key\nK2=w\n[T\nK3=u";
    // The length is given because the text holds a zero byte, at which a plain C string would end;
    // the 1 taken off is the literal's own closing zero.
    std::string junk(raw, sizeof raw - 1);
    writeAll(p, junk);
    // Six bytes: the v, two bytes that are not valid UTF-8, the zero and two letters. All come
    // back unchanged.
    EXPECT_EQ(kit::getPrivateProfileString("S", "K", "NO", 64, p), std::string("v\xff\xfe\x00zz", 6));
    EXPECT_EQ(kit::getPrivateProfileString("S", "K2", "NO", 64, p), "w");
    EXPECT_EQ(kit::getPrivateProfileString("S", "noequals", "NO", 64, p), "NO");
    EXPECT_EQ(kit::getPrivateProfileString("T", "K3", "NO", 64, p), "u") << "unclosed section, no final line end";
    // A directory is not a file.
    EXPECT_EQ(kit::getPrivateProfileString("S", "K", "NO", 64, dir.path().toStdString()), "NO");
}

// An ini file that is a device, a FIFO or larger than any ini file reads as
// absent, without waiting or taking the memory, and a write leaves it alone.
TEST_F(IniTest, DevicesFifosAndHugeFilesGiveTheDefaultAndAreNotReplaced) {
    const std::string zero = path("zero.ini");
    // Reading through this link would never reach an end, and opening a FIFO that has no writer
    // would normally wait for one.
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    const std::string fifo = path("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = path("huge.ini");
    // The entry stands at the very top, before 2 MiB of comment. Reading just the beginning would
    // find v, so the default proves that the file is refused as a whole.
    const std::string hugeText = "[S]\nK=v\n" + std::string(2u << 20, ';') + "\n";
    writeAll(huge, hugeText);
    for (const std::string& p : {zero, fifo, huge}) {
        EXPECT_EQ(kit::getPrivateProfileString("S", "K", "NO", 64, p), "NO") << p;
        EXPECT_FALSE(kit::writePrivateProfileString("S", "K", "w", p)) << p;
        EXPECT_FALSE(kit::deletePrivateProfileEntry("S", "K", p)) << p;
    }
    EXPECT_EQ(readAll(huge), hugeText);
    // lstat looks at the link itself and not at its target, so a write that had put a regular file
    // in its place would show up here.
    struct stat info = {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(::lstat(zero.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// In a folder that allows no new file (so no file can be put beside it and
// renamed), an ini file that may be written is written in place.
TEST_F(IniTest, WriteInAFolderThatAllowsNoNewFileWritesInPlace) {
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string p = (folder + "/WinPos.ini").toStdString();
    writeAll(p, "[Version]\nVersion=0.1\n");
    // The order matters: the file is written while its folder still allows it. The temporary
    // directory must let other users through, or the plain user could not reach the file.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                          QFile::ExeOther);
    QFile::setPermissions(QString::fromStdString(p), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                                         QFile::WriteOther);
    // Nobody may write in the folder now, while the file itself stays writable for others.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // Run as a plain user because root is not held back by these permission bits.
    const std::string result = test::RunAsPlainUser([&] {
        return kit::writePrivateProfileString("Mask Info", "IDC_LISTI2C", "0, 1, 0", p) ? "written" : "refused";
    });
    // Gives the owner write access back, without which the temporary directory could not be
    // cleared.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(result, "written");
    EXPECT_EQ(readAll(p), "[Version]\nVersion=0.1\n[Mask Info]\nIDC_LISTI2C=0, 1, 0\n");
    // Hidden files are listed too, so a helper file left beside the ini file would be noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"WinPos.ini"});
}

TEST_F(IniTest, ProfileKeepsIntegersBySectionAndEntry) {
    // Set for the whole process, so the values go to this test's file.
    kit::Profile::setStorageFile(path("profile.ini"));
    kit::Profile::setRegistryKey("Zefa Wendra-Simul");
    EXPECT_EQ(kit::Profile::registryKey(), "Zefa Wendra-Simul");
    // Nothing is stored yet, so this is the default; the same call gives 3 after the write.
    EXPECT_EQ(kit::Profile::getInt("Settings", "SaveWidths", 0), 0);
    EXPECT_TRUE(kit::Profile::writeInt("Settings", "SaveWidths", 3));
    EXPECT_EQ(kit::Profile::getInt("Settings", "SaveWidths", 0), 3);
    EXPECT_TRUE(kit::Profile::writeString("Settings", "Name", "x y"));
    EXPECT_EQ(kit::Profile::getString("Settings", "Name"), "x y");
    EXPECT_EQ(kit::Profile::getString("Settings", "Missing", "d"), "d");
    // Undoes the setting, since the file's directory is removed when the test ends.
    kit::Profile::setStorageFile({});
}

}  // namespace
