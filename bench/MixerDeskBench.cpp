/*
 * Measures three costs of the mixer desk against one shared fixture: ticking and painting the
 * meters, repainting everything, and refreshing the strips. The fixture builds a processor with
 * loaded pads, a view model over its state and a desk over that model, then paints once before a
 * benchmark starts timing. Painting goes into an offscreen image, so no window is needed. Each
 * benchmark sums thread CPU time over its own loop and divides the mean by one frame.
 */
#include "RealTime.h"

#include "edit/effects/EffectsController.h"
#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/mixer/MixerDeskComponent.h"
#include "ui/mixer/MixerViewModel.h"

#include <memory>

// A 1600 x 900 mixer desk over 32 loaded pads in 8 groups: one 33 ms tick of every meter on
// screen (the taps read lock-free, levels moving) with the meters' dirty areas painted, one
// full repaint, and one refresh of the strips in the All view. Figures are fractions of a
// 16.7 ms frame; the aims are 5 %, 40 % and 10 %.

namespace
{
constexpr double frameSeconds = 1.0 / 60.0;
constexpr int width = 1600, height = 900;

// Owns the whole chain from processor to model to desk. The desk holds a raw pointer to the model,
// and callbacks in both refer to the processor's effects controller, so they must go in the
// reverse order of building. The meter callback also captures this object's address, so a Desk has
// to stay where it was built.
struct Desk
{
    Desk() : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-bench-home", {}))
    {
        // The folder exists and HOME points to it before the processor is built, so anything that
        // looks up HOME from then on finds the scratch folder.
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        MachineAssets::acquire();
        processor = std::make_unique<PluginProcessor>();
        auto& engine = processor->getAudioEngine();
        // All 32 pads share this one short buffer through the same key.
        engine.getSampleCache().store ("bench:hit", std::make_unique<juce::AudioBuffer<float>> (1, 256), 26040.0);
        for (int pad = 0; pad < 32; ++pad)
        {
            auto* parameters = processor->getPadManager().getPadParametersByIndex (pad);
            parameters->assignSampleId ("bench:hit");
            // Groups count from 1 and take four pads each: pads 0, 8, 16 and 24 land in group 1,
            // pads 7, 15, 23 and 31 in group 8.
            parameters->setMixGroup (pad % 8 + 1);
        }

        auto& effects = processor->getEffectsController();
        tulo::MixerViewModel::Services services;
        services.padManager = &processor->getPadManager();
        services.groupModel = &processor->getPadGroupModel();
        services.mixModel = &processor->getMasterStripModel();
        services.sequencerModel = &processor->getSequencerModel();
        services.chainTreeFor = [&effects] (tulo::EffectChainTarget target, int index)
        { return effects.chainTree (target, index); };
        services.projectState = processor->getProjectState();
        model = std::make_unique<tulo::MixerViewModel> (std::move (services));

        desk = std::make_unique<tulo::MixerDeskComponent>();
        tulo::MixerDeskComponent::Services deskServices;
        deskServices.readMeter = [this] (const tulo::MixerStripRef& strip, bool)
        {
            // Levels that move every read, as a playing kit makes them.
            auto& tap = processor->getAudioEngine().getMeterBank()[static_cast<std::size_t> (strip.kind == 2 ? strip.index : 64)];
            // The remainder steps by 19 per read, modulo 100: the first read gives 0.2 + 0.7 *
            // 0.19 = 0.333, the second 0.466. Levels stay between 0.2 and 0.893, and consecutive
            // reads always differ.
            const auto level = 0.2f + 0.7f * static_cast<float> ((++reads * 7919) % 100) / 100.0f;
            tap.peakLeft.store (level);
            tap.peakRight.store (level * 0.9f);
            tap.peakMid.store (level * 0.95f);
            return tap.read();
        };
        deskServices.effectChainFor = [&effects] (tulo::EffectChainTarget target, int index)
        { return effects.chainTree (target, index); };
        desk->setServices (std::move (deskServices));
        desk->setViewModel (model.get());
        desk->setSize (width, height);
        // Index -1 stands for the master strip, which lies outside the pool; the tick benchmark
        // walks the strips in the same way.
        for (int i = -1; i < desk->getPoolSize(); ++i)
        {
            auto& strip = i < 0 ? desk->getMasterStrip() : *desk->getPoolStrip (i);
            // The desk is never placed in a window here, so the meters are told that they are
            // showing.
            strip.getMeter().isOnScreen = []
            { return true; };
        }
        // Takes the first paint's one-off work out of the timed loops.
        paintAll();
    }

