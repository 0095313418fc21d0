// wendra-sim [firmware.ihx] [options]: the main window, or with --headless the
// runner that prints the serial output and the module's windows as text.
#include "kit/Files.h"
#include "sim/Headless.h"
#include "sim/MainWindow.h"

#include <QApplication>

#include <clocale>
#include <cstdio>

namespace {

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    // Lossless for file names that are not in the locale's encoding.
    for (int i = 0; i < argc; ++i) arguments << kit::fileNameToQString(kit::fromNativeFileName(argv[i]));
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");   // file names in the locale's encoding
    // The module's windows exist in a headless run too, on no screen; help
    // and usage errors need no screen either.
    if (!sim::launchNeedsScreen(argumentList(argc, argv)) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("wendra-sim");
    QApplication::setApplicationVersion("0.1");

    sim::LaunchOptions options;
    std::string error;
    if (!sim::parseLaunchOptions(argumentList(argc, argv), options, error)) {
        if (error.empty()) return 0;   // --help
        std::fprintf(stderr, "wendra-sim: %s\n", error.c_str());
        return 1;
    }
    // A save in place that a crash cut short gets its file's old contents back.
    for (const std::string& name : kit::restoreInterruptedSaves())
        std::fprintf(stderr, "wendra-sim: %s had been cut short by a save that did not finish; its old contents are back\n",
                     name.c_str());
    if (options.headless) return sim::runHeadless(options);

    sim::MainWindow window(options);
    window.show();
    return app.exec();
}
