#pragma once

#include "sampleproc/stretch/TimeStretchEngine.h"
#include "ui/face/SectionTitle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tulo
{
/** The overlay in which the user picks how the shown pad is time-stretched: percent,
    algorithm ("Clean" or "S950") and for S950 the splice cycle and poly or mono. It renders
    nothing: Apply hands the request to the owner. Apply stays disabled until the request
    would render something other than what the pad plays now. Message thread. */
class TimestretchDialog : public juce::Component
{
public:
    /** A toggle drawn as an accent outline, filled while selected; never takes focus. */
    class OutlineButton : public juce::Button
    {
    public:
        OutlineButton (const juce::String& buttonText, juce::Colour accentColour);

        void setSelected (bool shouldBeSelected);
        bool isSelected() const noexcept { return selected; }

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        juce::Colour accentColour;
        bool selected = false;
    };

    TimestretchDialog();
    ~TimestretchDialog() override;

    std::function<void (TimeStretchEngine::Options)> onApply;
    std::function<void()> onClose;

    /** Shows the dialog for a source of the tempo (0: none) playing the options now. */
    void open (double sourceTempo, TimeStretchEngine::Options current);

    void setProjectTempoProvider (std::function<double()> provider);
    void refreshControls();

    /** What the status area reads ("Pad 120.0 / Proj 90.0 BPM", "No pad BPM detected"). */
    juce::String statusText() const;
    bool isClampedNoteShown() const noexcept { return clampedNote; }
    /** The percent the text asks for, or the opening percent when the text is not valid. */
    double enteredPercent() const;
    bool isTextValid() const;

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void setAlgorithm (int newAlgorithm);
    void setMono (bool shouldBeMono);
    void setPercent (double value);
    void syncToProjectTempo();
    void updateModeVisibility();
    TimeStretchEngine::Options buildOptions() const;
    bool syncPossible() const;
    void apply();
    void dismiss();
    void setCloseHovered (bool hovered);

    std::unique_ptr<juce::LookAndFeel_V4> lookAndFeel;
    SectionTitle title { "Timestretch" };
    OutlineButton cleanButton, s950Button;
    juce::TextEditor percentEditor;
    juce::TextButton syncButton { "Sync to BPM" }, halfButton { "/2" }, doubleButton { "x2" };
    juce::Slider cycleSlider;
    OutlineButton polyButton, monoButton;
    juce::TextButton applyButton { "Apply" }, cancelButton { "Cancel" };
    int algorithm = 0;
    bool mono = false;
    double sourceTempo = 0.0;
    double openedPercent = 100.0;
    juce::String openedKey;
    bool clampedNote = false;
    std::function<double()> projectTempoProvider;
    juce::Rectangle<int> panelBounds, closeBounds, statusBounds;
    bool closeHovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimestretchDialog)
};
} // namespace tulo
