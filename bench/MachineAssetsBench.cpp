#include "RealTime.h"

#include "EmbeddedResources.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/face/assets/ScaledImageCache.h"

#include <malloc.h>

#include <array>

// Decoding the machine's artwork when the first processor of a process starts should take
// under half a second and hold under 150 MB (the effect faceplates wait for their first use).
// The embedded table the binaries carry should stay under 40 MB.
// Once decoded, a face frame at display scale 2 that draws its 8 pads and 20 keys from their
// scaled copies should take under 5 % of a 16 ms frame.

namespace
{
double heapMegabytes()
{
    const auto info = mallinfo2();
    return static_cast<double> (info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

/** The first acquire of the process: the one a host pays when it opens the first instance. */
struct FirstAcquire
{
    double seconds = 0.0, megabytes = 0.0;

    FirstAcquire()
    {
        const auto heapBefore = heapMegabytes();
        const auto start = tulo::bench::wallSeconds();
        MachineAssets::acquire();
        seconds = tulo::bench::wallSeconds() - start;
        megabytes = heapMegabytes() - heapBefore;
        MachineAssets::releaseAll();
    }
};

const FirstAcquire& firstAcquire()
{
    static const FirstAcquire first;
    return first;
}

void BM_MachineAssetsAcquire (benchmark::State& state)
{
    const auto& first = firstAcquire();
    double seconds = 0.0, megabytes = 0.0;
    for (auto _ : state)
    {
        const auto heapBefore = heapMegabytes();
        const auto start = tulo::bench::wallSeconds();
        MachineAssets::acquire();
        seconds = juce::jmax (seconds, tulo::bench::wallSeconds() - start);
        megabytes = juce::jmax (megabytes, heapMegabytes() - heapBefore);

        state.PauseTiming();
        MachineAssets::releaseAll();
        state.ResumeTiming();
    }

    state.counters["first_acquire_seconds"] = first.seconds;
    state.counters["first_acquire_mb"] = first.megabytes;
    state.counters["acquire_seconds"] = seconds;
    state.counters["held_mb"] = megabytes;
    const auto worstSeconds = juce::jmax (first.seconds, seconds);
    const auto worstMegabytes = juce::jmax (first.megabytes, megabytes);
    tulo::bench::reportAim (state, 0.5, worstSeconds < 0.5 && worstMegabytes < 150.0);
}
BENCHMARK (BM_MachineAssetsAcquire)->Unit (benchmark::kMillisecond)->Iterations (5);

void BM_EmbeddedTableBytes (benchmark::State& state)
{
    double bytes = 0.0;
    for (auto _ : state)
    {
        bytes = 0.0;
        for (int i = 0; i < EmbeddedResources::resourceCount; ++i)
        {
            int size = 0;
            benchmark::DoNotOptimize (EmbeddedResources::lookupByName (EmbeddedResources::resourceNames[i], size));
            bytes += size;
        }
    }
    const auto megabytes = bytes / (1024.0 * 1024.0);
    state.counters["embedded_mb"] = megabytes;
    tulo::bench::reportAim (state, 40.0, megabytes < 40.0);
}
BENCHMARK (BM_EmbeddedTableBytes)->Iterations (1);

void BM_FaceDrawsPadsAndKeysFromCaches (benchmark::State& state)
{
    MachineAssets::acquire();
    {
        constexpr float scale = 2.0f;
        juce::Image frame (juce::Image::ARGB, 1100 * 2, 560 * 2, true);
        juce::Graphics g (frame);
        g.addTransform (juce::AffineTransform::scale (scale));

        std::array<tulo::ui::ScaledImageCache, 8> pads;
        std::array<tulo::ui::ScaledImageCache, 20> keys;
        const auto drawFace = [&]
        {
            for (int i = 0; i < 8; ++i)
                pads[static_cast<size_t> (i)].draw (g, MachineAssets::pad(), { 20.0f + static_cast<float> (i) * 130.0f, 300.0f, 120.0f, 120.0f }, scale);
            for (int i = 0; i < 20; ++i)
                keys[static_cast<size_t> (i)].draw (g, MachineAssets::button (i % 3 == 0), { 20.0f + static_cast<float> (i % 10) * 54.0f, 120.0f + static_cast<float> (i / 10) * 56.0f, 48.0f, 46.0f }, scale);
        };

        drawFace(); // the copies are made once, before the frames measured
        double cpu = 0.0;
        for (auto _ : state)
        {
            const auto start = tulo::bench::threadCpuSeconds();
            drawFace();
            cpu += tulo::bench::threadCpuSeconds() - start;
        }

        const auto perFrame = cpu / static_cast<double> (state.iterations());
        const auto fraction = perFrame / 0.016;
        state.counters["frame_fraction"] = fraction;
        tulo::bench::reportAim (state, 0.05, fraction < 0.05);
    }
    MachineAssets::releaseAll();
}
BENCHMARK (BM_FaceDrawsPadsAndKeysFromCaches)->Unit (benchmark::kMicrosecond);
} // namespace
