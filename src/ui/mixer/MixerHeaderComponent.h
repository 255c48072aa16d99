#pragma once

#include "ui/face/CloseAffordanceComponent.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/face/help/HelpToggleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tulo
{
/** The bar across the top of the mixer desk: the title, the bank field, the stored-mix row
    (previous, name, next, Load, A/B, Save), Export, MIDI Learn and the theme indicator,
    then the help toggle and the close button at its right end. It acts on the press and
    reports every press through a callback; an unset callback makes its item inert. It owns
    no model data. Message thread. */
class MixerHeaderComponent : public juce::Component, public help::HelpTargetProvider
{
public:
    /** The stored-mix state the desk supplies. */
    struct AbState
    {
        bool abActive = false;
        juce::String mixName;
        bool hasMix = false;
        bool canStep = false;
        bool canSave = true;
    };

    enum Item
    {
        noItem = 0,
        title = 1,
        bank = 2,
        previousMix = 3,
        mixNameField = 4,
        nextMix = 5,
        load = 6,
        ab = 7,
        save = 8,
        exportItem = 9,
        midiLearn = 10,
        theme = 11,
        helpItem = 12,
        closeItem = 13
    };

    MixerHeaderComponent();
    ~MixerHeaderComponent() override;

    void setAbState (const AbState& state);
    const AbState& getAbState() const noexcept { return abState; }
    void setBankLabel (const juce::String& label);
    const juce::String& getBankLabel() const noexcept { return bankLabel; }
    void setLearnActive (bool active);
    void setDarkMode (bool dark);

    juce::Rectangle<int> itemBounds (Item item) const;
    Item itemAt (juce::Point<int> position) const;
    bool isItemEnabled (Item item) const;

    help::HelpToggleButton& getHelpToggle() noexcept { return helpToggle; }
    CloseAffordanceComponent& getCloseButton() noexcept { return *closeButton; }

    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onBankClicked;
    std::function<void (int)> onMixStep;
    std::function<void()> onLoadClicked;
    std::function<void()> onAbClicked;
    std::function<void()> onSaveClicked;
    std::function<void()> onExportClicked;
    std::function<void()> onMixNameClicked;
    std::function<void()> onMidiLearnClicked;
    std::function<void()> onThemeClicked;
    std::function<void()> onCloseClicked;

private:
    AbState abState;
    juce::String bankLabel { "All" };
    bool learnActive = false;
    bool darkMode = false;
    help::HelpToggleButton helpToggle;
    std::unique_ptr<CloseAffordanceComponent> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerHeaderComponent)
};
} // namespace tulo
