// Loading, driving and unloading small test modules that find the host
// functions by name.
#include "sim/Host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace sim;

namespace {

// Loads variants of a test module into a sim::Host and checks both sides: the host through its own
// queries, the module through the TM_ VTREGs in which its callbacks leave their results. The
// fixture gives each test a fresh host, which the tests take through loading, callbacks, unloading
// and loading again. Module paths start at WENDRA_BIN_DIR, or at the current directory when that
// is unset.
std::string modulePath(const std::string& variant) {
    const char* bin = std::getenv("WENDRA_BIN_DIR");
    return std::string(bin ? bin : ".") + "/testmodule_" + variant + ".so";
}

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.makeCurrent();
        host.setOutput([this](const std::string& line) { messages += line; });
    }
    // A register that cannot be read fails the test under its name and yields 0, so the caller's
    // own comparison still runs.
    uint32_t vtreg(const char* name) {
        uint32_t v = 0;
        EXPECT_TRUE(host.readVtreg(host.findVtreg(name), v)) << name;
        return v;
    }
    Host host;
    std::string messages;
};

TEST_F(ModuleTest, LoadDriveAndUnload) {
    ASSERT_TRUE(host.loadModule(modulePath("good"))) << messages;
    EXPECT_TRUE(host.moduleLoaded());
    ASSERT_EQ(host.menuItems().size(), 1u);
    EXPECT_STREQ(host.menuItems()[0]->text, "&Test module");
    EXPECT_EQ(vtreg("TM_DIRLEN"), host.projectDir().size());

    host.setVtreg("TM_IN", 41);   // the module's VTREG watch answers
    EXPECT_EQ(vtreg("TM_OUT"), 42u);
    // The module's tick comes due after 100 states: 99 leave the count at 0, and one more makes it
    // 1.
    host.advanceStates(99);
    EXPECT_EQ(vtreg("TM_TICKS"), 0u);
    host.advanceStates(1);
    EXPECT_EQ(vtreg("TM_TICKS"), 1u);
    ASSERT_TRUE(host.pickMenuItem(0));
    EXPECT_EQ(vtreg("TM_MENU"), 1u);
    host.updateWindows();
    EXPECT_EQ(vtreg("TM_UPDATE"), 1u);
    EXPECT_TRUE(host.resetModule());
    EXPECT_EQ(vtreg("TM_RESET"), 1u);

    host.unloadModule();
    EXPECT_FALSE(host.moduleLoaded());
    EXPECT_EQ(vtreg("TM_MENU"), 2u);   // its window was closed first
    EXPECT_EQ(vtreg("TM_TERM"), 1u);
    EXPECT_TRUE(host.menuItems().empty());
    host.setVtreg("TM_IN", 1);           // the dropped watch is not called
    EXPECT_EQ(vtreg("TM_OUT"), 42u);
    // With nothing loaded, time and window updates must pass without a call into the module, and a
    // reset reports false.
    host.advanceStates(1000);
    host.updateWindows();
    EXPECT_FALSE(host.resetModule());
}

TEST_F(ModuleTest, LoadAgainAfterUnload) {
    ASSERT_TRUE(host.loadModule(modulePath("good")));
    EXPECT_FALSE(host.loadModule(modulePath("good")));   // one at a time
    EXPECT_NE(host.lastError().find("already loaded"), std::string::npos);
    host.unloadModule();
    ASSERT_TRUE(host.loadModule(modulePath("good"))) << messages;
    // One item, not two: the first load's entry went with its unload.
    EXPECT_EQ(host.menuItems().size(), 1u);
}

TEST_F(ModuleTest, FailuresLeaveTheHostWithoutTheModule) {
    struct Case { const char* variant; const char* error; };
    const Case cases[] = {
        {"missing", "cannot load module"},
        {"no_entry", "has no AgsiEntry"},
        {"refuse_check", "refused to run with the 8051"},
        {"fail_init", "failed to initialise"},
    };
    // One host goes through all the failures in turn, so anything a case left behind would show in
    // the next case or in the good load at the end.
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_FALSE(host.loadModule(modulePath(c.variant))) << c.variant;
        EXPECT_FALSE(host.moduleLoaded()) << c.variant;
        EXPECT_NE(host.lastError().find(c.error), std::string::npos) << c.variant << ": " << host.lastError();
        EXPECT_NE(messages.find("*** error: "), std::string::npos) << c.variant;
        // What the failed init registered is gone with the module.
        EXPECT_TRUE(host.menuItems().empty()) << c.variant;
        // A timer or watch kept from a failed init would be called here, after its module is gone.
        host.advanceStates(1000);
        host.setVtreg("TM_IN", 3);
    }
    ASSERT_TRUE(host.loadModule(modulePath("good"))) << messages;
}

}  // namespace
