// The main of a benchmark program that needs a QApplication: offscreen unless
// the environment names a platform.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

inline int RunBenchmarksInQtApplication(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
