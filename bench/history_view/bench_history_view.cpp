// The history tree of the main window: THistoryPage::UpdateHistory over a full upload of
// 65,535 events, against a plain copy of the list (the floor) and against
// filling a QStandardItemModel with one item per cell (the usual widget-list
// approach the model/view list replaces). Run offscreen.
#include "HistoryPage.h"
#include "HistoryView.h"
#include "Log.h"
#include "Main.h"
#include "Settings.h"
#include "WindowBenchMain.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEvents = 65535;

THistoryList MakeHistory()
{
    THistoryList list;
    list.reserve(kEvents);
    for (int i = 0; i < kEvents; ++i) {
        THistoryTrame e;
        e.EventTime = 1 + i / 4;
        e.EventType = i % 9; // every kind, support events included
        e.EventValue = i % 4;
        e.logNumber = i + 1;
        list.append(e);
    }
    return list;
}

THistoryHeader MakeHeader()
{
    THistoryHeader h{};
    h[0] = 20000;
    h[1] = 500;
    h[2] = 20000; // nothing before the last reset: every event is listed
    h[9] = kEvents;
    return h;
}

void BM_CopyList(benchmark::State& state)
{
    const THistoryList list = MakeHistory();
    for (auto _ : state) {
        std::vector<THistoryTrame> copy(list.begin(), list.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_UpdateHistory(benchmark::State& state)
{
    TMainWindow window;
    THistoryPage& page = *window.HistoryPage();
    page.BeginDownload(MakeHeader());
    page.Events() = MakeHistory();
    window.resize(898, 681);
    window.show();
    for (auto _ : state) {
        page.UpdateHistory();
        QCoreApplication::processEvents(); // the tree repaints what it shows
    }
    state.counters["rows"] = double(window.findChild<QTreeView*>(QStringLiteral("HistoryTree"))->model()->rowCount());
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_StandardItemModel(benchmark::State& state)
{
    const THistoryList list = MakeHistory();
    const THistoryHeader header = MakeHeader();
    QStandardItemModel model;
    QTreeView view;
    view.setModel(&model);
    view.resize(800, 400);
    view.show();
    for (auto _ : state) {
        model.clear();
        const std::vector<THistoryData> rows = BuildHistoryRows(list, header);
        for (const THistoryData& d : rows) {
            model.appendRow({new QStandardItem(QString::number(d.logNumber)),
                             new QStandardItem(QString::number(d.displaytime)), new QStandardItem(d.Alarm),
                             new QStandardItem(d.Mode), new QStandardItem(d.Angle), new QStandardItem(d.Support)});
        }
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

BENCHMARK(BM_CopyList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardItemModel)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWindowBenchmarks(argc, argv);
}
