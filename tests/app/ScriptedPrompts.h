#pragma once

#include "app/ShellPrompts.h"

#include <deque>

namespace tulo::test
{
/** Keeps every box and chooser the shell shows, for the test to read and answer in turn. */
struct ScriptedPrompts final : ShellPrompts
{
    struct ShownBox
    {
        Box box;
        std::function<void (int)> onAnswer;
    };

    struct ShownChooser
    {
        Chooser chooser;
        std::function<void (const juce::File&)> onChosen;
    };

    void showBox (const Box& box, juce::Component*, std::function<void (int)> onAnswer) override
    {
        boxes.push_back ({ box, std::move (onAnswer) });
    }

    void chooseFile (const Chooser& chooser, std::function<void (const juce::File&)> onChosen) override
    {
        choosers.push_back ({ chooser, std::move (onChosen) });
    }

    /** Answers the oldest open box with the button's index. */
    void answer (int button)
    {
        auto shown = std::move (boxes.front());
        boxes.pop_front();
        if (shown.onAnswer)
            shown.onAnswer (button);
    }

    /** Answers the oldest open chooser; an empty file cancels it. */
    void choose (const juce::File& file)
    {
        auto shown = std::move (choosers.front());
        choosers.pop_front();
        shown.onChosen (file);
    }

    std::deque<ShownBox> boxes;
    std::deque<ShownChooser> choosers;
};
} // namespace tulo::test
