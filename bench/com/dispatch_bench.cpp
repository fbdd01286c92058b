// Late-bound property puts and gets through IDispatch::Invoke against the same accessors called early
// bound through the slots of the dual interface _UserControl1, on one control created from the built
// Pendlow.so through a scratch registry.
//
//     build/bin/dispatch_bench build/bin/Pendlow.so --benchmark_repetitions=10
//         --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

#include "dialogctl/pendlow.h"

#include "platform/com/com.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Times four operations, an integer put and get and a string put and get, each once through the
// Invoke helpers and once through the vtable slot, so the gap within a pair is the cost of late
// binding. The main function registers the module, creates the control and stores it in this
// pointer. The benchmarks use the pointer without checking it, so they have to run after that
// creation and before the final Release.
_UserControl1* control = nullptr;

// The cast works because a dual interface begins with the IDispatch slots, so the same pointer
// serves both views. It adds no reference, and callers must not release the result.
IDispatch* late() {
    return reinterpret_cast<IDispatch*>(control);
}

HRESULT invokePut(DISPID id, VARIANT& value) {
    // Automation expects the new value of a property put as a named argument with this reserved
    // id, hence one argument and one name in the counts below.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    return late()->lpVtbl->Invoke(late(), id, &IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params,
                                  nullptr, nullptr, nullptr);
}

// The caller owns what arrives in result and must clear it when it holds a string.
HRESULT invokeGet(DISPID id, VARIANT& result) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return late()->lpVtbl->Invoke(late(), id, &IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                  &result, nullptr, nullptr);
}

void InvokePutInteger(benchmark::State& state) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I2;
    for (auto _ : state) {
        value.iVal = static_cast<SHORT>(state.iterations());
        benchmark::DoNotOptimize(invokePut(DISPID_UserControl1_FilterIndex, value));
    }
}

void DirectPutInteger(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            control->lpVtbl->put_FilterIndex(control, static_cast<SHORT>(state.iterations())));
}

void InvokeGetInteger(benchmark::State& state) {
    VARIANT result;
    for (auto _ : state) {
        benchmark::DoNotOptimize(invokeGet(DISPID_UserControl1_FilterIndex, result));
        benchmark::DoNotOptimize(result.iVal);
    }
}

void DirectGetInteger(benchmark::State& state) {
    SHORT value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(control->lpVtbl->get_FilterIndex(control, &value));
        benchmark::DoNotOptimize(value);
    }
}

void InvokePutString(benchmark::State& state) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    // One string serves the whole loop, so its allocation is not timed. An input argument stays
    // the caller's, which is why it is freed once, after the loop.
    value.bstrVal = SysAllocString(u"Text Files Only | *.txt|");
    for (auto _ : state)
        benchmark::DoNotOptimize(invokePut(DISPID_UserControl1_Filter, value));
    VariantClear(&value);
}

void DirectPutString(benchmark::State& state) {
    BSTR text = SysAllocString(u"Text Files Only | *.txt|");
    for (auto _ : state)
        benchmark::DoNotOptimize(control->lpVtbl->put_Filter(control, text));
    SysFreeString(text);
}

void InvokeGetString(benchmark::State& state) {
    VARIANT result;
    for (auto _ : state) {
        benchmark::DoNotOptimize(invokeGet(DISPID_UserControl1_Filter, result));
        // Each get hands over a new string, which must be freed before result is reused. The free
        // is timed here and in DirectGetString alike, so the pair stays comparable.
        VariantClear(&result);
    }
}

void DirectGetString(benchmark::State& state) {
    BSTR text = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(control->lpVtbl->get_Filter(control, &text));
        SysFreeString(text);
    }
}

BENCHMARK(InvokePutInteger);
BENCHMARK(DirectPutInteger);
BENCHMARK(InvokeGetInteger);
BENCHMARK(DirectGetInteger);
BENCHMARK(InvokePutString);
BENCHMARK(DirectPutString);
BENCHMARK(InvokeGetString);
BENCHMARK(DirectGetString);

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dispatch_bench <Pendlow.so> [benchmark options]\n");
        return 2;
    }
    // A registry of our own, never the user's.
    char sandbox[] = "/tmp/pendlow-bench-XXXXXX";
    // Fills in the X's in place, so the name has to be a writable array.
    if (!::mkdtemp(sandbox))
        return 2;
    ::setenv("XDG_DATA_HOME", sandbox, 1);
    // An absolute path keeps dlopen from searching the library directories, as it would for a name
    // without a slash.
    const std::string module = std::filesystem::canonical(argv[1]).string();
    void* library = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto registerServer =
        library ? reinterpret_cast<ComDllRegisterServerFunction>(::dlsym(library, "DllRegisterServer"))
                : nullptr;
    if (!registerServer || FAILED(registerServer())) {
        std::fprintf(stderr, "dispatch_bench: cannot register %s\n", module.c_str());
        return 1;
    }
    if (FAILED(ComCreateInstanceFromProgID(PENDLOW_PROGID, &IID__UserControl1,
                                           reinterpret_cast<void**>(&control)))) {
        std::fprintf(stderr, "dispatch_bench: cannot create the control\n");
        return 1;
    }
    // Drops the module path: with four arguments, the library sees three, starting with the
    // program name now in slot 1.
    argv[1] = argv[0];
    int benchArgc = argc - 1;
    benchmark::Initialize(&benchArgc, argv + 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    control->lpVtbl->Release(control);
    std::filesystem::remove_all(sandbox);
    return 0;
}
