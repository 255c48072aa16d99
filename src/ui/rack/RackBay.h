#pragma once

#include "ui/face/help/HelpTargetProvider.h"
#include "ui/rack/EffectFaceplateComponent.h"
#include "ui/rack/HostedFaceplateComponent.h"
#include "ui/rack/RackBayHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tulo
{
class ButtonComponent;
class MidiAssignController;

/** One bay of the rack: a faceplate with its face buttons and preset chip, the hosted
    plug-in's faceplate, or a compact row of buttons for an effect without a faceplate. Its
    controls are children of the strip given; it shows the slot the host names and hands every
    click and drag to the host. Message thread only. */
class RackBay
{
public:
    RackBay (int bay, RackBayHost& host, RackSliderDrag& drag, juce::Component& strip);
    ~RackBay();

    /** Shows what the slot now holds; `selected` lights the row's name. */
    void rebuild (bool readOnly, bool selected);
    /** Places the controls in the bay's area of the strip. */
    void layOut (juce::Rectangle<int> area, bool compact);
    /** The row's and face buttons' help target at a point of the strip. */
    help::HelpTarget helpTargetAt (juce::Point<int> position) const;
    void setMidiAssignController (MidiAssignController* controller);
    /** Shows a new choice on the faceplate's LCD. */
    void showChoice (const juce::String& text);
    /** The control the preset menu opens below. */
    juce::Component& presetMenuAnchor();
    /** A faceplate of width/height `aspect` in bay `bay` of the area, as laid out there. */
    static juce::Rectangle<int> faceplateBoundsIn (juce::Rectangle<int> bayArea, int bay, float aspect);

    EffectFaceplateComponent& getFaceplate() noexcept { return faceplate; }
    HostedFaceplateComponent& getHostedFaceplate() noexcept { return hostedFaceplate; }
    const juce::String& getChoiceText() const noexcept { return choiceText; }
    juce::TextButton& getNameButton() noexcept { return nameButton; }
    juce::TextButton& getBypassButton() noexcept { return bypassButton; }
    juce::TextButton& getRemoveButton() noexcept { return removeButton; }
    juce::TextButton& getUpButton() noexcept { return upButton; }
    juce::TextButton& getDownButton() noexcept { return downButton; }
    juce::TextButton& getPresetButton() noexcept { return presetButton; }
    juce::Slider& getWetDrySlider() noexcept { return wetDrySlider; }
    juce::Label& getWetDryLabel() noexcept { return wetDryLabel; }
    ButtonComponent& getFaceUp() noexcept { return *faceUp; }
    ButtonComponent& getFaceDown() noexcept { return *faceDown; }
    ButtonComponent& getFaceRemove() noexcept { return *faceRemove; }
    juce::Component& getPresetChip() noexcept { return presetChip; }

private:
    /** A small LCD chip that runs its callback on a left click released inside it. */
    class LcdChipButton : public juce::Component
    {
    public:
        LcdChipButton (const juce::String& chipText, std::function<void()> clicked) : text (chipText), onClick (std::move (clicked)) {}

        void mouseUp (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

    private:
        juce::String text;
        std::function<void()> onClick;
    };

    void bindRow();
    void bindFaceplate();
    void bindHostedFaceplate();

    const int bay;
    RackBayHost& host;
    RackSliderDrag& drag;
    juce::Component& strip;

    juce::Label indexLabel;
    juce::TextButton nameButton, bypassButton { "Byp" }, removeButton { "X" }, upButton { juce::CharPointer_UTF8 ("\xe2\x96\xb2") },
        downButton { juce::CharPointer_UTF8 ("\xe2\x96\xbc") }, presetButton { "Pre" };
    juce::Slider wetDrySlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::Label wetDryLabel;
    EffectFaceplateComponent faceplate;
    juce::String choiceText;
    HostedFaceplateComponent hostedFaceplate;
    std::unique_ptr<ButtonComponent> faceUp, faceDown, faceRemove;
    LcdChipButton presetChip;

    JUCE_DECLARE_NON_COPYABLE (RackBay)
};
} // namespace tulo
