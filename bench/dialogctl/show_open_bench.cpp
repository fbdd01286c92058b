// The control's share of "&Open File": ShowOpen through Invoke with a system function that confirms at
// once, so that what is timed is building the record, its single-byte copy and back, and the collections
// of the answer, for each buffer form.
//
//     build/bin/show_open_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//         --benchmark_report_aggregates_only=true

#include "dialogctl/pendlow.h"
#include "dialogctl/system_dialogs.h"
#include "dialogctl/user_control_object.h"

#include "platform/com/cpp/values.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

BOOL confirm(LPOPENFILENAMEA record) {
    static const char answer[] = "/home/user/docs/notes.txt\0";
    std::memcpy(record->lpstrFile, answer, sizeof answer);
    return 1;
}
template <class Record> BOOL cancel(Record*) {
    return 0;
}
const pendlow::SystemDialogFunctions table{confirm, confirm, cancel, cancel, cancel, cancel};

void showOpen(benchmark::State& state, bool multiSelect) {
    pendlow::installSystemDialogs(&table);
    auto object = com::make<pendlow::UserControlObject>();
    object->InitProperties();
    auto* control = reinterpret_cast<IDispatch*>(object->as<_UserControl1>());
    const com::Variant multiple = com::Variant::fromBool(multiSelect);
    const com::Variant filter = com::Variant::fromString(u"Text Files Only | *.txt|");
    ComDispatchPut(control, DISPID_UserControl1_MultiSelect, &multiple.get(), nullptr);
    ComDispatchPut(control, DISPID_UserControl1_Filter, &filter.get(), nullptr);
    for (auto _ : state) {
        com::Variant result;
        if (FAILED(ComDispatchCall(control, DISPID_UserControl1_ShowOpen, nullptr, 0, result.put(), nullptr)))
            state.SkipWithError("ShowOpen failed");
    }
    pendlow::installSystemDialogs(nullptr);
}

void ShowOpenSingleForm(benchmark::State& state) {
    showOpen(state, false);
}
void ShowOpenMultipleForm(benchmark::State& state) {
    showOpen(state, true);
}

} // namespace

BENCHMARK(ShowOpenSingleForm);
BENCHMARK(ShowOpenMultipleForm);
BENCHMARK_MAIN();
