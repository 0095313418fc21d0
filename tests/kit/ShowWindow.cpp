// The show-window message: every show and hide of a kit window, the first
// show included, delivers it once and before the window appears, whether the
// window has an owner, and whether it was created before its owner was
// shown. The same program runs offscreen (label kit) and on an X server
// (label gui).
#include "kit/Dialog.h"
#include "kit/Graphics.h"
#include "kit/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ShowMessage {
    bool show;
    bool visibleThen;   // whether the window was already on the screen
};

class Recorder : public kit::Dialog {
public:
    explicit Recorder(kit::Window* owner = nullptr) : kit::Dialog(tpl(), owner) {}
    static kit::DialogTemplate tpl() {
        kit::DialogTemplate t;
        t.caption = "recorder";
        t.cx = 120;
        t.cy = 60;
        return t;
    }
    void OnShowWindow(bool show, int status) override {
        messages.push_back({show, widget()->isVisible()});
        if (show && onFirstShow) std::exchange(onFirstShow, nullptr)();
        kit::Dialog::OnShowWindow(show, status);
    }
    std::vector<ShowMessage> messages;
    std::function<void()> onFirstShow;
};

// Waits (boundlessly slow machines aside) until the window system shows it.
bool exposed(const kit::Window& w) {
    QElapsedTimer clock;
    clock.start();
    while (!(w.widget()->windowHandle() && w.widget()->windowHandle()->isExposed())) {
        if (clock.elapsed() > 30000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Shows, hides and shows the window, checking each message as it goes.
void showHideShow(Recorder& w) {
    const std::size_t before = w.messages.size();
    for (int cmd : {kit::SwShowNormal, kit::SwHide, kit::SwShowNormal}) {
        w.showWindow(cmd);
        kit::test::processEvents();
        if (cmd != kit::SwHide) EXPECT_TRUE(exposed(w));
        else EXPECT_FALSE(w.widget()->isVisible());
    }
    ASSERT_EQ(w.messages.size(), before + 3) << "one message per change of visibility";
    for (std::size_t i = 0; i < 3; ++i) {
        const ShowMessage& m = w.messages[before + i];
        EXPECT_EQ(m.show, i != 1) << "message " << i;
        EXPECT_EQ(m.visibleThen, !m.show) << "message " << i << " comes before the change";
    }
}

struct Case {
    const char* name;
    // Builds the window under test (owner: a window not yet shown).
    std::function<Recorder*(Recorder& owner, std::unique_ptr<Recorder>& keep)> make;
};

const Case kCases[] = {
    {"without an owner",
     [](Recorder& owner, std::unique_ptr<Recorder>& keep) {
         owner.showWindow(kit::SwShowNormal);
         keep = std::make_unique<Recorder>();
         keep->createDialog();
         return keep.get();
     }},
    {"owned, created after its owner was shown",
     [](Recorder& owner, std::unique_ptr<Recorder>& keep) {
         owner.showWindow(kit::SwShowNormal);
         keep = std::make_unique<Recorder>(&owner);
         keep->createDialog();
         return keep.get();
     }},
    {"owned, created before its owner was shown",
     [](Recorder& owner, std::unique_ptr<Recorder>& keep) {
         keep = std::make_unique<Recorder>(&owner);
         keep->createDialog();
         owner.showWindow(kit::SwShowNormal);
         return keep.get();
     }},
    {"owned, created while its owner's show message runs",
     [](Recorder& owner, std::unique_ptr<Recorder>& keep) {
         owner.onFirstShow = [&] {
             keep = std::make_unique<Recorder>(&owner);
             keep->createDialog();
         };
         owner.showWindow(kit::SwShowNormal);
         return keep.get();
     }},
};

TEST(ShowWindow, EveryShowSendsOneMessageBeforeTheWindowAppears) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Recorder owner;
        ASSERT_TRUE(owner.createDialog());
        std::unique_ptr<Recorder> keep;
        Recorder* w = c.make(owner, keep);
        ASSERT_NE(w, nullptr);
        kit::test::processEvents();
        EXPECT_FALSE(w->widget()->isVisible()) << "nothing shows it before its own show";
        EXPECT_TRUE(w->messages.empty());
        showHideShow(*w);
        // The owner hidden and shown again leaves the owned window as it is.
        owner.showWindow(kit::SwHide);
        owner.showWindow(kit::SwShowNormal);
        kit::test::processEvents();
        EXPECT_EQ(w->messages.size(), 3u);
        keep.reset();
    }
}

TEST(ShowWindow, AnOwnedWindowHiddenByItsUserStaysHiddenWhenItsOwnerShowsAgain) {
    Recorder owner;
    ASSERT_TRUE(owner.createDialog());
    Recorder owned(&owner);
    ASSERT_TRUE(owned.createDialog());
    owner.showWindow(kit::SwShowNormal);
    owned.showWindow(kit::SwShowNormal);
    owned.showWindow(kit::SwHide);
    owner.showWindow(kit::SwHide);
    owner.showWindow(kit::SwShowNormal);
    kit::test::processEvents();
    EXPECT_FALSE(owned.widget()->isVisible());
    EXPECT_FALSE(owned.hasVisibleStyle());
    ASSERT_EQ(owned.messages.size(), 2u);
    owned.showWindow(kit::SwShowNormal);
    ASSERT_EQ(owned.messages.size(), 3u);
    EXPECT_TRUE(owned.messages.back().show);
    EXPECT_FALSE(owned.messages.back().visibleThen);
}

// Painting straight onto a window (a tip) goes with the next show: every
// show repaints the window as a whole.
TEST(ShowWindow, AShowErasesWhatWasPaintedStraightOntoTheWindow) {
    Recorder w;
    ASSERT_TRUE(w.createDialog());
    w.showWindow(kit::SwShowNormal);
    ASSERT_TRUE(exposed(w));
    const kit::Rect tip{10, 10, 60, 30};
    w.getDC()->fillSolidRect(tip, kit::rgb(255, 255, 225));
    kit::test::processEvents();
    ASSERT_TRUE(w.hasDirectPaint(tip));
    w.showWindow(kit::SwHide);
    kit::test::processEvents();
    w.showWindow(kit::SwShowNormal);
    ASSERT_TRUE(exposed(w));
    kit::test::processEvents();
    EXPECT_FALSE(w.hasDirectPaint(tip));
    const QImage shot = w.widget()->grab().toImage();
    EXPECT_NE(shot.pixelColor(20, 20), QColor(255, 255, 225)) << "the tip is not on the screen either";
}

}  // namespace
