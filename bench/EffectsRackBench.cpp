/*
 * Times three paths of a real rack: painting it whole, ticking it with its faceplates, and
 * rebuilding it. Each benchmark makes its own Rack fixture, which builds a processor, fills a
 * chain, opens the rack on it and paints once before any timing starts. The loops then call the
 * component's methods directly and sum thread CPU time around those calls. The mean per pass,
 * divided by the frame length, goes out as a counter and is compared with the aim.
 */
#include "RealTime.h"

#include "edit/effects/EffectsController.h"
#include "processor/PluginProcessor.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/rack/EffectsRackComponent.h"
#include "ui/rack/RackBay.h"

#include <memory>

// A 1280 x 800 effects rack on a pad chain of eight faceplates: one full repaint (caches
// built), one 66 ms tick with every faceplate's meter ticking and its dirty areas painted, and
// one rebuild after a chain change. Figures are fractions of a 16.7 ms frame; the aims are
// 40 %, 2 % and 25 %.

namespace
{
constexpr double frameSeconds = 1.0 / 60.0;
constexpr int width = 1280, height = 800;

struct Rack
{
    Rack() : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-bench-home", {}))
    {
        // HOME must point at the temporary folder before the processor is constructed, or its
        // constructor would still see the real one.
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        MachineAssets::acquire();
        processor = std::make_unique<PluginProcessor>();
        auto& effects = processor->getEffectsController();
        for (const auto type : { 8, 28, 1, 7, 15, 17, 20, 23 })
            effects.addEffect (tulo::EffectChainTarget::pad, 0, static_cast<tulo::EffectType> (type), -1);
        rack = std::make_unique<tulo::EffectsRackComponent> (*processor);
        rack->setSize (width, height);
        rack->openForTarget (0, 0);
        // The benchmarks call timerCallback themselves, so the rack's own timer must not add
        // ticks.
        rack->stopTimer();
        rack->getViewport().setViewPosition (0, 0);
        paintAll();
    }

    ~Rack()
    {
        // The rack holds on to the processor it was built from, so it goes first. The explicit
        // resets also make both end before the assets are released and the folder is deleted,
        // which member destruction would do too late.
        rack.reset();
        processor.reset();
        MachineAssets::releaseAll();
        home.deleteRecursively();
    }

    // The area is in the component's own coordinates, with its top left at the image's origin.
    void paint (juce::Component& component, juce::Rectangle<int> area)
    {
        juce::Graphics g (frame);
        g.reduceClipRegion (area);
        component.paintEntireComponent (g, false);
    }

    void paintAll() { paint (*rack, rack->getLocalBounds()); }

    juce::File home;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<tulo::EffectsRackComponent> rack;
    juce::Image frame { juce::Image::ARGB, width, height, true };
};

void BM_EffectsRackFullRepaint (benchmark::State& state)
{
    Rack rack;
    double total = 0.0;
    int paints = 0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        rack.paintAll();
        total += tulo::bench::threadCpuSeconds() - start;
        ++paints;
    }
    // For example, ten paints taking 50 ms in all average 5 ms, a fraction of 0.30.
    const auto fraction = total / juce::jmax (1, paints) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    tulo::bench::reportAim (state, 0.40, fraction < 0.40);
}
BENCHMARK (BM_EffectsRackFullRepaint)->Unit (benchmark::kMillisecond)->Iterations (10);

void BM_EffectsRackTickWithMeters (benchmark::State& state)
{
    Rack rack;
    double total = 0.0;
    int ticks = 0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        rack.rack->timerCallback();
        for (int bay = 0; bay < tulo::EffectsRackComponent::numBays; ++bay)
        {
            // meterBounds is in the faceplate's coordinates, so getLocalArea maps it to the
            // rack's. Painting from the rack includes whatever lies behind the meter. Each
            // non-empty meter is painted on every tick, whether or not its callback asked for a
            // repaint.
            auto& plate = rack.rack->getBay (bay).getFaceplate();
            plate.timerCallback();
            if (! plate.meterBounds().isEmpty())
                rack.paint (*rack.rack, rack.rack->getLocalArea (&plate, plate.meterBounds()));
        }
        total += tulo::bench::threadCpuSeconds() - start;
        ++ticks;
    }
    const auto fraction = total / juce::jmax (1, ticks) / frameSeconds;
    state.counters["tick_frame_fraction"] = fraction;
    tulo::bench::reportAim (state, 0.02, fraction < 0.02);
}
BENCHMARK (BM_EffectsRackTickWithMeters)->Unit (benchmark::kMillisecond)->Iterations (15);

void BM_EffectsRackRebuildAfterChainChange (benchmark::State& state)
{
    Rack rack;
    double total = 0.0;
    int rebuilds = 0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        // Only the rebuild is timed; no paint follows it here.
        rack.rack->rebuild();
        total += tulo::bench::threadCpuSeconds() - start;
        ++rebuilds;
    }
    const auto fraction = total / juce::jmax (1, rebuilds) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    tulo::bench::reportAim (state, 0.25, fraction < 0.25);
}
BENCHMARK (BM_EffectsRackRebuildAfterChainChange)->Unit (benchmark::kMillisecond)->Iterations (10);
} // namespace
