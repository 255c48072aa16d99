#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The strip above the machine: the menu button and the store button. Message thread. */
class MachineHeader final : public juce::Component
{
public:
    static constexpr int height = 28;

    MachineHeader();

    /** Handed the menu button when it is clicked; nothing happens while unset. */
    std::function<void (juce::Component& menuButton)> onMenu;
    /** Handed the store button when it is clicked. */
    std::function<void (juce::Component& storeButton)> onStore;

    juce::TextButton& getMenuButton() noexcept { return menuButton; }
    juce::TextButton& getStoreButton() noexcept { return storeButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::TextButton menuButton { "Menu" };
    juce::TextButton storeButton { "Store" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MachineHeader)
};
