// The headless runner as a user's CI runs it: wendra-sim --headless on the
// example firmware, its exit codes, its stdout (commands, serial output, the
// module's windows) and its error messages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/Simulator.h"

namespace {

using test::Outcome;
using test::runSimulator;

// Read from the environment on each call. An unset variable gives an empty string, which SetUp
// reports as a failure before a test body builds paths from it.
QString binDir() { return qEnvironmentVariable("WENDRA_BIN_DIR"); }
// When the variable is unset this is empty and example() becomes an absolute path starting at
// /examples, which SetUp's check for the firmware file catches.
QString sourceDir() { return qEnvironmentVariable("WENDRA_SOURCE_DIR"); }
QString example() { return sourceDir() + "/examples/placeholder/placeholder.ihx"; }
const QString kCrystal = "11059200";   // the example's 9600 baud crystal

// Case-sensitive search for a plain substring. An empty part counts as contained, so an expected
// message must have text to check anything.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// GoogleTest builds a new fixture for each test, so each test gets its own scratch directory. That
// is why several tests can use the same names, such as "project", without meeting each other's
// files.
class Runner : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on the
    // simulator binary, the example firmware and the scratch directory being there. Wendra.so is
    // not checked here: the tests that need it skip themselves.
    void SetUp() override {
        ASSERT_FALSE(binDir().isEmpty()) << "WENDRA_BIN_DIR is not set";
        ASSERT_TRUE(QFile::exists(binDir() + "/wendra-sim"));
        ASSERT_TRUE(QFile::exists(example()));
        // QTemporaryDir reports a failed creation only through isValid().
        ASSERT_TRUE(scratch.isValid());
    }
    // A file in the scratch directory with these bytes.
    QString scratchFile(const QString& name, const QByteArray& bytes) {
        // filePath only joins the names and creates nothing. The tests use the same call directly
        // for paths that must not exist, such as none.ihx.
        const QString path = scratch.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile is closed when the function returns, so the bytes are on disk before a
        // simulator process opens the path. The open is checked with EXPECT because ASSERT needs a
        // function that returns void.
        file.write(bytes);
        return path;
    }
    // The directory and all that the runs left in it are deleted with the fixture.
    QTemporaryDir scratch;
};

