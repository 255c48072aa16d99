#pragma once

#include "KelmLookAndFeel.h"

namespace tulo
{
/** The framework look with the dialogs' button roles: a button whose "tuloDialogRole" property
    is 1 is drawn as a confirming button, 2 as a cancelling one; every other button keeps the
    framework look. */
class DialogButtonLookAndFeel : public vyr::ui::KelmLookAndFeel
{
public:
    static constexpr const char* roleProperty = "tuloDialogRole";
    static constexpr int confirmRole = 1;
    static constexpr int cancelRole = 2;

    DialogButtonLookAndFeel() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogButtonLookAndFeel)
};
} // namespace tulo
