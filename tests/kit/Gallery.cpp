// The gallery: one window with every control kind, grabbed to kit-gallery.png
// in the build directory so the look can be judged.
#include "kit/Gallery.h"
#include "kit/Inspect.h"
#include "kit/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <string>

namespace {
// The build directory: above the bin/ directory the test runs from, whatever
// the working directory is.
QString buildDir() {
    const QByteArray binDir = qgetenv("WENDRA_BIN_DIR");
    const QString bin = binDir.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(binDir);
    return QDir(bin).absoluteFilePath("..");
}
}  // namespace

TEST(Gallery, HoldsEveryControlKindAndIsGrabbedToPng) {
    auto g = kit::createGallery();
    ASSERT_NE(g, nullptr);
    g->showWindow(kit::SwShow);
    kit::test::processEvents();
    kit::paintGalleryTip(*g);
    const std::string dump = kit::dumpWindowText(*g);
    for (const char* kind : {"] static ", "] etched line", "] picture", "] button ", "] default button",
                             "] icon button", "] check box", "] auto check box", "] group box", "] edit ",
                             "] mask edit", "] hex view", "] list box", "] list view", "] tree view", "] hyperlink"})
        EXPECT_NE(dump.find(kind), std::string::npos) << kind << "\n" << dump;
    const std::string path = QDir(buildDir()).absoluteFilePath("kit-gallery.png").toStdString();
    ASSERT_TRUE(kit::grabPng(*g, path)) << path;
    const QImage img(QString::fromStdString(path));
    EXPECT_EQ(img.width(), g->getClientRect().width());
    EXPECT_EQ(img.height(), g->getClientRect().height());
}
