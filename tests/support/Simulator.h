// Runs wendra-sim (from WENDRA_BIN_DIR) as a user's CI does and collects its
// exit code, stdout and stderr.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <string>

namespace test {

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// withScreen false: the process sees no display at all.
inline Outcome runSimulator(const QStringList& arguments, bool withScreen = true)
{
    QProcess process;
    if (!withScreen) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        process.setProcessEnvironment(environment);
    }
    process.setProgram(qEnvironmentVariable("WENDRA_BIN_DIR") + "/wendra-sim");
    process.setArguments(arguments);
    process.start();
    Outcome run;
    if (!process.waitForFinished(60'000)) {
        process.kill();
        process.waitForFinished();
        run.err = "timed out";
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

}  // namespace test
