#pragma once

#include "ui/face/help/HelpBubbleOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo::help
{
/** The first-run bubble "New here? Turn on Help" beside the help button, with "Got it" and an
    optional "Read the full manual" link. The overlay draws its frame; it draws the words. */
class HelpBubbleOverlay::IntroBubble : public juce::Component
{
public:
    /** "Got it": the intro's one button, painted in the accent colour. */
    class GotItButton : public juce::TextButton
    {
    public:
        GotItButton();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    IntroBubble (IntroWording wording, bool showManualLink);

    static juce::String textFor (IntroWording wording);
    static constexpr const char* titleText = "New here? Turn on Help";

    std::function<void()> onGotIt;
    std::function<void()> onOpenManual;

    const juce::String& getText() const noexcept { return text; }
    GotItButton& getGotItButton() noexcept { return gotIt; }
    juce::HyperlinkButton& getManualLink() noexcept { return manualLink; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Rectangle<int> textArea() const;

    juce::String text;
    GotItButton gotIt;
    juce::HyperlinkButton manualLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IntroBubble)
};
} // namespace tulo::help
