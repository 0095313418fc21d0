// wendra-sim [firmware.ihx] [options]: the main window, or with --headless the
// runner that prints the serial output and the module's windows as text.
#include "sim/Headless.h"
#include "sim/MainWindow.h"

#include <QApplication>

#include <cstdio>

namespace {

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    // The module's windows exist in a headless run too, on no screen; help
    // and usage errors need no screen either.
    if (!sim::launchNeedsScreen(argumentList(argc, argv)) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("wendra-sim");
    QApplication::setApplicationVersion("0.1");

    sim::LaunchOptions options;
    std::string error;
    if (!sim::parseLaunchOptions(QApplication::arguments(), options, error)) {
        if (error.empty()) return 0;   // --help
        std::fprintf(stderr, "wendra-sim: %s\n", error.c_str());
        return 1;
    }
    if (options.headless) return sim::runHeadless(options);

    sim::MainWindow window(options);
    window.show();
    return app.exec();
}
