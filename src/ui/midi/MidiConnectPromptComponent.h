#pragma once

#include "ui/face/SectionTitle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
class DialogLookAndFeel;

/** Asks what to do with a newly connected MIDI controller: load its mapping, map it with MIDI
    assign, load a mapping file, or not now, with a "Don't ask again" box. A hidden child that
    covers its owner; the owner shows it for one device at a time and carries the answer out. */
class MidiConnectPromptComponent final : public juce::Component
{
public:
    enum Outcome
    {
        load = 0,
        mapIt = 1,
        loadFromFile = 2,
        notNow = 3
    };

    MidiConnectPromptComponent();
    ~MidiConnectPromptComponent() override;

    /** Called once per showing with the answer and the box's state. */
    std::function<void (Outcome, bool)> onOutcome;

    void show (const juce::String& titleText, const juce::String& bodyText, bool hasMapping);
    /** Ends the showing; a second answer of the same showing is ignored. */
    void answer (Outcome outcome);
    /** Hides the prompt without an answer (its device went away). */
    void dismissWithoutAnswer();

    bool isAnswered() const noexcept { return answered; }
    int getRows() const noexcept { return rows; }
    juce::Rectangle<int> getPanelArea() const noexcept { return panelArea; }
    juce::Rectangle<int> getCloseArea() const noexcept { return closeArea; }
    const std::vector<juce::Button*>& getVisibleButtons() const noexcept { return visibleButtons; }
    juce::ToggleButton& getDontAskAgain() noexcept { return dontAskAgain; }
    SectionTitle& getTitle() noexcept { return title; }
    juce::Label& getBody() noexcept { return body; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    std::unique_ptr<DialogLookAndFeel> lookAndFeel;
    SectionTitle title { "MIDI Controller" };
    juce::Label body;
    juce::ToggleButton dontAskAgain { "Don't ask again for this device" };
    juce::TextButton loadButton { "Load" }, mapButton { "Map it" }, loadFileButton { "Load from file" }, notNowButton { "Not now" };
    std::vector<juce::Button*> visibleButtons;
    int defaultOutcome = mapIt;
    int rows = 1;
    juce::Rectangle<int> panelArea, closeArea;
    bool closeHovered = false;
    bool answered = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiConnectPromptComponent)
};
} // namespace tulo
