#include "RealTime.h"

#include "effects/EffectCatalogue.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/rack/EffectFaceplateComponent.h"

#include <memory>
#include <vector>

// Eight effect faceplates of a rack (the compressor with its needle, Thicc's picture
// indicators at display scale 2) painted once, after their caches are built (the mean of ten paints), and the
// compressor's meter ticking for one second at 33 ms with the level moving every tick, each
// tick's repaint painted as the framework paints its dirty area. Figures are fractions of a
// 16.7 ms frame: the aims are 25 % for the paint and 2 % for one tick.

namespace
{
constexpr double frameSeconds = 1.0 / 60.0;
constexpr int width = 800, height = 200;

struct Rack
{
    static constexpr int types[] { 8, 28, 1, 7, 15, 17, 20, 23 };

    Rack()
    {
        MachineAssets::acquire();
        for (const auto type : types)
        {
            auto plate = std::make_unique<tulo::EffectFaceplateComponent>();
            plate->setSize (width, height);
            plate->setVisible (true);
            plate->getMeterLevel = [this]
            { return level; };
            plate->setSpec (tulo::faceplateLayouts::specFor (type));
            for (int k = 0; k < plate->getNumKnobs(); ++k)
                plate->setKnobValue (k, 0.3 + 0.05 * k);
            if (type == 28)
                plate->setTransform (juce::AffineTransform::scale (2.0f));
            plates.push_back (std::move (plate));
        }
        paintAll(); // builds the background and indicator caches
    }

    ~Rack()
    {
        plates.clear();
        MachineAssets::releaseAll();
    }

    void paint (tulo::EffectFaceplateComponent& plate, juce::Rectangle<int> area)
    {
        const auto scale = plate.getTransform().isIdentity() ? 1.0f : 2.0f;
        juce::Image& target = scale > 1.0f ? doubleFrame : frame;
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        plate.paintEntireComponent (g, false);
    }

    void paintAll()
    {
        for (auto& plate : plates)
            paint (*plate, plate->getLocalBounds());
    }

    float level = -20.0f;
    juce::Image frame { juce::Image::ARGB, width, height, true };
    juce::Image doubleFrame { juce::Image::ARGB, 2 * width, 2 * height, true };
    std::vector<std::unique_ptr<tulo::EffectFaceplateComponent>> plates;
};

void BM_EightFaceplatesPaintOnce (benchmark::State& state)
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
    const auto mean = total / juce::jmax (1, paints);
    // Each faceplate's own share, to see which drawing costs most.
    for (size_t i = 0; i < rack.plates.size(); ++i)
    {
        constexpr int repeats = 10;
        const auto start = tulo::bench::threadCpuSeconds();
        for (int k = 0; k < repeats; ++k)
            rack.paint (*rack.plates[i], rack.plates[i]->getLocalBounds());
        const auto key = tulo::effectCatalogue::keyFor (static_cast<tulo::EffectType> (Rack::types[i]));
        state.counters[(key + "_frame_fraction").toStdString()] = (tulo::bench::threadCpuSeconds() - start) / repeats / frameSeconds;
    }
    state.counters["frame_fraction"] = mean / frameSeconds;
    tulo::bench::reportAim (state, 0.25, mean / frameSeconds < 0.25);
}
BENCHMARK (BM_EightFaceplatesPaintOnce)->Unit (benchmark::kMillisecond)->Iterations (10);

void BM_CompressorMeterTicksForASecond (benchmark::State& state)
{
    Rack rack;
    auto& compressor = *rack.plates.front();
    double total = 0.0;
    int ticks = 0;
    for (auto _ : state)
    {
        for (int tick = 0; tick < 30; ++tick)
        {
            rack.level = -30.0f + static_cast<float> ((tick * 7) % 40);
            const auto start = tulo::bench::threadCpuSeconds();
            compressor.timerCallback();
            rack.paint (compressor, compressor.meterBounds());
            total += tulo::bench::threadCpuSeconds() - start;
            ++ticks;
        }
    }
    const auto mean = total / juce::jmax (1, ticks);
    state.counters["tick_frame_fraction"] = mean / frameSeconds;
    tulo::bench::reportAim (state, 0.02, mean / frameSeconds < 0.02);
}
BENCHMARK (BM_CompressorMeterTicksForASecond)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
