#pragma once

#include "ui/face/SectionTitle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tulo
{
/** The overlay in which the user detunes the shown pad by up to 100 cents either way. Every
    change is previewed through `onPreview` at once; Apply turns the change into one step
    (`onApply` with the old and the new value), and every other way out puts the pad back
    to the value it had when the dialog opened. Message thread. */
class FinePitchDialog : public juce::Component
{
public:
    FinePitchDialog();
    ~FinePitchDialog() override;

    std::function<void (float cents)> onPreview;
    std::function<void (float oldCents, float newCents)> onApply;
    std::function<void()> onClose;
    std::function<void()> onAuditionToggle;

    void open (float cents);
    /** "Stop" while the pad sounds, "Play" otherwise. */
    void setAuditionPlaying (bool playing);
    /** Re-targets an open dialog to another pad's value without showing it. */
    void setBaseline (float cents);
    void setCents (float value, bool notify);
    /** The typed value when the text is valid (clamped to ±100), else the baseline. */
    float currentCents() const;
    /** A pending change becomes its own step; the dialog stays open. False when none. */
    bool commitPending();
    void cancel();
    void apply();

    bool isTextValid() const;
    float getBaselineCents() const noexcept { return baselineCents; }
    juce::String statusText() const;

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void takeBaseline (float cents);
    void textChanged();
    void refreshApply();
    void setCloseHovered (bool hovered);

    std::unique_ptr<juce::LookAndFeel_V4> lookAndFeel;
    SectionTitle title { "Fine Pitch" };
    juce::Slider detuneSlider;
    juce::TextEditor centsEditor;
    juce::TextButton nudgeDownButton { "-1 c" }, nudgeUpButton { "+1 c" }, resetButton { "Reset" }, playButton { "Play" }, applyButton { "Apply" }, cancelButton { "Cancel" };
    /** The value as shown at opening or at the last commit, which Apply compares against. */
    float baselineCents = 0.0f;
    /** The pad's exact value at that moment, which a cancel restores and a step starts from,
        so that a value finer than the text shows survives a cancel. */
    float openingCents = 0.0f;
    bool auditionPlaying = false;
    bool updating = false;
    juce::Rectangle<int> panelBounds, closeBounds, statusBounds;
    bool closeHovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FinePitchDialog)
};
} // namespace tulo
