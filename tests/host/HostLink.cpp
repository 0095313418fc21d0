// The host link: AgsiEntry's codes, the host function table, the menu item,
// the bus timer, LookupSymbol and the clock wrappers. The test executable is
// the host: it exports the 36 host functions.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/BusSimApp.h"
#include "host/HostLink.h"
#include "kit/Ini.h"
#include "kit/TestSupport.h"
#include "sim/Host.h"
#include "support/MessageBoxRecorder.h"

namespace {

using test::MessageBoxRecorder;

// Built from the same macro list as the function table, so a function added there is also taken
// away once in the test of missing functions.
const char* const kHostFunctionNames[] = {
#define AGSI_NAME(name) #name,
    AGSI_HOST_FUNCTIONS(AGSI_NAME)
#undef AGSI_NAME
};

// Compared character for character, including the blank before the line break in the second text.
const char* const kNewerHostNeeded = "This DLL-Version need µVision 2.3 or higher";
const char* const kInstallNeeded =
    "You have to install for the Praxel.Dll \n a Version from µVision2 CD 11.2001 or higher.";

// Host functions that a test takes away or puts in place of the host's own.
std::map<std::string, void*> g_replacements;

void* FindWithReplacements(void* module, const char* name)
{
    // An entry that holds null makes the function count as missing. Names without an entry go on
    // to dlsym.
    if (auto it = g_replacements.find(name); it != g_replacements.end())
        return it->second;
    return dlsym(module, name);
}

// For timers of which a test needs only the number.
void NoCallback() {}

// Each test gets its own sim::Host, whose timer numbers start at 1, while the module's state lives
// in globals and has to be reset by hand.
class HostLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetHostLink();
        g_replacements.clear();
        // Init looks up the host functions through this pointer, so g_replacements takes effect
        // only if it is filled before Init().
        g_findHostFunction = FindWithReplacements;
    }
    void TearDown() override
    {
        ResetHostLink();
        // Put back for the other tests of this executable, which expect the plain lookup.
        g_findHostFunction = dlsym;
    }
    static void ResetHostLink()
    {
        g_hostInit = {};
        g_hostFuncs = {};
        g_hostExtInfo = {};
        g_helpPath.clear();
        g_busTimer = 0;
        // The pointer is cleared and nothing is deleted. That is enough here, as no test of this
        // fixture opens a list.
        g_pDeviceListDlg = nullptr;
    }

    AgsiBool Init()
    {
        // dlopen with null gives the handle of the running program, which exports the host
        // functions. The four numbers are arbitrary marks that a test finds again in g_hostInit.
        HostInitRecord record = {dlopen(nullptr, RTLD_NOW), 11, 22, 33, 44};
        return AgsiEntry(1, &record);
    }

    sim::Host m_host;
    MessageBoxRecorder m_messages;
};

}  // namespace

TEST_F(HostLinkTest, CheckAcceptsOnlyThe8051)
{
    // Collected over all the cases: three of the four are refused, which gives three entries.
    std::vector<unsigned> types;
    kit::test::ScopedMessageBoxHook hook([&](const std::string&, unsigned type) {
        types.push_back(type);
        return int(kit::IdOk);
    });
    struct Case {
        uint32_t processor;
        AgsiBool result;
    };
    // 8052 and 80510 show that the whole number has to match, not the family or the leading
    // digits.
    for (const Case& c : {Case{8051, 1}, Case{8052, 0}, Case{0, 0}, Case{80510, 0}}) {
        SCOPED_TRACE(c.processor);
        m_messages.Clear();
        uint32_t processor = c.processor;
        EXPECT_EQ(AgsiEntry(0, &processor), c.result);
        if (c.result)
            EXPECT_TRUE(m_messages.Texts().empty());
        else
            EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"The Wendra.Dll works only with the 8051-Derivates"}));
    }
    // One OK button, no icon.
    EXPECT_EQ(types, (std::vector<unsigned>{kit::mb::Ok, kit::mb::Ok, kit::mb::Ok}));
}

