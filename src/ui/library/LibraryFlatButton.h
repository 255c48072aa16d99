#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
/** The library panel's flat push button: a text label, or a play (style 1) or stop (any other
    non-zero style) icon. Acts on release inside. Message thread. */
class LibraryFlatButton : public juce::Component
{
public:
    explicit LibraryFlatButton (const juce::String& label);
    ~LibraryFlatButton() override = default;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** What a click does; set once by whoever builds the button. */
    void setOnClick (std::function<void()> action);
    void setLabel (const juce::String& text);
    const juce::String& getLabel() const noexcept { return label; }
    void setIconStyle (int style);
    int getIconStyle() const noexcept { return iconStyle; }
    bool isHovered() const noexcept { return hovered; }

private:
    void setHovered (bool over);

    std::function<void()> onClick;
    juce::String label;
    bool hovered = false;
    int iconStyle = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryFlatButton)
};
} // namespace tulo
