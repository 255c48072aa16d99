#pragma once

#include "ui/lcd/ProjectLcd.h"
#include "ui/machine/MachinePrompts.h"

#include <deque>
#include <vector>

namespace tulo::test
{
/** Boxes and choosers answered from a script: each box is recorded and keeps its answer
    callback until the test answers it; a chooser takes the next scripted file at once. */
struct ScriptedMachinePrompts final : MachinePrompts
{
    struct Asked
    {
        Box box;
        std::function<void (int)> answer;
    };

    struct Shared
    {
        std::vector<Asked> boxes;
        std::vector<Chooser> choosers;
        std::deque<juce::File> chosenFiles;
    };

    explicit ScriptedMachinePrompts (std::shared_ptr<Shared> s) : shared (std::move (s)) {}

    void showBox (const Box& box, juce::Component*, std::function<void (int)> onAnswer) override
    {
        shared->boxes.push_back ({ box, std::move (onAnswer) });
    }

    void chooseFile (const Chooser& chooser, std::function<void (const juce::File&)> onChosen) override
    {
        shared->choosers.push_back (chooser);
        juce::File chosen;
        if (! shared->chosenFiles.empty())
        {
            chosen = shared->chosenFiles.front();
            shared->chosenFiles.pop_front();
        }
        onChosen (chosen);
    }

    std::shared_ptr<Shared> shared;
};

/** Installs scripted prompts on a view and answers its boxes by index. */
template <typename View>
std::shared_ptr<ScriptedMachinePrompts::Shared> scriptPrompts (View& view)
{
    auto shared = std::make_shared<ScriptedMachinePrompts::Shared>();
    view.setPrompts (std::make_unique<ScriptedMachinePrompts> (shared));
    return shared;
}

/** The LCD lines the verbs showed, newest last. */
struct LcdRecorder final : IProjectLcd
{
    void showLcdLinesTransient (const juce::StringArray& lines, int durationMs) override
    {
        shown.push_back ({ lines, durationMs });
    }

    /** The lines are recorded; the panel that owns the loading flag still hears the report. */
    void onProjectLoaded (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail) override
    {
        IProjectLcd::onProjectLoaded (ok, nameOrMessage, fixedCount, detail, secondDetail);
        if (loadReportsTo != nullptr)
            loadReportsTo->onProjectLoaded (ok, nameOrMessage, fixedCount, detail, secondDetail);
    }

    juce::StringArray last() const { return shown.empty() ? juce::StringArray() : shown.back().lines; }
    int lastDuration() const { return shown.empty() ? 0 : shown.back().durationMs; }

    std::vector<LcdLines> shown;
    IProjectLcd* loadReportsTo = nullptr;
};
} // namespace tulo::test

#include "ui/machine/MachineView.h"

#include "edit/EditHistory.h"
#include "engine/AudioEngine.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <memory>

namespace tulo::test
{
/** A prepared processor with a steady tone on pad 0 (struck by host note 36), the output
    stages off, and a machine view over it that a test may close and open again. */
struct MachineViewFixture : ::testing::Test, ProcessorFixture
{
    static constexpr double rate = 26040.0; // the engine's own rate: no conversion
    static constexpr int block = 512;

    MachineViewFixture()
    {
        p().getSettingsStore().set (ids::loadStockSamplesOnStartup, false);
        p().getSettingsStore().set (ids::outputStageEnabled, false);
        p().prepareToPlay (rate, block);

        const auto samples = makeSine (300.0, rate, static_cast<int> (rate * 3.0), 0.3f);
        auto tone = std::make_unique<juce::AudioBuffer<float>> (1, static_cast<int> (samples.size()));
        tone->copyFrom (0, 0, samples.data(), static_cast<int> (samples.size()));
        engine().getSampleCache().store ("test:tone", std::move (tone), rate);
        pad (0).assignSampleId ("test:tone");
        reopenView();
    }

    ~MachineViewFixture() override
    {
        view.reset();
        p().releaseResources();
    }

    /** Closes the view, as the plug-in editor does, and makes a new one. */
    void reopenView()
    {
        view.reset();
        view = std::make_unique<MachineView> (p());
    }

    EditHistory& history() { return p().getEditHistory(); }
    PadParameters& pad (int index) { return *p().getPadManager().getPadParametersByIndex (index); }
    int undoSteps() { return history().getUndoManager().getUndoDescriptions().size(); }
    juce::String undoLabel() { return history().getUndoManager().getUndoDescription(); }
    juce::String toastText() { return view->getToast().getText(); }

    juce::AudioBuffer<float> render (double seconds, bool strike) { return renderStereo (p(), rate, block, seconds, strike); }

    /** The level of pad 0 struck now, 0.2 s to 0.6 s after the note; an earlier strike is
        let die out first. */
    float struckLevel()
    {
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
        juce::AudioBuffer<float> buffer (2, block);
        p().processBlock (buffer, off);
        engine().stopAllVoices();
        render (0.1, false);
        const auto out = render (0.6, true);
        return rms (out, 0, static_cast<int> (rate * 0.2), static_cast<int> (rate * 0.4));
    }

    std::unique_ptr<MachineView> view;
};
} // namespace tulo::test
