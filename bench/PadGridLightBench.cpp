#include "RealTime.h"

#include "engine/interfaces/IPadActivitySource.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "ui/face/PadGridComponent.h"
#include "ui/face/assets/MachineAssets.h"

#include <array>

// The pad grid's 16 ms activity tick while the engine plays all eight pads on and off: the
// tick itself, then the repaint of every glow area it asked for, drawn into an image as the
// framework paints dirty regions. The whole should stay under 3 % of the 16 ms period.

namespace
{
constexpr double periodSeconds = 0.016;
constexpr double aim = 0.03;

struct Face : juce::Component
{
    Face()
    {
        setSize (1100, 560);
        setVisible (true); // an invisible component drops its repaints
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
};

/** Hands the framework's invalidations to the benchmark, which paints them itself. */
struct DirtyAreas final : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return false; }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}
    juce::RectangleList<int> areas;
};

struct Activity : tulo::IPadActivitySource
{
    int padStartCount (int) const override { return 0; }
    int padHitCount (int) const override { return 0; }
    int padHoldLevel (int pad) const override { return holds[static_cast<size_t> (pad)]; }
    std::array<int, 32> holds {};
};

void BM_PadGridTickWithEightPadsChangingLight (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    MachineAssets::acquire();
    {
        juce::ValueTree project (tulo::ids::projectState);
        tulo::PadManager pads (project);
        Activity activity;
        Face face;
        PadGridComponent grid (&pads, nullptr, nullptr);
        grid.setBounds (200, 300, 672, 110);
        face.addAndMakeVisible (grid);
        grid.setActivitySource (&activity);
        auto* dirty = new DirtyAreas();
        face.setCachedComponentImage (dirty);
        juce::Image frame (juce::Image::ARGB, face.getWidth(), face.getHeight(), true);

        bool lit = false;
        int repainted = 0;
        const auto tick = [&]
        {
            lit = ! lit;
            for (int pad = 0; pad < 8; ++pad)
                activity.holds[static_cast<size_t> (pad)] = lit ? 1 : 0;
            dirty->areas.clear();
            grid.timerCallback();
            repainted = dirty->areas.getNumRectangles();
            juce::Graphics g (frame);
            g.reduceClipRegion (dirty->areas);
            face.paintEntireComponent (g, false);
        };
        // Both looks once, so the shadow and image caches are warm.
        for (int i = 0; i < 4; ++i)
            tick();

        double cpu = 0.0;
        for (auto _ : state)
        {
            const auto start = tulo::bench::threadCpuSeconds();
            tick();
            cpu += tulo::bench::threadCpuSeconds() - start;
        }
        const auto fraction = cpu / static_cast<double> (state.iterations()) / periodSeconds;
        state.counters["period_fraction"] = fraction;
        state.counters["areas"] = repainted;
        tulo::bench::reportAim (state, aim, fraction < aim);
        face.setCachedComponentImage (nullptr);
    }
    MachineAssets::releaseAll();
}
BENCHMARK (BM_PadGridTickWithEightPadsChangingLight)->Unit (benchmark::kMicrosecond);
} // namespace
