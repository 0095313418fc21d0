// The kit's modal windows on a real X server: where a dialog box appears,
// how wide a message box is, what the file dialogs take and Cancel.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "Display.h"
#include "kit/Dialog.h"
#include "kit/Services.h"

namespace {

kit::DialogTemplate boxTemplate(const char* caption, int cx, int cy)
{
    kit::DialogTemplate t;
    t.caption = caption;
    t.cx = cx;
    t.cy = cy;
    return t;   // at 0, 0 like the about box's template
}

class Owner : public kit::Dialog {
public:
    Owner() : kit::Dialog(boxTemplate("owner", 300, 200)) {}
};

struct Placement {
    QRect frame;
    QRect area;
};

// Runs the box modally and reads where it stands.
Placement runAndPlace(kit::Dialog& box)
{
    Placement seen;
    gui::whenModal<QWidget>([&](QWidget* w) {
        seen.frame = gui::frameOf(*w);
        seen.area = w->screen()->availableGeometry();
        box.endDialog(kit::IdCancel);
    });
    EXPECT_EQ(box.doModal(), kit::IdCancel);
    return seen;
}

// Wholly on the screen, but for a window manager's border pixel.
bool onScreen(const Placement& p)
{
    return p.area.adjusted(-1, -1, 1, 1).contains(p.frame);
}

// Centred within a few pixels: frames may be asymmetric.
void expectCentredOver(const QRect& frame, const QRect& over)
{
    EXPECT_LE(std::abs(frame.center().x() - over.center().x()), 4) << "frame left " << frame.left();
    EXPECT_LE(std::abs(frame.center().y() - over.center().y()), 16) << "frame top " << frame.top();
}

TEST(KitDialogs, AModalBoxAppearsCentredOverItsOwnerOrTheScreenAndWhollyOnIt)
{
    Owner owner;   // and the program's main window
    ASSERT_TRUE(owner.createDialog());
    owner.moveWindow(500, 300, 500, 400);
    owner.showWindow(kit::SwShowNormal);
    ASSERT_TRUE(gui::waitFor([&] { return gui::isExposed(owner.widget()); }));
    gui::settle();

    kit::Dialog alone(boxTemplate("alone", 214, 84));
    const Placement lone = runAndPlace(alone);
    EXPECT_TRUE(onScreen(lone)) << "caption and close box on the screen";
    expectCentredOver(lone.frame, lone.area);
    kit::Dialog owned(boxTemplate("owned", 100, 40), &owner);
    const Placement over = runAndPlace(owned);
    EXPECT_TRUE(onScreen(over));
    expectCentredOver(over.frame, gui::frameOf(*owner.widget()));

    // An owner at the screen's corner: the box stays on the screen.
    owner.moveWindow(-200, -100, 300, 200);
    gui::settle();
    kit::Dialog cornered(boxTemplate("cornered", 214, 84), &owner);
    const Placement corner = runAndPlace(cornered);
    EXPECT_TRUE(onScreen(corner)) << corner.frame.left() << "," << corner.frame.top();
}

TEST(KitDialogs, AMessageBoxIsWideEnoughForItsTitle)
{
    const std::string title = "Wendra-Simul: a title longer than its text";
    int width = 0;
    int titleWidth = 0;
    gui::whenModal<QMessageBox>([&](QMessageBox* box) {
        QFont bold = box->font();
        bold.setBold(true);
        titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(kit::messageBox("No data available", kit::mb::Ok, title), kit::IdOk);
    EXPECT_GT(titleWidth, 0);
    EXPECT_GE(width, titleWidth + 60) << "room for the title and the title bar's buttons";
}

void typeNameAndAccept(QFileDialog* dialog, const QString& name)
{
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    static_cast<QDialog*>(dialog)->accept();   // as the Open button does
}

TEST(KitDialogs, AnOpenDialogTakesANameThatDoesNotExistUnlessItsFlagsSayOtherwise)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    kit::FileDialog open(true, "I2C", {}, kit::ofn::HideReadOnly | kit::ofn::OverwritePrompt | kit::ofn::Explorer,
                         "I2C files (*.I2C)|*.I2C||");
    open.setInitialDir(dir.path().toStdString());
    gui::whenModal<QFileDialog>([](QFileDialog* d) { typeNameAndAccept(d, "missing"); });
    ASSERT_EQ(open.doModal(), kit::IdOk);
    EXPECT_EQ(QString::fromStdString(open.getPathName()), dir.filePath("missing.I2C"));

    // With FileMustExist the dialog refuses it; Cancel then ends it.
    kit::FileDialog mustExist(true, "I2C", {}, kit::ofn::FileMustExist, "I2C files (*.I2C)|*.I2C||");
    mustExist.setInitialDir(dir.path().toStdString());
    bool stayedOpen = false;
    std::string refusal;
    gui::whenModal<QFileDialog>([&](QFileDialog* d) {
        gui::whenModal<QMessageBox>([&](QMessageBox* box) {
            refusal = box->text().toStdString();
            box->button(QMessageBox::Ok)->click();
        });
        typeNameAndAccept(d, "missing.I2C");
        stayedOpen = d->isVisible() && d->result() != QDialog::Accepted;
        d->reject();
    });
    EXPECT_EQ(mustExist.doModal(), kit::IdCancel);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(refusal.empty());
}

// A name typed without its extension is asked about as the file that would
// be written: an existing one is not replaced unasked.
TEST(KitDialogs, SaveAsksBeforeReplacingTheFileWithTheDefaultExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile existing(dir.filePath("keep.i2c"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    kit::FileDialog save(false, "i2c", {}, kit::ofn::HideReadOnly | kit::ofn::OverwritePrompt);
    save.setInitialDir(dir.path().toStdString());
    std::string question;
    gui::whenModal<QFileDialog>([&](QFileDialog* d) {
        gui::whenModal<QMessageBox>([&](QMessageBox* box) {
            question = box->text().toStdString();
            box->button(QMessageBox::No)->click();
        });
        typeNameAndAccept(d, "keep");
        if (d->isVisible()) d->reject();
    });
    EXPECT_EQ(save.doModal(), kit::IdCancel);
    EXPECT_NE(question.find("keep.i2c"), std::string::npos) << question;
}

TEST(KitDialogs, CancelInAFileDialogChoosesNothing)
{
    for (bool openDialog : {true, false}) {
        SCOPED_TRACE(openDialog ? "open" : "save");
        kit::FileDialog dialog(openDialog, "I2C", "old.I2C");
        gui::whenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
        EXPECT_EQ(dialog.doModal(), kit::IdCancel);
        EXPECT_EQ(dialog.getPathName(), "");
    }
}

}  // namespace