TEST_F(HostLinkTest, InitLoadsAllHostFunctionsCreatesTheBusTimerAndRegistersTheMenuItem)
{
    ASSERT_EQ(Init(), 1);
    EXPECT_TRUE(m_messages.Texts().empty());

    // Opening the program again gives the same handle as in Init(), so the two can be compared.
    void* self = dlopen(nullptr, RTLD_NOW);
// Expands to one comparison for each host function: its slot in the table against the address of
// the symbol of that name.
#define AGSI_EXPECT_SLOT(name) EXPECT_EQ(reinterpret_cast<void*>(g_hostFuncs.name), dlsym(self, #name)) << #name;
    AGSI_HOST_FUNCTIONS(AGSI_EXPECT_SLOT)
#undef AGSI_EXPECT_SLOT
    EXPECT_EQ(g_hostInit.hostModule, self);
    EXPECT_EQ(g_hostInit.word1, 11u);
    EXPECT_EQ(g_hostInit.word4, 44u);
    EXPECT_EQ(g_hostExtInfo.hostData, m_host.extInfo()->hostData);

    // The bus timer exists, unarmed; it was the host's first timer.
    EXPECT_NE(g_busTimer, 0u);
    EXPECT_FALSE(m_host.timers().armed(g_busTimer));
    // Timer numbers run on by one, so a second timer made by Init would give g_busTimer + 2 here.
    EXPECT_EQ(m_host.createTimer(NoCallback), g_busTimer + 1);

    // The host holds the address of the module's own record, so later changes to that record are
    // visible to it.
    ASSERT_EQ(m_host.menuItems(), (std::vector<HostMenuItem*>{&g_hostMenuItem}));
    EXPECT_EQ(g_hostMenuItem.word0, 1u);
    // The trailing blanks belong to the text.
    EXPECT_STREQ(g_hostMenuItem.text, "&Wendra-Simul     ");
    EXPECT_EQ(g_hostMenuItem.open, &OnHostMenu);
    EXPECT_EQ(g_hostMenuItem.word3, 0u);
    EXPECT_EQ(g_hostMenuItem.dialogId, 2000u);
    EXPECT_EQ(g_hostMenuItem.window, &g_hostWindow);
    EXPECT_EQ(g_hostWindow.word0, 0u);
    EXPECT_EQ(g_hostWindow.window, nullptr);
    EXPECT_EQ(g_hostWindow.word2, 0u);
    for (int edge : g_hostWindow.rect)
        EXPECT_EQ(edge, -1);
    EXPECT_EQ(g_hostWindow.update, &OnHostUpdate);
    EXPECT_EQ(g_hostWindow.close, &OnHostClose);
    EXPECT_EQ(g_hostWindow.word6, 0u);

    // The module's own file (here the test executable) with ".HLP".
    const std::filesystem::path self_path = std::filesystem::read_symlink("/proc/self/exe");
    // Only the file name is compared, not its folder. A program "unit" gives "unit.HLP".
    EXPECT_EQ(std::filesystem::path(g_helpPath).filename(), self_path.filename().replace_extension(".HLP"));
}

TEST_F(HostLinkTest, AMissingHostFunctionFailsInitWithTwoMessagesAndNoTimerOrMenuItem)
{
    for (const char* missing : kHostFunctionNames) {
        SCOPED_TRACE(missing);
        // Clears what the round before left, so that g_busTimer can be checked anew for each
        // function.
        ResetHostLink();
        m_messages.Clear();
        g_replacements = {{missing, nullptr}};
        EXPECT_EQ(Init(), 0);
        EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{kNewerHostNeeded, kInstallNeeded}));
        EXPECT_EQ(g_busTimer, 0u);
    }
    EXPECT_TRUE(m_host.menuItems().empty());
    // All rounds share one host. Number 1 is still free, so not one of the failed attempts created
    // a timer.
    EXPECT_EQ(m_host.createTimer(NoCallback), 1u);
}

namespace {
// Has to keep the signature of AgsiDefineMenuItem, as the cast through void* hides any difference
// from the compiler.
AgsiBool RefuseMenuItem(HostMenuItem*)
{
    return 0;
}
}  // namespace

TEST_F(HostLinkTest, ARefusedMenuItemFailsInitAndKeepsTheBusTimer)
{
    g_replacements = {{"AgsiDefineMenuItem", reinterpret_cast<void*>(&RefuseMenuItem)}};
    EXPECT_EQ(Init(), 0);
    EXPECT_TRUE(m_messages.Texts().empty());
    // The timer is created before the menu item is offered and is not taken back when the host
    // refuses, unlike with a missing function, where it is never made.
    EXPECT_NE(g_busTimer, 0u);
    EXPECT_EQ(m_host.createTimer(NoCallback), g_busTimer + 1);
    EXPECT_TRUE(m_host.menuItems().empty());
}

