#include "RealTime.h"

#include "sampleproc/stretch/HalfBinRealFft.h"

#include <dlfcn.h>

#include <random>
#include <vector>

// The stretcher's half-bin transform beside FFTW's real transform of the same length, planned
// with FFTW_ESTIMATE (no measuring, as a program that plans at load would). Both run in turn in
// one loop, so the ratio holds under whatever load the machine has. The aim is 1.5 at every
// length the stretcher picks (3072 at 22.05 kHz, 4096 at 26.04 and 32 kHz, 5120 at 40 kHz,
// 6144 at 44.1 and 48 kHz, 12,288 at 88.2 and 96 kHz).
//
// Debian's runtime package of FFTW has no headers, so its few entry points are looked up by
// name; the benchmark says so and skips when the library is not installed.

namespace
{
constexpr double aimRatio = 1.5;
constexpr unsigned fftwEstimate = 1u << 6;

struct Fftw
{
    using Plan = void*;
    using PlanRealToComplex = Plan (*) (int, float*, float (*)[2], unsigned);
    using Execute = void (*) (Plan);
    using DestroyPlan = void (*) (Plan);

    Fftw()
    {
        handle = dlopen ("libfftw3f.so.3", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        planRealToComplex = reinterpret_cast<PlanRealToComplex> (dlsym (handle, "fftwf_plan_dft_r2c_1d"));
        execute = reinterpret_cast<Execute> (dlsym (handle, "fftwf_execute"));
        destroyPlan = reinterpret_cast<DestroyPlan> (dlsym (handle, "fftwf_destroy_plan"));
    }

    ~Fftw()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    bool isLoaded() const noexcept { return planRealToComplex != nullptr && execute != nullptr && destroyPlan != nullptr; }

    void* handle = nullptr;
    PlanRealToComplex planRealToComplex = nullptr;
    Execute execute = nullptr;
    DestroyPlan destroyPlan = nullptr;
};

void BM_HalfBinTransformBesideFftw (benchmark::State& state)
{
    static Fftw fftw;
    if (! fftw.isLoaded())
    {
        state.SkipWithError ("FFTW (libfftw3f.so.3) is not installed");
        return;
    }

    const auto n = static_cast<int> (state.range (0));
    std::vector<float> frame (static_cast<size_t> (n));
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (auto& x : frame)
        x = noise (generator);

    tulo::HalfBinRealFft own;
    own.configure (n);
    std::vector<tulo::ComplexFloat> bands (static_cast<size_t> (n / 2));

    std::vector<float> fftwInput (frame);
    std::vector<float> fftwOutput (static_cast<size_t> (n + 2));
    auto* plan = fftw.planRealToComplex (n, fftwInput.data(), reinterpret_cast<float (*)[2]> (fftwOutput.data()), fftwEstimate);

    double ownSeconds = 0.0, fftwSeconds = 0.0;
    constexpr int transformsPerTurn = 16;
    for (auto _ : state)
    {
        auto started = tulo::bench::threadCpuSeconds();
        for (int i = 0; i < transformsPerTurn; ++i)
        {
            own.forward (frame.data(), bands.data());
            benchmark::DoNotOptimize (bands.data());
            benchmark::ClobberMemory();
        }
        const auto middle = tulo::bench::threadCpuSeconds();
        ownSeconds += middle - started;
        for (int i = 0; i < transformsPerTurn; ++i)
        {
            fftw.execute (plan);
            benchmark::DoNotOptimize (fftwOutput.data());
            benchmark::ClobberMemory();
        }
        fftwSeconds += tulo::bench::threadCpuSeconds() - middle;
    }
    fftw.destroyPlan (plan);

    const auto transforms = static_cast<double> (state.iterations()) * transformsPerTurn;
    const auto ratio = ownSeconds / fftwSeconds;
    state.counters["own_us"] = 1.0e6 * ownSeconds / transforms;
    state.counters["fftw_estimate_us"] = 1.0e6 * fftwSeconds / transforms;
    state.counters["ratio"] = ratio;
    tulo::bench::reportAim (state, aimRatio, ratio <= aimRatio);
}
} // namespace

BENCHMARK (BM_HalfBinTransformBesideFftw)->ArgName ("length")->Arg (3072)->Arg (4096)->Arg (5120)->Arg (6144)->Arg (8192)->Arg (12288)->Unit (benchmark::kMicrosecond);
