// --act through the headless runner: a check box ticked and cleared as a user
// does, edits named by the labels beside them, and the clear message with
// exit 1 for a device, a control or a value that cannot be used.
#include <gtest/gtest.h>

#include <string>

#include "support/ExampleProject.h"

namespace {

using test::Contains;

class M24C08Actions : public test::ExampleProject {
protected:
    M24C08Actions() : ExampleProject("m24c08") {}
};

// The effect is checked twice: in what the firmware reports about its page write, and in the state
// of the check box in the window dump.
TEST_F(M24C08Actions, TickingRealWriteTimeMakesThePagesTakeTheirTime)
{
    // Time 0 ticks the box before the firmware writes its page. The label is in lower case here
    // but "Real write time" in the window, so names must match regardless of case.
    const test::Outcome ticked = RunHeadless({"--act", "0:id 0/real write time=on", "--for", "0.5"});
    EXPECT_TRUE(Contains(SerialOutput(ticked), "page at 504: 8 bytes, ready after polling\n")) << ticked.out;
    EXPECT_TRUE(Contains(ticked.out, "[2022] auto check box \"Real write time\" checked")) << ticked.out;

    // Both actions have the same time, so they must be carried out in the order given: reversed,
    // the box would end up checked. The device is chosen by its row, counted from 1, where the run
    // above uses its ID 0.
    const test::Outcome cleared =
        RunHeadless({"--act", "0:row 1/Real write time=on", "--act", "0:row 1/Real write time=OFF", "--for", "0.5"});
    EXPECT_TRUE(Contains(SerialOutput(cleared), "page at 504: 8 bytes, ready at once\n")) << cleared.out;
    EXPECT_TRUE(Contains(cleared.out, "[2022] auto check box \"Real write time\" unchecked")) << cleared.out;
}

class DS1621Actions : public test::ExampleProject {
protected:
    DS1621Actions() : ExampleProject("ds1621") {}
};

TEST_F(DS1621Actions, WhatCannotBeUsedEndsTheRunWithAClearMessage)
{
    // The actions are due at 0.1 s of a 0.2 s run. The cases fail in turn on the device, the
    // control and the value. The TH case has a colon inside the control's name, so only the first
    // colon may end the time.
    const struct {
        QString act;
        std::string message;
    } cases[] = {
        {"0.1:id 5/Input temperature=30", "--act 0.1:id 5/Input temperature=30: no device with ID 5 in the device "
                                          "list (IDs: 0)"},
        {"0.1:row 2/Input temperature=30", "no row 2 in the device list (it has 1 row)"},
        {"0.1:row 0/Input temperature=30", "no row 0 in the device list"},
        {"0.1:id 0/Fan=on", "no edit or check box \"Fan\" in window \"DS1621 (ID: 0)\"; its words: "},
        {"0.1:id 0/TH: 0x7000 (112.0°C)=1", "no edit or check box \"TH: 0x7000 (112.0°C)\""},
        {"0.1:id 0/Input temperature=warm", "\"warm\" does not fit the field (mask \"####.0\")"},
        {"0.1:id 0/Input temperature=12345.6", "\"12345.6\" does not fit the field"},
        {"0.1:id 0/Check I²C timing=yes", "a check box is ticked with on or cleared with off, not \"yes\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act.toStdString());
        const test::Outcome run = test::runSimulator({"--headless", Firmware(), "--project", m_project, "--act", c.act,
                                                      "--for", "0.2"});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        // The refused action ends the run at once, so no window report follows.
        EXPECT_FALSE(Contains(run.out, "module windows")) << run.out;
    }
    // The message for an unknown control also lists the words that can be used. This run checks
    // that the list holds a label before the edit and the unit after it.
    const test::Outcome words = test::runSimulator({"--headless", Firmware(), "--project", m_project, "--act",
                                                    "0.1:id 0/Fan=on", "--for", "0.2"});
    EXPECT_TRUE(Contains(words.err, "\"Input temperature\"")) << words.err;
    EXPECT_TRUE(Contains(words.err, "\"°C\"")) << words.err;
}

class PCF8591Actions : public test::ExampleProject {
protected:
    PCF8591Actions() : ExampleProject("pcf8591") {}
};

// A name is accepted only if it leads to exactly one control; the runner must refuse to pick one
// of several.
TEST_F(PCF8591Actions, WordsThatNameSeveralEditsOrNoneAreRefused)
{
    // "V" stands beside four edits, so the message must give their number. The other two texts
    // lead to no single edit and are refused as unknown.
    const struct {
        QString act;
        std::string message;
    } cases[] = {
        {"0:id 0/V=1", "\"V\" names 4 controls in window \"PCF8591 (ID: 0)\""},
        {"0:id 0/Input A/D voltage=1", "no edit or check box \"Input A/D voltage\""},  // a group of four edits
        {"0:id 0/Input Voltage=1", "no edit or check box \"Input Voltage\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act.toStdString());
        const test::Outcome run = test::runSimulator({"--headless", Firmware(), "--project", m_project, "--act", c.act,
                                                      "--for", "0.2"});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
    // VAGND names the edit before it, "Ch 2:" the one after it.
    const test::Outcome run = RunHeadless({"--act", "0:id 0/vagnd=1", "--act", "0:id 0/Ch 2:=3", "--for", "0.2"});
    // The typed 1 lands before the mask's decimal point, and the two places left empty show as
    // underscores.
    EXPECT_TRUE(Contains(run.out, "[4018] mask edit \" 1.__\"")) << run.out;
    EXPECT_TRUE(Contains(run.out, "[4010] mask edit \" 3.__\"")) << run.out;
}

}  // namespace
