// kit_gallery: shows the kit's gallery window; with --png PATH it writes a
// grab of it and exits.
#include "kit/Gallery.h"
#include "kit/Inspect.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* png = nullptr;
    // Stops one short of the last argument, so a trailing --png without a path is ignored. If the
    // option is repeated, the last path wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--png") == 0) png = argv[i + 1];
    auto gallery = kit::createGallery();
    if (!gallery) {
        std::fprintf(stderr, "kit_gallery: could not create the gallery\n");
        return 1;
    }
    gallery->showWindow(kit::SwShow);
    kit::paintGalleryTip(*gallery);
    if (png) {
        // The event loop has not started yet, so pending show and paint events are run here before
        // the grab.
        QApplication::processEvents();
        if (!kit::grabPng(*gallery, png)) {
            std::fprintf(stderr, "kit_gallery: could not write %s\n", png);
            return 1;
        }
        return 0;
    }
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    return app.exec();
}
