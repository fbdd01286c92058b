// The runtime's own files: loading a host's saved property bag of growing size (the time per line stays
// flat when loading is linear), and finding a class in a registry of 3,000 entries when the file has
// not changed since the last lookup against reading it afresh.
//
//     build/bin/persistence_bench --benchmark_repetitions=10
//         --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

#include "platform/com/com.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/time.h>
#include <unistd.h>

namespace {

std::string savedBag(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "Property" + std::to_string(i) + "=str:value number " + std::to_string(i) + "\n";
    return text;
}

void LoadPropertyBag(benchmark::State& state) {
    const std::string text = savedBag(int(state.range(0)));
    for (auto _ : state) {
        IPropertyBag* bag = nullptr;
        if (ComLoadPropertyBag(text.data(), text.size(), &bag) != S_OK) {
            state.SkipWithError("the saved data did not load");
            break;
        }
        bag->lpVtbl->Release(bag);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(LoadPropertyBag)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);

// A registry of its own under a scratch XDG_DATA_HOME, for the process's life.
class ScratchRegistry {
public:
    ScratchRegistry() {
        char pattern[] = "/tmp/vostrel-registry-bench-XXXXXX";
        m_root = ::mkdtemp(pattern);
        ::setenv("XDG_DATA_HOME", m_root.c_str(), 1);
        std::filesystem::create_directories(m_root + "/vostrel");
        std::ofstream file(m_root + "/vostrel/component-registry");
        for (unsigned i = 0; i < 3000; ++i) {
            const GUID guid = {0xA0000000u + i, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
            char clsid[COM_GUID_STRING_LENGTH + 1];
            ComGuidToString(&guid, clsid);
            file << "class\tclsid=" << clsid << "\tprogid=Bench.Class" << i << "\tmodule=/opt/bench/m" << i
                 << ".so\tcontrol=0\tcreatable=1\tmisc=0x00000000\ttoolbox=0\tthreading=apartment\n";
        }
    }
    ~ScratchRegistry() { std::filesystem::remove_all(m_root); }
    std::string file() const { return m_root + "/vostrel/component-registry"; }

private:
    std::string m_root;
};

ScratchRegistry& registry() {
    static ScratchRegistry scratch;
    return scratch;
}

void FindClass(benchmark::State& state, bool changeEachTime) {
    const std::string file = registry().file();
    ComClassEntry entry;
    for (auto _ : state) {
        if (changeEachTime) {
            // A new change time, as another program's rewrite would give: the lookup reads afresh.
            state.PauseTiming();
            ::utimes(file.c_str(), nullptr);
            state.ResumeTiming();
        }
        if (ComFindClassByProgId("Bench.Class2999", &entry) != S_OK) {
            state.SkipWithError("the class was not found");
            break;
        }
    }
}
BENCHMARK_CAPTURE(FindClass, unchanged_file, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FindClass, changed_file, true)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
