// Every text of the module's windows, measured in the fonts of this platform
// against the control that shows it: the device list, a device window of
// every chip of the database, the add-device dialog with its popup, the about
// box and a chip's info dialog.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QImage>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Display.h"
#include "SimulatorFixture.h"
#include "kit/HexView.h"
#include "kit/TreeCtrl.h"

namespace {

// Each entry becomes one device block in the set-up file and one window that the test waits for,
// so a name that opens no window makes that wait run out.
const char* const kChips[] = {"DS1621",  "PCF8574", "PCF8574A", "PCF8575", "PCF8591", "PCF8570C",
                              "PCA8581(C)", "M24C08", "M24C32", "LM75A", "PCF8583", "TMP_DEVICE"};

QString WithoutMnemonic(QString text)
{
    // Doubled ampersands are parked as character 1 before the single ones go, as they stand for a
    // real "&": "R&&D &x" ends as "R&D x".
    text.replace("&&", "\x01");
    text.remove('&');
    return text.replace("\x01", "&");
}

std::string Name(const kit::Window& window, const kit::Window& control)
{
    return window.getWindowText() + " [" + std::to_string(control.getDlgCtrlID()) + "] \"" + control.getWindowText() +
           "\"";
}

// A group box's frame line as drawn, in its parent's coordinates: the first
// row of its picture with a long run of ink.
int FrameLineOf(QGroupBox& box)
{
    // Works on the drawn picture, as the style decides how far below the box's top the line lies.
    // With the box's top at 40 and the line in row 6 of the picture the result is 46.
    const QImage image = box.grab().toImage();
    const int background = box.palette().color(QPalette::Window).lightness();
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        int longest = 0;
        for (int x = 0; x < image.width(); ++x) {
            // One pixel close to the background ends the run, so the letters of a title don't add
            // up to a long one.
            run = std::abs(image.pixelColor(x, y).lightness() - background) > 12 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= 16) return box.geometry().top() + y;   // longer than any stroke of a letter
    }
    // With no line found the box's own top stands in, which the title check accepts and which
    // still bounds the controls inside.
    return box.geometry().top();
}

// Checks each shown control of the window: its text in its font within it.
void ExpectTextsFit(kit::Window& window)
{
    // Top-level children are left out here and have to be passed to this function themselves, as
    // the test does for the dialog's popup.
    std::vector<kit::Window*> shown;
    for (kit::Window* c : window.children())
        if (c->isCreated() && !c->isTopLevel() && !c->widget()->isHidden()) shown.push_back(c);
    for (kit::Window* c : shown) {
        SCOPED_TRACE(Name(window, *c));
        QWidget* w = c->widget();
        const QFontMetrics fm(w->font());
        // Status texts end in blanks that clear a longer text before them.
        const QString text = WithoutMnemonic(QString::fromStdString(c->getWindowText())).trimmed();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label that shows a picture or nothing has no text to measure.
            if (label->pixmap().isNull() && !text.isEmpty()) {
                EXPECT_LE(fm.horizontalAdvance(text), label->contentsRect().width());
                EXPECT_LE(fm.height(), label->height());
            }
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            // The size hint counts the indicator and the gap beside it too, which the width of the
            // text alone would miss.
            const QSize need = box->sizeHint();
            EXPECT_LE(need.width(), box->width()) << "the box and its text";
            EXPECT_LE(box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box), box->height());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->icon().isNull()) EXPECT_LE(fm.horizontalAdvance(text) + 4, button->width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            EXPECT_LE(fm.horizontalAdvance(WithoutMnemonic(group->title())) + 8, group->width());
            const int line = FrameLineOf(*group);
            // The line has to lie within one text height of the box's top. A box without a title
            // has no such bound.
            if (!group->title().isEmpty())
                EXPECT_LT(line, group->geometry().top() + fm.height()) << "the frame line runs through the title";
            // Group boxes and the controls they surround are siblings here, so a control belongs
            // to the box that holds its centre. With the line at 46, a control whose top is 45
            // fails.
            for (kit::Window* inside : shown) {
                const QRect r = inside->widget()->geometry();
                if (inside == c || !group->geometry().contains(r.center()) || qobject_cast<QGroupBox*>(inside->widget()))
                    continue;
                EXPECT_GE(r.top(), line) << "the frame line crosses " << Name(window, *inside);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const QRect inner = edit->contentsRect();
            EXPECT_LE(fm.horizontalAdvance(edit->text()) + 4, inner.width());
            EXPECT_LE(fm.height(), inner.height());
        } else if (auto* tree = qobject_cast<QTreeView*>(w); tree && dynamic_cast<kit::TreeCtrl*>(c)) {
            EXPECT_EQ(tree->textElideMode(), Qt::ElideNone) << "texts shown whole, scrolled to";
        } else if (dynamic_cast<kit::HexView*>(c)) {
            auto* area = qobject_cast<QAbstractScrollArea*>(w);
            // Leaves the whole function, so the controls after this one stay unchecked once it
            // fails.
            ASSERT_NE(area, nullptr);
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << "every column in view";
            // Integer division drops a row cut off at the bottom: 50 pixels at 16 a row count as
            // 3.
            const int rows = area->viewport()->height() / QFontMetrics(area->font()).height();
            EXPECT_GE(rows, 2) << "whole rows";
        }
    }
}

