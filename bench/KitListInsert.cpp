// Report list view fed as a device window's log: 5000 rows inserted on top
// one at a time, then steady state with the last row deleted before each
// insertion on top, and one log refresh that brings 1000 new entries into a
// full list of 5000. Peer: QTableWidget doing the same in the same run. The
// window is shown on the offscreen platform (or the one QT_QPA_PLATFORM
// names): painting into the offscreen surface is measured, putting pixels on
// a real screen is not.
#include "bench/QtBenchmarkMain.h"
#include "kit/Dialog.h"
#include "kit/ListCtrl.h"

#include <QApplication>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 5000;
constexpr int kList = 2011;

std::unique_ptr<kit::Dialog> makeWindow() {
    kit::DialogTemplate t;
    t.caption = "bench";
    t.cx = 268;
    t.cy = 265;
    t.controls = {{kList, kit::ControlKind::ListView, 6, 145, 258, 113, "", kit::lvs::Report | kit::ws::Border}};
    auto d = std::make_unique<kit::Dialog>(t);
    d->createDialog();
    auto* list = static_cast<kit::ListCtrl*>(d->getDlgItem(kList));
    list->insertColumn(0, "Icon", kit::lvcfmt::Left, 40);
    list->insertColumn(1, "Data", kit::lvcfmt::Left, 120);
    list->insertColumn(2, "Time", kit::lvcfmt::Left, 80);
    list->insertColumn(3, "Diff", kit::lvcfmt::Left, 80);
    d->showWindow(kit::SwShow);
    return d;
}

void addLogRow(kit::ListCtrl& list, int n) {
    list.insertItem(0, "start", n % 10);
    list.setItemText(0, 1, "Data: 0x" + std::to_string(n & 0xFF));
    list.setItemText(0, 2, "0.0012345");
    list.setItemText(0, 3, "0.0000100");
}

void BM_KitInsert5000OnTop(benchmark::State& state) {
    auto d = makeWindow();
    auto& list = *static_cast<kit::ListCtrl*>(d->getDlgItem(kList));
    for (auto _ : state) {
        list.deleteAllItems();
        for (int i = 0; i < kRows; ++i) addLogRow(list, i);
        QApplication::processEvents();
        benchmark::DoNotOptimize(list.getItemCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_KitInsert5000OnTop)->Unit(benchmark::kMillisecond);

// One bus edge while shown: drop the last row, insert on top, let the view
// lay itself out as the event loop would between refreshes.
void BM_KitReplaceLastWithTop(benchmark::State& state) {
    auto d = makeWindow();
    auto& list = *static_cast<kit::ListCtrl*>(d->getDlgItem(kList));
    for (int i = 0; i < kRows; ++i) addLogRow(list, i);
    QApplication::processEvents();
    int n = kRows;
    for (auto _ : state) {
        list.deleteItem(list.getItemCount() - 1);
        addLogRow(list, n++);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KitReplaceLastWithTop)->Unit(benchmark::kMicrosecond);

constexpr int kRefresh = 1000;

kit::ListCtrl::Row logRow(int n) {
    kit::ListCtrl::Row row;
    row.texts = {"start", "Data: 0x" + std::to_string(n & 0xFF), "0.0012345", "0.0000100"};
    row.image = n % 10;
    return row;
}

// A full list with its current index on the top row, where a click or the
// focus puts it.
std::unique_ptr<kit::Dialog> makeFullLog() {
    auto d = makeWindow();
    auto& list = *static_cast<kit::ListCtrl*>(d->getDlgItem(kList));
    for (int i = 0; i < kRows; ++i) addLogRow(list, i);
    list.selectItem(0);
    list.selectItem(-1);
    QApplication::processEvents();
    return d;
}

// A refresh as the device window does it: the new entries on top in one
// step, the rows past the buffer size out at the bottom, then the event loop
// lays the view out once.
void BM_KitRefresh1000IntoFull5000(benchmark::State& state) {
    auto d = makeFullLog();
    auto& list = *static_cast<kit::ListCtrl*>(d->getDlgItem(kList));
    int n = kRows;
    for (auto _ : state) {
        std::vector<kit::ListCtrl::Row> rows;
        for (int i = 0; i < kRefresh; ++i) rows.push_back(logRow(n++));
        list.insertOnTop(std::move(rows), kRows);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kRefresh);
}
BENCHMARK(BM_KitRefresh1000IntoFull5000)->Unit(benchmark::kMillisecond);

// The same one row at a time: the last row out, an entry in on top.
void BM_KitRefresh1000IntoFull5000RowByRow(benchmark::State& state) {
    auto d = makeFullLog();
    auto& list = *static_cast<kit::ListCtrl*>(d->getDlgItem(kList));
    int n = kRows;
    for (auto _ : state) {
        for (int i = 0; i < kRefresh; ++i) {
            list.deleteItem(list.getItemCount() - 1);
            addLogRow(list, n++);
        }
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kRefresh);
}
BENCHMARK(BM_KitRefresh1000IntoFull5000RowByRow)->Unit(benchmark::kMillisecond);

// Sizing every column to its contents, as each show of a device window does.
void BM_KitAutoSizeColumns5000(benchmark::State& state) {
    auto d = makeWindow();
    auto& list = *static_cast<kit::ListCtrl*>(d->getDlgItem(kList));
    for (int i = 0; i < kRows; ++i) addLogRow(list, i);
    for (auto _ : state) list.autoSizeColumns(-1);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_KitAutoSizeColumns5000)->Unit(benchmark::kMillisecond);

void addTableRow(QTableWidget& t, int n) {
    t.insertRow(0);
    t.setItem(0, 0, new QTableWidgetItem("start"));
    t.setItem(0, 1, new QTableWidgetItem(QString("Data: 0x%1").arg(n & 0xFF)));
    t.setItem(0, 2, new QTableWidgetItem("0.0012345"));
    t.setItem(0, 3, new QTableWidgetItem("0.0000100"));
}

void BM_PeerTableWidgetInsert5000OnTop(benchmark::State& state) {
    QTableWidget t(0, 4);
    t.resize(400, 200);
    t.show();
    for (auto _ : state) {
        t.setRowCount(0);
        for (int i = 0; i < kRows; ++i) addTableRow(t, i);
        QApplication::processEvents();
        benchmark::DoNotOptimize(t.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PeerTableWidgetInsert5000OnTop)->Unit(benchmark::kMillisecond);

void BM_PeerTableWidgetReplaceLastWithTop(benchmark::State& state) {
    QTableWidget t(0, 4);
    t.resize(400, 200);
    t.show();
    for (int i = 0; i < kRows; ++i) addTableRow(t, i);
    QApplication::processEvents();
    int n = kRows;
    for (auto _ : state) {
        t.removeRow(t.rowCount() - 1);
        addTableRow(t, n++);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerTableWidgetReplaceLastWithTop)->Unit(benchmark::kMicrosecond);

void BM_PeerTableWidgetRefresh1000IntoFull5000(benchmark::State& state) {
    QTableWidget t(0, 4);
    t.resize(400, 200);
    t.show();
    for (int i = 0; i < kRows; ++i) addTableRow(t, i);
    t.setCurrentCell(0, 0);
    QApplication::processEvents();
    int n = kRows;
    for (auto _ : state) {
        for (int i = 0; i < kRefresh; ++i) {
            t.removeRow(t.rowCount() - 1);
            addTableRow(t, n++);
        }
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kRefresh);
}
BENCHMARK(BM_PeerTableWidgetRefresh1000IntoFull5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
