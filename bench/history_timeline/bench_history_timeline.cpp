// The history timeline over a full upload of 65,535 events: building its bands
// and marks, and drawing it whole (no cache: every paint walks the bands and
// marks), against painting the bare history table of the same rows at the
// page's size. The goal: a full draw well under 100 ms. Run offscreen.
#include "HistoryTimeline.h"
#include "HistoryView.h"
#include "WindowBenchMain.h"

#include <QHeaderView>
#include <QImage>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEvents = 65535;
constexpr int kWidth = 1000;

// A busy pump: mode, angle and firmness changes and alarms of several kinds,
// a few events an hour.
THistoryList MakeHistory()
{
    THistoryList list;
    list.reserve(kEvents);
    for (int i = 0; i < kEvents; ++i) {
        THistoryTrame e;
        e.EventTime = 1 + i / 3;
        switch (i % 5) {
        case 0:
            e.EventType = int(TEventType::Mode);
            e.EventValue = 1 + (i / 5) % 3;
            break;
        case 1:
            e.EventType = int(TEventType::angle);
            e.EventValue = (i / 5) % 4;
            break;
        case 2:
            e.EventType = int(TEventType::regulation);
            e.EventValue = (i / 5) % 10;
            break;
        default:
            e.EventType = int(TEventType::Alarm);
            e.EventValue = (i / 5) % 14;
            break;
        }
        list.append(e);
    }
    return list;
}

THistoryHeader MakeHeader()
{
    THistoryHeader h{};
    h[0] = 22000;
    h[2] = 22000; // nothing before the last reset
    h[9] = kEvents;
    return h;
}

void BM_BuildTimeline(benchmark::State& state)
{
    const THistoryList list = MakeHistory();
    const THistoryHeader header = MakeHeader();
    for (auto _ : state) {
        TTimelineData data = BuildTimeline(list, header);
        benchmark::DoNotOptimize(data.alarms.data());
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_DrawTimeline(benchmark::State& state)
{
    THistoryTimeline timeline;
    timeline.setData(BuildTimeline(MakeHistory(), MakeHeader()));
    timeline.resize(kWidth, timeline.sizeHint().height());
    QImage image(timeline.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        timeline.render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["alarm_rows"] = double(timeline.data().alarmKinds().size());
    state.counters["height"] = timeline.height();
    state.SetItemsProcessed(state.iterations() * kEvents);
}

// The floor: the table of the same history, as the page shows it, painted.
void BM_DrawTable(benchmark::State& state)
{
    THistoryModel model;
    model.setRows(BuildHistoryRows(MakeHistory(), MakeHeader()));
    QTreeView view;
    view.setModel(&model);
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setAlternatingRowColors(true);
    view.header()->setSectionResizeMode(THistoryModel::ColAlarm, QHeaderView::Stretch);
    view.resize(kWidth, 400);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = double(model.rowCount());
}

BENCHMARK(BM_BuildTimeline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTimeline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWindowBenchmarks(argc, argv);
}
