// The project window store: WinPos.ini's four entries read when the device
// list window is created and written when it is closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/Format.h"
#include "kit/Ini.h"
#include "bus/DeviceDlg.h"
#include "kit/TestSupport.h"
#include "res/DeviceDlgTemplate.h"
#include "setup/WinPosStore.h"
#include "support/ModuleHost.h"
#include "support/ProjectTest.h"

namespace fs = std::filesystem;

namespace {

// Takes window place, filter flags and set-up file name through WinPos.ini and back: a test writes
// the ini text, opens the list window so that it loads the entries, checks the window, closes it
// and reads what was saved. One call, toggleList, both opens and closes, so the calls have to
// alternate, and a list pointer is not to be used after the closing one. Window Info, Mask Info
// and Project Info all use the key below, each in its own section, while Version has a key of the
// same name as its section.
constexpr const char* kKey = "IDC_LISTI2C";

class WinPosStoreTest : public test::ProjectTest {
protected:
    WinPosStoreTest() : ProjectTest("wendra-winpos-") {}

    fs::path Ini() const { return project / "WinPos.ini"; }
    void WriteIni(const std::string& text) const { test::WriteAll(Ini(), text); }
    std::string Entry(const std::string& section, const std::string& key = kKey) const
    {
        return kit::getPrivateProfileString(section, key, "<none>", 1024, Ini().string());
    }
    // Opens the list; the window as it was created is remembered first.
    CDeviceListDlg* Open()
    {
        // An open list would be closed by this call, so a test has to close the earlier one before
        // it calls Open again.
        CDeviceListDlg* list = host.toggleList();
        EXPECT_NE(list, nullptr);
        return list;
    }
    struct Flags {
        int virt, sfr, pub;
        friend bool operator==(const Flags&, const Flags&) = default;
    };
    static Flags FlagsOf(const CDeviceListDlg* list)
    {
        // Virtual, SFR, public: the same order as the three numbers of the Mask Info entry.
        return {list->m_bShowVirtual, list->m_bShowSfr, list->m_bShowPublic};
    }
};

}  // namespace

TEST_F(WinPosStoreTest, NewProjectRemembersNothingAndClosingCreatesTheFile)
{
    CDeviceListDlg* list = Open();
    EXPECT_EQ(list->m_strFile, "");
    EXPECT_EQ(FlagsOf(list), (Flags{0, 1, 0}));
    // Taken before the toggle, because the window is gone once the list is closed.
    const kit::Rect r = list->getWindowRect();
    host.toggleList();

    EXPECT_EQ(Entry("Version", "Version"), "0.1");
    // The order is top, bottom, left, right, in hexadecimal without a prefix, and not the more
    // usual left, top, right, bottom.
    EXPECT_EQ(Entry("Window Info"), Format("%x, %x, %x, %x", r.top, r.bottom, r.left, r.right));
    EXPECT_EQ(Entry("Mask Info"), "0, 1, 0");
    EXPECT_EQ(Entry("Project Info"), "<none>");
}

