/*
 * Measures what one scroll step of the store panel costs, as a share of a 60 Hz period. A made-up
 * catalogue is handed to the panel once; after that a single lambda moves the viewport and paints
 * the panel into an offscreen image. The lambda runs a few times untimed before the measured loop,
 * and the mean of the timed runs is held against the aim.
 */
#include "RealTime.h"

#include "app/StorePanelComponent.h"

// The store over a default-sized editor, three sections of ten cards each scrolled through at
// 60 Hz, 40 px a frame, the whole panel painted every frame as it moves. One frame's work
// against the 16.7 ms period should stay under 10 %.

namespace
{
constexpr double periodSeconds = 1.0 / 60.0;
constexpr double aim = 0.10;

StoreState catalogue()
{
    StoreState state;
    for (const auto* title : { "Plugins", "Apps", "Sample packs" })
    {
        StoreSection section { title, {} };
        for (int i = 0; i < 10; ++i)
        {
            // The id joins the first three letters of the title to the index, giving Plu0, App0
            // and Sam0, so ids stay distinct across the three sections.
            const auto id = juce::String (title).substring (0, 3) + juce::String (i);
            section.cards.push_back ({ id, "Product " + id, "A product of the maker, described in a sentence or two that wrap onto the second line of the card.",
                                       "PLUGIN", "USD 49.00", "Linux, VST3", "https://cdn.example/" + id + ".png", "https://maker.example/" + id });
        }
        state.sections.push_back (section);
    }
    return state;
}

void BM_StorePanelScrolledThroughAtSixtyHertz (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    {
        tulo::StoreIconCache icons ({}, {});
        tulo::StorePanelComponent panel (&icons);
        panel.setBounds (0, 0, 894, 671);
        panel.setState (catalogue());
        panel.setVisible (true);
        auto& viewport = panel.getViewport();
        const auto range = panel.getContent().getHeight() - viewport.getViewHeight();
        juce::Image frame (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);

        int position = 0;
        const auto tick = [&]
        {
            // Wraps to the top at the end of the range: with a range of 100 the positions run 40,
            // 80, 20. When the content fits the view the range is zero or less, and the floor of 1
            // avoids a modulo by zero and keeps the position at 0.
            position = (position + 40) % std::max (range, 1);
            viewport.setViewPosition (0, position);
            juce::Graphics g (frame);
            panel.paintEntireComponent (g, false);
        };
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
        tulo::bench::reportAim (state, aim, fraction < aim);
    }
}
BENCHMARK (BM_StorePanelScrolledThroughAtSixtyHertz)->Unit (benchmark::kMicrosecond);
} // namespace
