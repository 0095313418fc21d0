// The about box: template 256, its three links and their targets.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QFontMetrics>
#include <QWidget>

#include "kit/Inspect.h"
#include "kit/TestSupport.h"
#include "res/AboutPicture.h"
#include "res/AboutTemplate.h"
#include "setup/AboutDlg.h"

// The tests run the about box inside doModal while a ScopedModalHook inspects and closes it, or
// check its template, picture and query address without opening it. Results leave a hook through
// captured flags such as ran, because expectations inside a hook that was never called could not
// fail. Each hook has to end the dialog itself, by Escape or endDialog. The expected texts come
// from the default settings where the box takes them from there, so a changed address needs no
// change here.
TEST(AboutDlg, LinksAndTexts)
{
    const AboutSettings& settings = DefaultAboutSettings();
    bool ran = false;
    kit::test::ScopedModalHook hook([&](kit::Dialog& dialog) {
        ran = true;
        auto& about = dynamic_cast<CAboutDlg&>(dialog);
        EXPECT_EQ(about.getWindowText(), "Wendra Info");
        EXPECT_EQ(about.getDlgItemText(IDC_ABOUT_NAME), "Wendra Simulation V0.15");
        EXPECT_EQ(about.getDlgItemText(IDC_ABOUT_SITE), settings.webSite);
        EXPECT_EQ(about.getDlgItemText(IDC_ABOUT_MAIL), settings.mail);
        EXPECT_EQ(about.getDlgItemText(IDC_ABOUT_UPDATE), "Check new version");
        EXPECT_EQ(about.getDlgItemText(IDC_ABOUT_NOTICE), settings.notice);

        EXPECT_EQ(about.m_linkSite.getUrl(), settings.webSite);
        EXPECT_EQ(about.m_linkMail.getUrl(), "mailto:" + settings.mail);
        const std::string query = about.m_linkUpdate.getUrl();
        // Host and folder are joined by single slashes, so the settings carry neither a trailing
        // nor a leading one.
        EXPECT_TRUE(query.starts_with(settings.queryHost + "/" + settings.queryFolder + "/Dateien/Liste.php3?"));
        EXPECT_NE(query.find("HerstID=29&RubrikID=16&"), std::string::npos);
        EXPECT_TRUE(query.ends_with("&suchen=Wendra.zip"));

        // Emptied first, because the comparison below demands that the click opened exactly one
        // address.
        kit::test::clearOpenedUrls();
        EXPECT_TRUE(kit::test::clickControl(about, IDC_ABOUT_UPDATE));
        EXPECT_EQ(kit::test::openedUrls(), std::vector<std::string>{query});

        // Escape must close the box even though it has no button, and doModal then returns
        // IdCancel.
        kit::test::pressKey(about, kit::vk::Escape);
    });
    CAboutDlg about(nullptr);
    EXPECT_EQ(about.doModal(), kit::IdCancel);
    EXPECT_TRUE(ran);
}

// Every text of the box, the chosen addresses included, fits its control.
TEST(AboutDlg, TextsFitTheirControls)
{
    bool ran = false;
    kit::test::ScopedModalHook hook([&](kit::Dialog& dialog) {
        ran = true;
        for (int id : {IDC_ABOUT_NAME, IDC_ABOUT_SITE, IDC_ABOUT_MAIL, IDC_ABOUT_UPDATE, IDC_ABOUT_NOTICE}) {
            kit::Window* control = dialog.getDlgItem(id);
            ASSERT_NE(control, nullptr) << id;
            QWidget* w = control->widget();
            const QString text = QString::fromStdString(control->getWindowText());
            // Measured in the font of the control's own widget; a text exactly as wide as its
            // control still passes.
            EXPECT_LE(QFontMetrics(w->font()).horizontalAdvance(text), w->width()) << text.toStdString();
        }
        dialog.endDialog(kit::IdCancel);
    });
    CAboutDlg about(nullptr);
    about.doModal();
    EXPECT_TRUE(ran);
}

TEST(AboutDlg, QueryUrlFromSettings)
{
    AboutSettings settings;
    settings.queryHost = "http://host.example";
    settings.queryFolder = "folder";
    EXPECT_EQ(AboutQueryUrl(settings),
              "http://host.example/folder/Dateien/Liste.php3?Edit=1&showHerst=1&HerstID=29&RubrikID=16&suchen=Wendra.zip");
}

TEST(AboutDlg, TemplateHasNoButtonsAndNothingEditable)
{
    const kit::DialogTemplate tpl = AboutTemplate("a", "b", "c");
    EXPECT_EQ(tpl.id, 256);
    EXPECT_EQ(tpl.cx, 214);
    EXPECT_EQ(tpl.cy, 84);
    // The three links are static controls too, so a button or an edit field added to the template
    // fails here.
    for (const kit::ControlTemplate& ct : tpl.controls)
        EXPECT_EQ(ct.kind, kit::ControlKind::Static) << ct.id;
    // The picture has to stay the first control of the template.
    const QImage picture = tpl.controls.front().image();
    EXPECT_EQ(picture.width(), 139);
    EXPECT_EQ(picture.height(), 53);
    // The frame is drawn round the picture, not over it: the dark chip body
    // stands on the light background.
    EXPECT_LT(qGray(picture.pixel(25, 38)), 100);
    // The two grey limits lie well apart, 100 for the dark body and 180 for the background, so
    // small colour changes pass but a shifted picture does not.
    EXPECT_GT(qGray(picture.pixel(130, 8)), 180);
}

TEST(AboutDlg, Picture)
{
    const char* dir = std::getenv("WENDRA_BIN_DIR");
    const std::string path = std::string(dir != nullptr ? dir : ".") + "/about-box.png";
    bool grabbed = false;
    kit::test::ScopedModalHook hook([&](kit::Dialog& dialog) {
        // Pending paint events are handled before the grab.
        kit::test::processEvents();
        grabbed = kit::grabPng(dialog, path);
        dialog.endDialog(kit::IdCancel);
    });
    CAboutDlg about(nullptr);
    about.doModal();
    EXPECT_TRUE(grabbed);

    // Bitmap 2004, four times enlarged.
    const QImage picture = artwork::AboutPicture();
    EXPECT_TRUE(picture.scaled(picture.size() * 4).save(
        QString::fromStdString(std::string(dir != nullptr ? dir : ".") + "/bitmap-2004.png")));
}
