// A fixture for an example of examples/<name>/: its firmware, a fresh copy of
// its project folder (closing the device list writes to it) and a headless
// run of the simulator on both.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

#include "support/Simulator.h"

namespace test {

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The start of a control's line in a window's text dump.
inline std::string ControlLine(unsigned int id, const std::string& kind, const std::string& text)
{
    return "[" + std::to_string(id) + "] " + kind + " \"" + text;
}

class ExampleProject : public ::testing::Test {
protected:
    explicit ExampleProject(QString name) : m_name(std::move(name)) {}

    void SetUp() override
    {
        ASSERT_FALSE(BinDir().isEmpty()) << "WENDRA_BIN_DIR is not set";
        if (!QFile::exists(BinDir() + "/Wendra.so"))
            GTEST_SKIP() << "Wendra.so is not built";
        ASSERT_TRUE(QFile::exists(Firmware())) << Firmware().toStdString();
        ASSERT_TRUE(m_scratch.isValid());
        m_project = m_scratch.filePath("project");
        ASSERT_TRUE(QDir().mkpath(m_project));
        const QString examples = ExampleDir() + "/project/";
        for (const QString& file : QDir(examples).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(examples + file, m_project + "/" + file));
    }

    static QString BinDir() { return qEnvironmentVariable("WENDRA_BIN_DIR"); }
    QString ExampleDir() const { return qEnvironmentVariable("WENDRA_SOURCE_DIR") + "/examples/" + m_name; }
    QString Firmware() const { return ExampleDir() + "/" + m_name + ".ihx"; }

    // The headless runner on the example at the examples' 11.0592 MHz, with
    // the device windows shown; the options follow.
    Outcome RunHeadless(const QStringList& options)
    {
        const QStringList arguments =
            QStringList{"--headless", Firmware(), "--xtal", "11059200", "--project", m_project, "--show-devices"} +
            options;
        Outcome run = runSimulator(arguments);
        EXPECT_EQ(run.code, 0) << run.err;
        return run;
    }

    // What the firmware printed: stdout before the module's windows.
    static std::string SerialOutput(const Outcome& run)
    {
        return run.out.substr(0, run.out.find("=== open module windows ==="));
    }

    QString m_name;
    QTemporaryDir m_scratch;
    QString m_project;
};

}  // namespace test