class TextsFit : public Simulator {
protected:
    // A project whose set-up file holds one device of every chip.
    void AllChips()
    {
        QFile example(project + "/PCF8574.I2C");
        ASSERT_TRUE(example.open(QIODevice::ReadOnly));
        // The whole text is read before the same path is opened again with Truncate. Latin-1 maps
        // each byte to one character and back, so the other bytes of the block return unchanged.
        const QString block = QString::fromLatin1(example.readAll());
        QString all;
        // Works on a copy of the block each time, as replace() changes its string. The lookahead
        // keeps the line end as it is and demands that the name stops there, so "PCF8574A" would
        // not match.
        for (const char* chip : kChips)
            all += QString(block).replace(QRegularExpression("DevName: PCF8574(?=\\r?\\n)"), QString("DevName: ") + chip);
        QFile setup(project + "/PCF8574.I2C");
        ASSERT_TRUE(setup.open(QIODevice::WriteOnly | QIODevice::Truncate));
        setup.write(all.toLatin1());
    }

    // Acts on the next modal box once it is on the screen and closes it.
    void InBox(const std::function<void()>& open, const std::function<void(kit::Window&)>& act)
    {
        // The handler is registered before open() runs, and seen is read right after it, so the
        // box has to be handled and closed before open() returns.
        bool seen = false;
        gui::whenModal<QWidget>([&](QWidget* box) {
            kit::Window* dialog = kit::Window::fromWidget(box);
            ASSERT_NE(dialog, nullptr);
            gui::settle();
            act(*dialog);
            seen = true;
            // Without this the modal box would stay up and hold open().
            kit::test::pressKey(*dialog, kit::vk::Escape);
        });
        open();
        EXPECT_TRUE(seen);
    }
};

TEST_F(TextsFit, EveryTextOfEveryWindowFitsItsControl)
{
    // The set-up file and the options have to be in place before Launch(). The file is flushed and
    // closed when AllChips() returns.
    AllChips();
    options.openDevices = true;
    options.showDevices = true;
    Launch();
    // A window with the IDC_DEV_ADVANCE control counts as a device window. Measuring starts only
    // when all of them are up, one for each entry of kChips.
    ASSERT_TRUE(gui::waitFor([&] {
        int devices = 0;
        for (kit::Window* w : kit::topLevelWindows()) devices += w->isWindowVisible() && w->getDlgItem(IDC_DEV_ADVANCE);
        return devices == int(std::size(kChips));
    })) << kit::dumpAllWindows();
    gui::settle();
    for (kit::Window* w : kit::topLevelWindows())
        if (w->isWindowVisible()) ExpectTextsFit(*w);

    // Raised first, so that the other device windows don't cover it in the picture.
    for (const char* chip : {"PCF8591", "M24C08"}) {
        kit::Window* device = gui::shownWindow(chip);
        ASSERT_NE(device, nullptr);
        device->widget()->raise();
        gui::settle();
        EXPECT_TRUE(gui::saveScreen(gui::variantName(std::string("texts-") + chip) + ".png"));
    }

    kit::Window* list = DeviceList();
    ASSERT_NE(list, nullptr);
    // The popup is a top-level window with the dialog as its parent. The check of the dialog
    // passes over it, so it is looked up and measured on its own.
    InBox([&] { ListCommand(ID_ADD_DEVICE); },
          [&](kit::Window& dialog) {
              ExpectTextsFit(dialog);
              for (kit::Window* w : kit::topLevelWindows())
                  if (w->getParent() == &dialog) ExpectTextsFit(*w);
          });
    InBox([&] { kit::test::chooseSysCommand(*list, 0x100); }, [](kit::Window& about) { ExpectTextsFit(about); });
    kit::Window* device = gui::shownWindow("PCF8591");
    ASSERT_NE(device, nullptr);
    InBox([&] { kit::test::chooseSysCommand(*device, IDC_DEV_SYS_INFO); }, [](kit::Window& info) { ExpectTextsFit(info); });
}

}  // namespace