TEST_F(HostLinkTest, TermStopsTheBusTimer)
{
    ASSERT_EQ(Init(), 1);
    // Armed first, as a timer that never ran would pass the check below without being stopped.
    ASSERT_TRUE(m_host.setTimer(g_busTimer, 1000));
    EXPECT_EQ(AgsiEntry(2, nullptr), 1);
    EXPECT_FALSE(m_host.timers().armed(g_busTimer));
    EXPECT_EQ(g_pDeviceListDlg, nullptr);
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(HostLinkTest, TermWithoutInitGivesOne)
{
    // With no timer and no list, term still has to answer 1.
    EXPECT_EQ(AgsiEntry(2, nullptr), 1);
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(HostLinkTest, ResetAndUnknownCodesGiveOneAndChangeNothing)
{
    ASSERT_EQ(Init(), 1);
    ASSERT_TRUE(m_host.setTimer(g_busTimer, 1000));
    // A copy of the filled table and an armed timer, so that a code that cleared the one or
    // stopped the other would be noticed.
    const HostFunctionTable table = g_hostFuncs;
    for (uint32_t code : {3u, 4u, 5u, 100u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(AgsiEntry(code, nullptr), 1);
    }
    EXPECT_EQ(std::memcmp(&table, &g_hostFuncs, sizeof table), 0);
    EXPECT_TRUE(m_host.timers().armed(g_busTimer));
    EXPECT_EQ(m_host.menuItems().size(), 1u);
    EXPECT_EQ(g_hostWindow.window, nullptr);
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(HostLinkTest, ClockWrappersAnswerWithTheHostsRateAndStates)
{
    ASSERT_EQ(Init(), 1);
    m_host.setCrystalHz(24'000'000);
    EXPECT_EQ(HostClockRate(), m_host.statesPerSecond());
    // The fixed number guards against both sides being wrong alike: 24,000,000 Hz at twelve clocks
    // a state are 2,000,000 states a second.
    EXPECT_EQ(HostClockRate(), 2'000'000u);
    m_host.advance(12345);
    EXPECT_EQ(HostStates(), m_host.states());
    EXPECT_EQ(HostStates(), 12345u);
}

TEST_F(HostLinkTest, LookupSymbolFoundAndNotFound)
{
    ASSERT_EQ(Init(), 1);

    // Asked in lower case, to show that the name comes back from the host's answer and not from
    // the argument.
    const AddressInfo p1 = LookupSymbol("p1");
    EXPECT_EQ(p1.Ok, 1u);
    EXPECT_EQ(p1.Name, "P1");  // as the host spells it
    EXPECT_EQ(p1.Mask, 0x207u);
    EXPECT_EQ(p1.val, sim::sfrValue(0x90));
    EXPECT_NE(p1.type, 255u);

    // When the host finds nothing, the name stays as asked, the value is 0 and 255 stands for no
    // type.
    const AddressInfo missing = LookupSymbol("NoSuchSymbol");
    EXPECT_EQ(missing.Ok, 0u);
    EXPECT_EQ(missing.Name, "NoSuchSymbol");
    EXPECT_EQ(missing.Mask, 0x207u);
    EXPECT_EQ(missing.val, 0u);
    EXPECT_EQ(missing.type, 255u);
}

namespace {

// Tells a query that the host answered from one that never reached it.
int g_symbolLookups = 0;
SymbolQuery g_answer;

// A host that answers every query with g_answer.
AgsiBool AnswerSymbol(SymbolQuery* query)
{
    ++g_symbolLookups;
    *query = g_answer;
    // Success of the call itself, whatever g_answer.found says. The two are separate.
    return 1;
}

}  // namespace

TEST_F(HostLinkTest, LookupSymbolTakesValueAndTypeOnlyWhenFoundIsOne)
{
    g_replacements = {{"AgsiGetSymbolByName", reinterpret_cast<void*>(&AnswerSymbol)}};
    ASSERT_EQ(Init(), 1);

    g_answer = {};
    g_answer.mask = 0x111;
    std::strcpy(g_answer.name, "Other");
    g_answer.value = 0xF0000090;
    g_answer.type = 3;
    // Neither 0 nor 1: mask, name and the found word are still taken over, but value and type keep
    // their defaults, although the answer holds 0xF0000090 and 3.
    g_answer.found = 2;
    const AddressInfo odd = LookupSymbol("P1");
    EXPECT_EQ(odd.Mask, 0x111u);
    EXPECT_EQ(odd.Name, "Other");
    EXPECT_EQ(odd.Ok, 2u);
    EXPECT_EQ(odd.val, 0u);
    EXPECT_EQ(odd.type, 255u);

    // A name the host leaves without its terminating zero is read to the
    // field's end and no further.
    std::memset(g_answer.name, 'n', sizeof g_answer.name);
    // With exactly 1 the same value and type come through.
    g_answer.found = 1;
    const AddressInfo unterminated = LookupSymbol("P1");
    EXPECT_EQ(unterminated.Name, std::string(SYMBOL_NAME_SIZE, 'n'));
    EXPECT_EQ(unterminated.val, 0xF0000090u);
    EXPECT_EQ(unterminated.type, 3u);
}

TEST_F(HostLinkTest, LookupSymbolRefusesANameThatDoesNotFitTheQuery)
{
    g_replacements = {{"AgsiGetSymbolByName", reinterpret_cast<void*>(&AnswerSymbol)}};
    ASSERT_EQ(Init(), 1);
    g_answer = {};
    g_answer.mask = 0x207;
    g_answer.type = 255;

    g_symbolLookups = 0;
    // The longest name that fits, as one character of the field is needed for the terminating
    // zero.
    LookupSymbol(std::string(SYMBOL_NAME_SIZE - 1, 'x'));
    EXPECT_EQ(g_symbolLookups, 1);

    // From SYMBOL_NAME_SIZE on there is no room for the zero. The host is not asked at all, and
    // the result looks like that of an unknown symbol, with the name given back uncut even at 5000
    // characters.
    for (size_t length : {size_t(SYMBOL_NAME_SIZE), size_t(SYMBOL_NAME_SIZE + 1), size_t(5000)}) {
        SCOPED_TRACE(length);
        g_symbolLookups = 0;
        const std::string name(length, 'x');
        const AddressInfo refused = LookupSymbol(name);
        EXPECT_EQ(g_symbolLookups, 0);
        EXPECT_EQ(refused.Ok, 0u);
        EXPECT_EQ(refused.val, 0u);
        EXPECT_EQ(refused.type, 255u);
        EXPECT_EQ(refused.Mask, 0x207u);
        EXPECT_EQ(refused.Name, name);
    }
}

TEST(BusSimApp, SetsTheRegistryKeyAtLoad)
{
    // Read before this test calls InitInstance(), so the key has to be there already. The second
    // check shows that the call leaves it alone.
    EXPECT_EQ(kit::Profile::registryKey(), "Zefa Wendra-Simul");
    EXPECT_TRUE(theApp.InitInstance());
    EXPECT_EQ(kit::Profile::registryKey(), "Zefa Wendra-Simul");
}

TEST(BuiltModule, ExportsOnlyAgsiEntryAndFindsTheChipDatabaseBesideIt)
{
    // A missing variable is a failure, while a module that isn't built only skips the test.
    const char* bin = std::getenv("WENDRA_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string path = std::string(bin) + "/Wendra.so";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "Wendra.so not built";

    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "AgsiEntry"), nullptr);
    // The executable has its own AgsiEntry linked in. A different address proves that the one
    // found belongs to the module.
    EXPECT_NE(dlsym(module, "AgsiEntry"), reinterpret_cast<void*>(&AgsiEntry));
    // A lookup through this handle covers the module and its dependencies, not the executable, so
    // the executable's own variables of these names don't answer here.
    for (const char* hidden : {"g_helpPath", "g_hostFuncs", "g_hostMenuItem", "theApp"})
        EXPECT_EQ(dlsym(module, hidden), nullptr) << hidden;
    dlclose(module);

    const std::filesystem::path project = std::filesystem::temp_directory_path() / "wendra-hostlink-project";
    std::filesystem::create_directories(project);
    // Declared outside the block, so that it also records what comes up while the module is
    // unloaded and the host goes away.
    MessageBoxRecorder messages;
    {
        sim::Host host;
        host.makeCurrent();
        host.setProjectDir(project.string());
        ASSERT_TRUE(host.loadModule(path)) << host.lastError();
        ASSERT_EQ(host.menuItems().size(), 1u);
        EXPECT_STREQ(host.menuItems()[0]->text, "&Wendra-Simul     ");
        // Opening the device list reads the chip database: no file error.
        ASSERT_TRUE(host.pickMenuItem(0));
        // The first pick opens the list and the second closes it, as seen in the window record
        // that the host reaches through the menu item.
        EXPECT_NE(host.menuItems()[0]->window->window, nullptr);
        ASSERT_TRUE(host.pickMenuItem(0));
        EXPECT_EQ(host.menuItems()[0]->window->window, nullptr);
        host.unloadModule();
    }
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
    std::filesystem::remove_all(project);
}
