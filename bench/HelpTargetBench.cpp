#include "RealTime.h"

#include "ui/face/HelpTextCatalogue.h"
#include "ui/face/help/HelpBubbleOverlay.h"
#include "ui/face/help/HelpModeViewModel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// In help mode the overlay resolves the help target under the pointer on every move onto a new
// component and on every 250 ms refresh: a face of 150 controls with help ids in five panels
// (one of them a help target provider naming areas of its own), under the overlay, with the
// pointer swept over controls, gaps between them and bare panel. "frame_fraction" is one
// resolution's thread CPU time as a share of a 16 ms frame; the aim is below 0.05.
namespace
{
struct NamedAreas : juce::Component, tulo::help::HelpTargetProvider
{
    tulo::help::HelpTarget helpTargetAt (juce::Point<int> p) override
    {
        if (p.y < 40)
            return { "header.rem", { 0, 0, getWidth(), 40 } };
        return {};
    }
};

struct Face
{
    Face()
    {
        editor.setBounds (0, 0, 1200, 800);
        editor.setVisible (true);
        machine.setBounds (editor.getLocalBounds());
        machine.setComponentID ("machineView");
        editor.addAndMakeVisible (machine);

        const auto& ids = tulo::help::topicRegistry().idsInOrder;
        size_t next = 0;
        for (int p = 0; p < 5; ++p)
        {
            auto panel = p == 0 ? std::make_unique<NamedAreas>() : std::make_unique<juce::Component>();
            panel->setBounds ((p % 3) * 400, (p / 3) * 400, 400, 400);
            panel->setComponentID ("panel-" + juce::String (p)); // no text: the search goes on up
            machine.addAndMakeVisible (*panel);
            for (int i = 0; i < 30; ++i)
            {
                auto control = std::make_unique<juce::Component>();
                control->setComponentID (ids[next++ % ids.size()]);
                control->setBounds (10 + (i % 6) * 64, 50 + (i / 6) * 68, 56, 56);
                panel->addAndMakeVisible (*control);
                controls.push_back (std::move (control));
            }
            panels.push_back (std::move (panel));
        }
        overlay.setBounds (editor.getLocalBounds());
        editor.addAndMakeVisible (overlay);
        helpMode.setEnabled (true);
    }

    tulo::help::HelpModeViewModel helpMode;
    juce::Component editor, machine;
    std::vector<std::unique_ptr<juce::Component>> panels;
    std::vector<std::unique_ptr<juce::Component>> controls;
    tulo::help::HelpBubbleOverlay overlay { helpMode };
};

void helpTargetUnderThePointer (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    Face face;

    double cpu = 0.0;
    int resolutions = 0, found = 0;
    for (auto _ : state)
    {
        // A sweep with a prime stride, so that points land on controls, gaps and bare panels.
        const juce::Point<int> pointer ((resolutions * 37) % 1200, (resolutions * 53) % 800);
        const auto start = tulo::bench::threadCpuSeconds();
        const auto entry = face.overlay.resolveTargetAt (pointer);
        cpu += tulo::bench::threadCpuSeconds() - start;
        ++resolutions;
        found += entry.has_value() ? 1 : 0;
        benchmark::DoNotOptimize (found);
    }
    state.counters["frame_fraction"] = resolutions > 0 ? cpu / resolutions / 0.016 : 0.0;
    state.counters["hit_share"] = resolutions > 0 ? static_cast<double> (found) / resolutions : 0.0;
}
} // namespace

BENCHMARK (helpTargetUnderThePointer)->Unit (benchmark::kMicrosecond);