TEST_F(WinPosStoreTest, LoadRules)
{
    struct Case {
        const char* name;
        std::string ini;
        bool moved;
        Flags flags;
        std::string file;  // name in the project directory, or empty
    };
    // In hexadecimal: top 40, bottom 420, left 60, right 680.
    const std::string place = "[Window Info]\nIDC_LISTI2C=28, 1a4, 3c, 2a8\n";
    const std::string masks = "[Mask Info]\nIDC_LISTI2C=1, 0, 1\n";
    const std::string setup = "[Project Info]\nIDC_LISTI2C=Saved.I2C\n";
    // Version and Window Info are gates: when either is missing or reads "no" in any letter case,
    // nothing else is loaded. Past them, each entry stands alone, so three place numbers leave the
    // window where it was but masks and file still load. Masks are filled from the left until a
    // number fails: "1,x,1" sets virtual to 1 and leaves SFR and public at their defaults 1 and 0.
    const std::vector<Case> cases = {
        {"everything", "[Version]\nVersion=0.1\n" + place + masks + setup, true, {1, 0, 1}, "Saved.I2C"},
        {"no Version", place + masks + setup, false, {0, 1, 0}, ""},
        {"Version without Window Info", "[Version]\nVersion=0.1\n" + masks + setup, false, {0, 1, 0}, ""},
        {"Version reads no", "[Version]\nVersion=no\n" + place + masks + setup, false, {0, 1, 0}, ""},
        {"Window Info reads No", "[Version]\nVersion=1\n[Window Info]\nIDC_LISTI2C=No\n" + masks + setup, false,
         {0, 1, 0}, ""},
        {"Project Info reads nO", "[Version]\nVersion=0.1\n" + place + "[Project Info]\nIDC_LISTI2C=nO\n", true,
         {0, 1, 0}, ""},
        {"two mask numbers", "[Version]\nVersion=0.1\n" + place + "[Mask Info]\nIDC_LISTI2C=1, 0\n", true,
         {1, 0, 0}, ""},
        {"mask stops at a bad number", "[Version]\nVersion=0.1\n" + place + "[Mask Info]\nIDC_LISTI2C=1,x,1\n", true,
         {1, 1, 0}, ""},
        {"three place numbers leave the window", "[Version]\nVersion=0.1\n[Window Info]\nIDC_LISTI2C=28, 1a4, 3c\n" +
                                                     masks + setup,
         false, {1, 0, 1}, "Saved.I2C"},
        {"a stored directory is dropped", "[Version]\nVersion=0.1\n" + place + "[Project Info]\nIDC_LISTI2C=../up/Saved.I2C\n",
         true, {0, 1, 0}, "Saved.I2C"},
        {"an absolute stored path", "[Version]\nVersion=0.1\n" + place + "[Project Info]\nIDC_LISTI2C=/tmp/x/Saved.I2C\n",
         true, {0, 1, 0}, "Saved.I2C"},
        {"a stored parent folder names no file", "[Version]\nVersion=0.1\n" + place + "[Project Info]\nIDC_LISTI2C=..\n",
         true, {0, 1, 0}, ""},
        {"a stored folder names no file", "[Version]\nVersion=0.1\n" + place + "[Project Info]\nIDC_LISTI2C=sub/\n",
         true, {0, 1, 0}, ""},
        {"sections and keys in any case", "[version]\nVERSION=0.1\n[window info]\nidc_listi2c=28, 1a4, 3c, 2a8\n", true,
         {0, 1, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDeviceListDlg* fresh = Open();
        // The place a window gets without an ini file, to compare with when a case must not move
        // it. Closing this window writes an ini of its own, which WriteIni then replaces.
        const kit::Rect created = fresh->getWindowRect();
        host.toggleList();
        WriteIni(c.ini);

        CDeviceListDlg* list = Open();
        const kit::Rect r = list->getWindowRect();
        if (c.moved) {  // the size: NegativeCoordinatesSurviveSaveAndLoad
            EXPECT_EQ(r.left, 0x3c);
            EXPECT_EQ(r.top, 0x28);
        } else {
            EXPECT_EQ(r, created);
        }
        EXPECT_EQ(FlagsOf(list), c.flags);
        // Only the last part of the stored path counts, and it is joined to the project directory:
        // "../up/Saved.I2C" becomes Saved.I2C there. "..", and "sub/" with nothing after the
        // slash, leave no name and so no file.
        EXPECT_EQ(list->m_strFile, c.file.empty() ? "" : (project / c.file).string());
        host.toggleList();
        // The close above has saved the file again. Left in place, it would move the next case's
        // fresh window away from the default.
        fs::remove(Ini());
    }
}

TEST_F(WinPosStoreTest, NegativeCoordinatesSurviveSaveAndLoad)
{
    // Negative numbers are stored as 32-bit two's complement: fffffff6 is -10 (top) and ffffffec
    // is -20 (left); c8 is 200 and 12c is 300.
    WriteIni("[Version]\nVersion=0.1\n[Window Info]\nIDC_LISTI2C=fffffff6, c8, ffffffec, 12c\n");
    CDeviceListDlg* list = Open();
    const kit::Rect r = list->getWindowRect();
    EXPECT_EQ(r.left, -20);
    EXPECT_EQ(r.top, -10);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 200);
    host.toggleList();
    EXPECT_EQ(Entry("Window Info"), "fffffff6, c8, ffffffec, 12c");

    list = Open();
    EXPECT_EQ(list->getWindowRect(), r);
}

// Hostile places: edges near the ends of the 32-bit range and sizes beyond
// any screen. The restored window stays within the kit's bounds (no signed
// overflow anywhere on the way, device windows shown and expanded
// included), the bounded place is what is saved back, and it restores the
// same.
TEST_F(WinPosStoreTest, HostilePlacesAreBoundedAndSavedBackBounded)
{
    const kit::Size most = kit::maxWindowSize();
    // The places fail in different ways: small windows at either end of the range, a square of
    // 32768 pixels, the full positive range, an inverted place, and one from lowest to highest
    // value, whose height of 2^32 - 1 does not fit a signed 32-bit number.
    for (const char* place : {"80000000, 80000100, 80000000, 80000100", "0, 100, 7fffff00, 7fffffff",
                              "0, 8000, 0, 8000", "0, 7fffffff, 0, 7fffffff", "7fffffff, 80000000, 7fffffff, 80000000",
                              "80000000, 7fffffff, 80000000, 7fffffff"}) {
        SCOPED_TRACE(place);
        WriteIni(std::string("[Version]\nVersion=0.1\n[Window Info]\nIDC_LISTI2C=") + place + "\n");
        CDeviceListDlg* list = Open();
        list->AddDevice(test::ModuleHost::Device("PCF8574", 0x40, {1, 6}, {1, 7}));
        CDeviceDlg* device = list->m_devices.back().pDlg;
        device->showWindow(kit::SwShow);
        kit::test::clickControl(*device, IDC_DEV_ADVANCE);
        kit::test::processEvents();
        const kit::Rect r = list->getWindowRect();
        EXPECT_LE(r.width(), most.cx);
        EXPECT_LE(r.height(), most.cy);
        // Left and top may reach the coordinate limit, and right and bottom lie up to one window
        // size beyond it, so the sum of both bounds every edge.
        for (int edge : {r.left, r.top, r.right, r.bottom})
            EXPECT_LE(std::abs(edge), kit::kMaxWindowCoordinate + std::max(most.cx, most.cy));
        const kit::Rect d = device->getWindowRect();
        EXPECT_LE(d.width(), most.cx);
        EXPECT_LE(d.height(), most.cy);

        host.toggleList();
        const std::vector<int32_t> saved = ParseWinPosNumbers(Entry("Window Info"), 4);
        ASSERT_EQ(saved.size(), 4u);
        // r was copied before the window closed, and its edges are put in the order of the entry
        // here.
        EXPECT_EQ(saved, (std::vector<int32_t>{r.top, r.bottom, r.left, r.right}));
        list = Open();
        // Bounding an already bounded place must change nothing, or the window would drift with
        // each opening.
        EXPECT_EQ(list->getWindowRect(), r);
        host.toggleList();
    }
}

TEST_F(WinPosStoreTest, SaveWritesTheSetupFileNameOnly)
{
    // Without a Version entry nothing is loaded on opening, but the Project Info entry stays in
    // the file for Save to keep or replace.
    WriteIni("[Project Info]\nIDC_LISTI2C=Old.I2C\n");
    CDeviceListDlg* list = Open();
    CWinPosStore store(list);
    EXPECT_EQ(store.Save(kKey, ""), 1);
    EXPECT_EQ(Entry("Project Info"), "Old.I2C") << "an empty set-up path keeps the entry";

    EXPECT_EQ(store.Save(kKey, "/somewhere/else/Wiring.I2C"), 1);
    EXPECT_EQ(Entry("Project Info"), "Wiring.I2C");

    // Save takes the flags from the window the store was made with, so they are set there and not
    // passed in.
    list->m_bShowVirtual = 1;
    list->m_bShowPublic = 1;
    list->m_bShowSfr = 0;
    store.Save(kKey, "");
    EXPECT_EQ(Entry("Mask Info"), "1, 0, 1");

    // A store without a window reports success but does nothing. The ini is removed first, so that
    // its absence afterwards shows that Save wrote none.
    CWinPosStore unbound(nullptr);
    fs::remove(Ini());
    EXPECT_EQ(unbound.Save(kKey, "x.I2C"), 1);
    EXPECT_FALSE(fs::exists(Ini()));
    EXPECT_EQ(unbound.Load(kKey), "");
}

TEST_F(WinPosStoreTest, BadBytesInTheFileDoNoHarm)
{
    using namespace std::string_literals;
    // The s suffix keeps the zero byte and all that follows it; as a plain literal the text would
    // end there.
    std::string bytes = "[Version]\nVersion=\xff\xfe\x00\x01\n[Window Info]\nIDC_LISTI2C="s;
    // 5000 digits overflow any 32-bit number and are longer than the 1024 characters Entry reads;
    // 3000 commas make a mask entry without a single number.
    bytes += std::string(5000, 'f') + ",,,\n[Mask Info]\nIDC_LISTI2C=" + std::string(3000, ',') + "\n";
    WriteIni(bytes);
    CDeviceListDlg* list = Open();
    EXPECT_EQ(FlagsOf(list), (Flags{0, 1, 0}));
    EXPECT_EQ(list->m_strFile, "");
}
