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

    juce::StringArray last() const { return shown.empty() ? juce::StringArray() : shown.back().lines; }
    int lastDuration() const { return shown.empty() ? 0 : shown.back().durationMs; }

    std::vector<LcdLines> shown;
};
} // namespace tulo::test
