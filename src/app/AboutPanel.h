#pragma once

#include "ui/face/MachineLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The content of the standalone program's About dialog: wordmark, tagline, version,
    description, credits and an "OK" button that closes the dialog holding the panel. */
class AboutPanel final : public juce::Component
{
public:
    static constexpr int panelWidth = 460;
    static constexpr int panelHeight = 520;

    explicit AboutPanel (const juce::String& versionText);
    ~AboutPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** "Built with JUCE " and the framework's version number taken from its version text. */
    static juce::String frameworkCreditLine (const juce::String& frameworkVersionText);
    /** The credit under the description: the footer's maker name. */
    static juce::String makerLine();

    juce::TextButton& getOkButton() noexcept { return okButton; }

private:
    tulo::MachineLookAndFeel look;
    juce::String version;
    juce::TextButton okButton { "OK" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