// Each case must end with exit code 1, a telling piece of text on stderr and no window report on
// stdout. The firmware, module and project cases name the offending file or directory; the usage
// cases name the option or the bad value.
TEST_F(Runner, LoadAndUsageErrorsExitWithOneAndSayWhy) {
    const QString corrupt = scratchFile("corrupt.ihx", ":0300000002000GF5\n:00000001FF\n");
    const QString empty = scratchFile("empty.ihx", "");
    // The message is only a fragment to look for in stderr, so the wording around it may change
    // without breaking the test.
    const struct {
        const char* what;
        QStringList arguments;
        std::string message;
    } cases[] = {
        {"missing firmware", {"--headless", scratch.filePath("none.ihx"), "--for", "0.1"}, "none.ihx"},
        {"corrupt firmware", {"--headless", corrupt, "--for", "0.1"}, "line 1"},
        {"firmware of no records", {"--headless", empty, "--for", "0.1"}, "empty.ihx"},
        {"module that does not exist", {"--headless", example(), "--module", scratch.filePath("Nope.so"), "--for", "0.1"},
         "Nope.so"},
        {"module that is no library", {"--headless", example(), "--module", corrupt, "--for", "0.1"}, "corrupt.ihx"},
        {"project directory that does not exist",
         {"--headless", example(), "--project", scratch.filePath("nowhere"), "--for", "0.1"}, "nowhere"},
        {"unknown command", {"--headless", example(), "--command", "frobnicate", "--for", "0.1"}, "frobnicate"},
        {"no time", {"--headless", example()}, "--for"},
        {"no firmware", {"--headless", "--for", "1"}, "firmware"},
        {"time that is no number", {"--headless", example(), "--for", "soon"}, "soon"},
        {"negative time", {"--headless", example(), "--for", "-1"}, "-1"},
        {"crystal of 0 Hz", {"--headless", example(), "--xtal", "0", "--for", "1"}, "--xtal"},
        {"unknown option", {"--headless", example(), "--fast", "--for", "1"}, "fast"},
        {"serial input from a file that does not exist",
         {"--headless", example(), "--serial-input", "@" + scratch.filePath("none.txt"), "--for", "0.1"},
         "--serial-input: cannot read " + scratch.filePath("none.txt").toStdString()},
        {"serial input without --headless", {example(), "--serial-input", "x"}, "--serial-input needs --headless"},
        {"device windows without a device list",
         {"--headless", example(), "--module", binDir() + "/testmodule_good.so", "--show-devices", "--for", "0.1"},
         "--show-devices: no device list is open"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to the failures below. The checks are EXPECTs, so one failing case
        // does not hide the others.
        SCOPED_TRACE(c.what);
        const Outcome run = runSimulator(c.arguments);
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(contains(run.err, c.message)) << run.err;
        // These words are part of the report's heading, so their absence shows that the run ended
        // before the report.
        EXPECT_FALSE(contains(run.out, "module windows")) << run.out;
    }
}

// Help is a success: exit code 0 and the text on stdout. The usage errors after it exit with 1 and
// write to stderr.
TEST_F(Runner, HelpAndUsageErrorsNeedNoDisplay) {
    const Outcome help = runSimulator({"--help"}, false);
    EXPECT_EQ(help.code, 0) << help.err;
    EXPECT_TRUE(contains(help.out, "Usage:")) << help.out;
    EXPECT_TRUE(contains(help.out, "--show-devices")) << help.out;
    EXPECT_TRUE(contains(help.out, "--at <TIME:COMMAND>")) << help.out;
    EXPECT_TRUE(contains(help.out, "--act <TIME:DEVICE/CONTROL=VALUE>")) << help.out;
    EXPECT_TRUE(contains(help.out, "file-error message")) << help.out;
    // None of these cases passes --headless, so bad arguments must also be refused when the
    // simulator is started for its windows.
    const struct {
        QStringList arguments;
        std::string message;
    } cases[] = {
        {{"--fast"}, "fast"},
        {{example(), "--xtal", "0"}, "--xtal"},
        {{example(), example()}, "more than one firmware"},
    };
    for (const auto& c : cases) {
        const Outcome run = runSimulator(c.arguments, false);
        EXPECT_EQ(run.code, 1) << c.message;
        EXPECT_TRUE(contains(run.err, c.message)) << run.err;
    }
}

// With a pass every 0.5 s at this crystal, 0.7 s hold the start of pass 1 and of pass 2, while
// pass 3 would need about 1 s.
TEST_F(Runner, SerialOutputGoesToStdoutWithPlainLineEnds) {
    const Outcome run = runSimulator({"--headless", example(), "--xtal", kCrystal, "--for", "0.7"});
    ASSERT_EQ(run.code, 0) << run.err;
    // rfind with position 0 can match only at the very start, so this checks a prefix: nothing may
    // be printed before the firmware's first line.
    EXPECT_EQ(run.out.rfind("Wendra I2C example\npass 1\n", 0), 0u) << run.out;
    EXPECT_TRUE(contains(run.out, "pass 2\n")) << run.out;
    EXPECT_FALSE(contains(run.out, "pass 3\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "write 0xa0: NACK\n")) << run.out;   // nobody answers there
    EXPECT_FALSE(contains(run.out, "\r"));
    // The window report comes last.
    EXPECT_TRUE(contains(run.out, "module windows ===\n")) << run.out;
    EXPECT_LT(run.out.find("pass 2"), run.out.find("module windows"));
}

TEST_F(Runner, CrystalSetsTheSimulatedTime) {
    // The firmware repeats every 0.5 s at 11.0592 MHz; at twice the crystal
    // the same simulated 0.35 s hold two passes.
    const Outcome slow = runSimulator({"--headless", example(), "--xtal", kCrystal, "--for", "0.35"});
    // 22118400 is twice kCrystal, so the 0.5 s period shrinks to 0.25 s and pass 2 begins within
    // the 0.35 s. At the slower crystal it would begin only after the end of the run.
    const Outcome fast = runSimulator({"--headless", example(), "--xtal", "22118400", "--for", "0.35"});
    ASSERT_EQ(slow.code, 0) << slow.err;
    ASSERT_EQ(fast.code, 0) << fast.err;
    EXPECT_TRUE(contains(slow.out, "pass 1\n"));
    EXPECT_FALSE(contains(slow.out, "pass 2\n"));
    EXPECT_TRUE(contains(fast.out, "pass 2\n")) << fast.out;
}

TEST_F(Runner, CommandsRunInOrderBeforeTheProgram) {
    // The second command writes PORT2 and the third lists the registers, so the listing shows 0x5A
    // only if the commands ran in the order given.
    const Outcome run = runSimulator({"--headless", example(), "--xtal", kCrystal, "--command", "dir public",
                                  "--command", "PORT2 = 0x5A", "--command", "dir vtreg", "--for", "0.1"});
    ASSERT_EQ(run.code, 0) << run.err;
    const size_t publics = run.out.find(" passes ");
    const size_t port2 = run.out.find("PORT2:");
    const size_t serial = run.out.find("Wendra I2C example");
    // npos is the largest size_t, so a text that is missing would still pass as the right-hand
    // side of the EXPECT_LT checks below. These asserts rule that out first.
    ASSERT_NE(publics, std::string::npos) << run.out;   // a variable of the firmware
    ASSERT_NE(port2, std::string::npos) << run.out;
    ASSERT_NE(serial, std::string::npos) << run.out;
    EXPECT_LT(publics, port2);
    EXPECT_LT(port2, serial);
    // The search is cut to PORT2's own line, up to its newline, so a 0x5a elsewhere in the output
    // cannot satisfy it. Either case of the hex digits is accepted.
    EXPECT_TRUE(contains(run.out.substr(port2, run.out.find('\n', port2) - port2), "0x5a") ||
                contains(run.out.substr(port2, run.out.find('\n', port2) - port2), "0x5A"))
        << run.out.substr(port2, 40);
}

TEST_F(Runner, DeviceListOfTheProjectTalksToTheFirmware) {
    if (!QFile::exists(binDir() + "/Wendra.so")) GTEST_SKIP() << "Wendra.so is not built";
    // The run works on a copy because its end saves the device list's place in the project
    // directory, which would otherwise change the example in the source tree.
    const QString project = scratch.filePath("project");
    ASSERT_TRUE(QDir().mkpath(project));
    // The trailing slash matters: the file names are appended directly.
    const QString examples = sourceDir() + "/examples/placeholder/project/";
    for (const QString& name : QDir(examples).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(examples + name, project + "/" + name));

    const Outcome run = runSimulator({"--headless", example(), "--xtal", kCrystal, "--project", project,
                                  "--open-devices", "--for", "0.7"});
    ASSERT_EQ(run.code, 0) << run.err;
    // The placeholder acknowledges its address, not its command byte, and reads 0x00.
    EXPECT_TRUE(contains(run.out, "pass 1\nwrite 0x90: ACK\ncommand 0x00: NACK\nread 0x91: ACK\ndata 0x00\n"
                                  "write 0xa0: NACK\n"))
        << run.out;
    // Searching from the heading on keeps the firmware's serial output from satisfying the two
    // checks below.
    const std::string windows = run.out.substr(run.out.find("=== open module windows ==="));
    EXPECT_TRUE(contains(windows, "Placeholder.I2C")) << windows;   // the list's title names the set-up file
    EXPECT_TRUE(contains(windows, "TMP_DEVICE")) << windows;
}

// A log that cannot be written fails the run and says why on stderr.
TEST_F(Runner, ALogOnAFullDiskFailsTheRun) {
    // On Linux /dev/full can be opened, but each write to it fails with "no space left on device".
    // The log therefore starts normally and fails only when there is output to write, which the
    // dir command supplies.
    const Outcome run =
        runSimulator({"--headless", example(), "--command", "Log >/dev/full", "--command", "dir vtreg", "--for", "0.1"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(contains(run.err, "Log: cannot write /dev/full (No space left on device); logging stopped [OK]"))
        << run.err;
}

// What the offscreen platform cannot do (raise a window) is no message for
// the user: a run with several devices, their windows shown, keeps its
// stderr for what the user must read.
TEST_F(Runner, DeviceWindowsOfAHeadlessRunLeaveStderrToTheUser) {
    if (!QFile::exists(binDir() + "/Wendra.so")) GTEST_SKIP() << "Wendra.so is not built";
    const QString project = scratch.filePath("project");
    ASSERT_TRUE(QDir().mkpath(project));
    const QString examples = sourceDir() + "/examples/placeholder/project/";
    ASSERT_TRUE(QFile::copy(examples + "WinPos.ini", project + "/WinPos.ini"));
    QFile one(examples + "Placeholder.I2C");
    ASSERT_TRUE(one.open(QIODevice::ReadOnly));
    const QByteArray block = one.readAll();
    QFile three(project + "/Placeholder.I2C");
    ASSERT_TRUE(three.open(QIODevice::WriteOnly));
    // The set-up file's content written three times describes three devices, which gives the list
    // the further rows this test needs.
    three.write(block + block + block);
    // Closed by hand because the object lives to the end of the test, and buffered bytes might not
    // have reached the file when the simulator reads it.
    three.close();

    // Both options use the same project, so the second run starts from the window places the first
    // one saved.
    for (const char* option : {"--open-devices", "--show-devices"}) {
        SCOPED_TRACE(option);
        const Outcome run = runSimulator({"--headless", example(), "--xtal", kCrystal, "--project", project, option,
                                          "--for", "0.1"});
        ASSERT_EQ(run.code, 0) << run.err;
        // Part of the warning Qt's offscreen platform plugin prints for an operation it lacks,
        // such as raising a window.
        EXPECT_FALSE(contains(run.err, "does not support")) << run.err;
        EXPECT_TRUE(contains(run.out, "2: | TMP_DEVICE")) << run.out;
    }
}

// The end of a headless run saves the device list's place as it was
// restored, also one left of and above the screen: run after run it stays.
TEST_F(Runner, TheDeviceListsPlaceStaysTheSameRunAfterRun) {
    if (!QFile::exists(binDir() + "/Wendra.so")) GTEST_SKIP() << "Wendra.so is not built";
    // The numbers are 32-bit values in hex, negative ones in two's complement: fffffff6 is -10, c8
    // is 200, ffffffec is -20 and 12c is 300. The second place is 60, 420, 40, 680, with no
    // negative value.
    for (const std::string place : {"fffffff6, c8, ffffffec, 12c", "3c, 1a4, 28, 2a8"}) {
        SCOPED_TRACE(place);
        // The first two characters, "ff" and "3c", give each place a project directory of its own.
        // A further place needs a different start, or it would share one.
        const QString project = scratch.filePath(QString::fromStdString("project " + place.substr(0, 2)));
        ASSERT_TRUE(QDir().mkpath(project));
        const std::string ini = "[Version]\nVersion=0.1\n[Window Info]\nIDC_LISTI2C=" + place + "\n";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the first run reads it.
        std::ofstream(project.toStdString() + "/WinPos.ini") << ini;
        // The file is not rewritten between the runs: each starts from what the one before saved,
        // so a shift of even one pixel per run would show.
        for (int run = 1; run <= 3; ++run) {
            const Outcome outcome = runSimulator({"--headless", example(), "--project", project, "--open-devices", "--for", "0.1"});
            ASSERT_EQ(outcome.code, 0) << outcome.err;
            std::ifstream in(project.toStdString() + "/WinPos.ini");
            // Reads the whole file with its white space. The extra parentheses around the first
            // iterator keep the line from being parsed as a function declaration.
            const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(contains(saved, "IDC_LISTI2C=" + place + "\n")) << "run " << run << ":\n" << saved;
        }
    }
}

// Without a person the module's message boxes go to stderr, and a file that
// could not be read fails the run, after the window report as usual.
TEST_F(Runner, FileErrorsOfAHeadlessRunReachStderrAndExitWithOne) {
    if (!QFile::exists(binDir() + "/Wendra.so")) GTEST_SKIP() << "Wendra.so is not built";
    const QString project = scratch.filePath("project");
    ASSERT_TRUE(QDir().mkpath(project));
    // The text ends inside the last key, so that each case can append the set-up file name to be
    // remembered.
    const QByteArray winPos = "[Version]\nVersion=0.1\n[Window Info]\nIDC_LISTI2C=3c, 12c, 28, 258\n"
                              "[Project Info]\nIDC_LISTI2C=";
    // The module is copied without the chip database, and the expected message looks for
    // I2CChip.cdb in the directory of the module that was loaded.
    const QString lonelyModule = scratch.filePath("lonely/Wendra.so");
    ASSERT_TRUE(QDir().mkpath(scratch.filePath("lonely")));
    ASSERT_TRUE(QFile::copy(binDir() + "/Wendra.so", lonelyModule));
    const struct {
        const char* what;
        QByteArray remembered;
        // Left empty, no --module is passed and the runner chooses the module itself.
        QString module;
        std::string message;
    } cases[] = {
        {"remembered set-up file missing", "Gone.I2C", {}, (project + "/Gone.I2C was not found.").toStdString()},
        {"remembered set-up file a device", "Zero.I2C", {},
         (project + "/Zero.I2C is too large for the file size allowed.").toStdString()},
        {"chip database missing", "", lonelyModule,
         (scratch.filePath("lonely/I2CChip.cdb") + " was not found.").toStdString()},
    };
    // A link to /dev/zero never reaches an end of file, so the loader has to stop at its size
    // limit instead of reading until the file is done.
    ASSERT_TRUE(QFile::link("/dev/zero", project + "/Zero.I2C"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The run before may have saved its own WinPos.ini, so each case writes the file afresh
        // with its remembered name.
        QFile::remove(project + "/WinPos.ini");
        QFile ini(project + "/WinPos.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(winPos + c.remembered + "\n");
        ini.close();
        QStringList arguments = {"--headless", example(), "--project", project, "--open-devices", "--for", "0.1"};
        if (!c.module.isEmpty()) arguments << "--module" << c.module;
        const Outcome run = runSimulator(arguments);
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(contains(run.err, "[message box")) << run.err;
        EXPECT_TRUE(contains(run.err, c.message + " [OK]")) << run.err;
        // Unlike the load and usage errors in the first test, a file error here still lets the run
        // finish and print its report, although the exit code is 1.
        EXPECT_TRUE(contains(run.out, "=== open module windows ===")) << run.out;
    }
}

// An idle firmware that echoes serial lines: the input comes from the option
// as text or from a file, at the baud rate, and the line "off" makes it power
// down, which ends the run long before --for.
TEST_F(Runner, SerialInputReachesTheFirmwareAndPowerDownEndsTheRun) {
    const QString echo = binDir() + "/firmware/echo/echo.ihx";
    if (!QFile::exists(echo)) GTEST_SKIP() << "no SDCC-built test firmware " << echo.toStdString();
    // One line ends in a line feed, the other in carriage return and line feed. Both must reach
    // the firmware as one line each, with no empty line between or after them.
    const QString file = scratchFile("lines.txt", "one\ntwo\r\n");
    const struct {
        const char* what;
        QString input;
        std::string out;
        bool poweredDown;
    } cases[] = {
        {"text", "abc\rdef\r", "ready\ngot abc\ngot def\n", false},
        {"file", "@" + file, "ready\ngot one\ngot two\n", false},
        {"power-down", "abc\roff\rnever\r", "ready\ngot abc\nbye\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The 100 simulated seconds are only an upper limit. The first two cases must not report a
        // power-down; the third ends as soon as the firmware has handled "off".
        const Outcome run = runSimulator({"--headless", echo, "--xtal", kCrystal, "--serial-input", c.input,
                                          "--for", "100"});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
        // Comparing the two booleans checks both directions: the message must be there after a
        // power-down and must be absent otherwise.
        EXPECT_EQ(contains(run.err, "power-down after"), c.poweredDown) << run.err;
        // The input after "off" must get no echo, since the firmware has stopped by then.
        EXPECT_FALSE(contains(run.out, "never")) << run.out;
    }
}

// A project folder and firmware whose names are not UTF-8 (a Latin-1 é, as
// an old archive brings it) are found: the names go through the locale's
// file-name encoding both ways, not through Qt's UTF-8.
TEST_F(Runner, ProjectAndFirmwareInAFolderNamedInLatin1) {
    if (!QFile::exists(binDir() + "/Wendra.so")) GTEST_SKIP() << "Wendra.so is not built";
    namespace fs = std::filesystem;
    // E9 is é in Latin-1. In UTF-8 that byte would have to be followed by two continuation bytes,
    // so this name is not valid UTF-8 and cannot pass through a UTF-8 conversion unchanged.
    const fs::path folder = fs::path(scratch.path().toStdString()) / "caf\xE9";
    fs::create_directories(folder);
    const fs::path examples = sourceDir().toStdString() + "/examples/placeholder";
    for (const char* name : {"placeholder.ihx", "placeholder.cdb", "placeholder.rst"})
        fs::copy_file(examples / name, folder / name);
    // The set-up files go beside the firmware because this one folder is also the --project
    // directory.
    for (const auto& entry : fs::directory_iterator(examples / "project"))
        fs::copy_file(entry.path(), folder / entry.path().filename());

    // QProcess would pass the arguments as UTF-8; the shell passes the bytes.
    const fs::path out = folder / "out.txt", err = folder / "err.txt";
    // LC_ALL is set for this one command and leaves the test process alone. The single quotes make
    // the shell hand over the bytes of the paths as they are.
    const std::string command = "LC_ALL=C.UTF-8 '" + (binDir() + "/wendra-sim").toStdString() + "' --headless '" +
                                (folder / "placeholder.ihx").string() + "' --xtal " + kCrystal.toStdString() +
                                " --project '" + folder.string() + "' --open-devices --for 0.7 >'" + out.string() +
                                "' 2>'" + err.string() + "'";
    // system() waits for the command, so both output files are complete when they are read below.
    // It returns a wait status, not the exit code, hence WIFEXITED and WEXITSTATUS.
    const int status = std::system(command.c_str());
    std::ifstream outFile(out), errFile(err);
    const std::string printed((std::istreambuf_iterator<char>(outFile)), std::istreambuf_iterator<char>());
    const std::string errors((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_TRUE(contains(printed, "write 0x90: ACK\n")) << printed;   // the set-up file's device answers
    EXPECT_TRUE(contains(printed, "TMP_DEVICE")) << printed;
    // A file that could not be found would be reported as a message box on stderr.
    EXPECT_FALSE(contains(errors, "message box")) << errors;
}

}  // namespace
