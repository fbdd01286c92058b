// Handler times of the rich-text box holding the 100 MiB benchmark text: a key press, a caret move, a
// mouse press (each the median of 1000), Find of a word near the end, and saving the whole text.
// The text file is named by VOSTREL_BENCH_TEXT (bench/text/run_benchmarks.sh makes it).
#include "platform/text/rich_text_box.h"
#include "platform/text/rich_text_view.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Drives one shared box with synthetic key and mouse events, a search and a save. Whichever
// benchmark runs first loads the text, and the others reuse the box with whatever earlier ones did
// to it, so letters typed by KeyPress are still there for later searches and saves. Each benchmark
// places the caret itself where its start matters.
std::unique_ptr<platform::RichTextBox> box; // destroyed before the application

platform::RichTextBox* loadedBox() {
    if (!box) box = [] {
        auto made = std::make_unique<platform::RichTextBox>();
        made->resize(480, 320);
        made->show();
        const char* path = std::getenv("VOSTREL_BENCH_TEXT");
        if (!path || !made->LoadFile(QString::fromLocal8Bit(path)))
            std::abort();
        // Painting and handling pending events here keeps the first display out of the first
        // measured handler.
        made->repaint();
        QApplication::processEvents();
        return made;
    }();
    return box.get();
}

void placeCaret(platform::RichTextBox* box, int position) {
    box->editor()->setSelection(std::uint64_t(position), std::uint64_t(position));
}

void KeyPress(benchmark::State& state) {
    auto* box = loadedBox();
    placeCaret(box, 10);
    int keyPresses = 0;
    QObject::connect(box, &platform::RichTextBox::KeyPress, [&](int&) { ++keyPresses; });
    for (auto _ : state)
        QTest::keyClick(box->editor(), 'a');
    benchmark::DoNotOptimize(keyPresses);
}
// One iteration per repetition makes each sample a single key press, so the reported median is
// over 1000 separate presses and not over averages.
BENCHMARK(KeyPress)->Iterations(1)->Repetitions(1000)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void CaretMove(benchmark::State& state) {
    auto* box = loadedBox();
    placeCaret(box, 10);
    // The function starts anew for each repetition, so with one iteration the measured key is
    // Right, from position 10. The flip takes effect only with more iterations.
    bool right = true;
    for (auto _ : state) {
        QTest::keyClick(box->editor(), right ? Qt::Key_Right : Qt::Key_Left);
        right = !right;
    }
}
BENCHMARK(CaretMove)->Iterations(1)->Repetitions(1000)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void MousePress(benchmark::State& state) {
    auto* box = loadedBox();
    QWidget* viewport = box->editor()->viewport();
    int x = 20;
    for (auto _ : state) {
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(x, 30));
        // The release is timed with the press, and leaves no button held for the next one.
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(x, 30));
        x = x == 20 ? 120 : 20;
    }
}
BENCHMARK(MousePress)->Iterations(1)->Repetitions(1000)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void FindNearTheEnd(benchmark::State& state) {
    auto* box = loadedBox();
    for (auto _ : state) {
        state.PauseTiming();
        // A successful search may move the selection, so the caret returns to the start, untimed,
        // before each one.
        placeCaret(box, 0);
        state.ResumeTiming();
        if (box->Find(QStringLiteral("QUETZALCOATL")) < 0)
            state.SkipWithError("word not found");
    }
}
BENCHMARK(FindNearTheEnd)->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void SaveWholeText(benchmark::State& state) {
    auto* box = loadedBox();
    // The variable is set by this point, since loadedBox aborts without it.
    const QString target = QString::fromLocal8Bit(std::getenv("VOSTREL_BENCH_TEXT")) + QStringLiteral(".saved");
    for (auto _ : state) {
        if (!box->SaveFile(target))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(SaveWholeText)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As a global, the box would otherwise outlive app, which is destroyed when main returns, and
    // a widget needs a living QApplication.
    box.reset();
    return 0;
}