    ~Desk()
    {
        // Desk first, then the model it points to, then the processor both reach into; the assets
        // and the folder go once their users are gone.
        desk.reset();
        model.reset();
        processor.reset();
        MachineAssets::releaseAll();
        home.deleteRecursively();
    }

    // The area is in the component's own coordinates, which match the image's because the desk is
    // drawn at its origin.
    void paint (juce::Component& component, juce::Rectangle<int> area)
    {
        juce::Graphics g (frame);
        g.reduceClipRegion (area);
        component.paintEntireComponent (g, false);
    }

    void paintAll() { paint (*desk, desk->getLocalBounds()); }

    juce::File home;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<tulo::MixerViewModel> model;
    std::unique_ptr<tulo::MixerDeskComponent> desk;
    juce::Image frame { juce::Image::ARGB, width, height, true };
    int reads = 0;
};

void BM_MixerDeskMeterTick (benchmark::State& state)
{
    Desk desk;
    double total = 0.0;
    int ticks = 0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        for (int i = -1; i < desk.desk->getPoolSize(); ++i)
        {
            auto& strip = i < 0 ? desk.desk->getMasterStrip() : *desk.desk->getPoolStrip (i);
            auto& meter = strip.getMeter();
            meter.tick();
            // Converts the meter's bounds to desk coordinates and paints from the desk down, so
            // whatever lies behind the meter is counted too.
            desk.paint (*desk.desk, desk.desk->getLocalArea (&meter, meter.getLocalBounds()));
        }
        total += tulo::bench::threadCpuSeconds() - start;
        ++ticks;
    }
    // The lower limit of 1 avoids dividing by zero if the loop never ran. As an example, 30 ticks
    // taking 0.015 s in total are 0.0005 s each, or 0.03 of a frame.
    const auto fraction = total / juce::jmax (1, ticks) / frameSeconds;
    state.counters["tick_frame_fraction"] = fraction;
    tulo::bench::reportAim (state, 0.05, fraction < 0.05);
}
BENCHMARK (BM_MixerDeskMeterTick)->Unit (benchmark::kMillisecond)->Iterations (30);

void BM_MixerDeskFullRepaint (benchmark::State& state)
{
    Desk desk;
    double total = 0.0;
    int paints = 0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        desk.paintAll();
        total += tulo::bench::threadCpuSeconds() - start;
        ++paints;
    }
    const auto fraction = total / juce::jmax (1, paints) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    tulo::bench::reportAim (state, 0.40, fraction < 0.40);
}
BENCHMARK (BM_MixerDeskFullRepaint)->Unit (benchmark::kMillisecond)->Iterations (10);

void BM_MixerDeskRefreshAllPads (benchmark::State& state)
{
    Desk desk;
    double total = 0.0;
    int refreshes = 0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        // Nothing in the model is changed between passes, and no painting is timed.
        desk.desk->refreshStrips();
        total += tulo::bench::threadCpuSeconds() - start;
        ++refreshes;
    }
    const auto fraction = total / juce::jmax (1, refreshes) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    tulo::bench::reportAim (state, 0.10, fraction < 0.10);
}
BENCHMARK (BM_MixerDeskRefreshAllPads)->Unit (benchmark::kMillisecond)->Iterations (20);
} // namespace
