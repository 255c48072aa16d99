/*
 * Runs the fine pitch overlay, where a slider, a text field and nudge buttons all edit one value
 * in cents. The text field is the source of truth: `currentCents` parses it, and the slider is
 * kept in step with it. Buttons, slider and focus loss go through `setCents`, which rewrites both
 * controls, while typing goes through `textChanged`, which leaves the text alone. Both refresh the
 * Apply button and can send the value to `onPreview`. `takeBaseline` sets the reference values
 * that Apply compares with and cancel returns to, so it has to run before the user edits a pad's
 * value.
 */
#include "ui/waveform/FinePitchDialog.h"

#include "ui/face/help/HelpModeHost.h"
#include "ui/waveform/WaveformDialogLook.h"

namespace tulo
{
namespace
{
    using namespace waveformDialog;

    class FinePitchLookAndFeel : public DialogLookAndFeel
    {
    };

    // Limits a value to the dialog's range: 150 becomes 100 and -100.5 becomes -100.
    float clampCents (float value) { return juce::jlimit (-100.0f, 100.0f, value); }

    // Accepts a decimal comma as well as a point, so " 12,5 " is parsed as "12.5".
    juce::String normalisedText (const juce::String& text) { return text.trim().replaceCharacter (',', '.'); }

    bool noModifiers (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    }
} // namespace

FinePitchDialog::FinePitchDialog()
    : lookAndFeel (std::make_unique<FinePitchLookAndFeel>())
{
    setLookAndFeel (lookAndFeel.get());
    setWantsKeyboardFocus (true);
    // The title spans to cx + 210 and starts at cy - 111, so it covers a corner of the close box,
    // which starts at cx + 200 and ends at cy - 101. Letting the mouse through keeps that corner
    // clickable.
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);

    const std::pair<juce::Component*, const char*> controls[] {
        { &detuneSlider, "waveform.pitch.slider" },
        { &centsEditor, "waveform.pitch.cents" },
        { &nudgeDownButton, "waveform.pitch.nudge-down" },
        { &nudgeUpButton, "waveform.pitch.nudge-up" },
        { &resetButton, "waveform.pitch.reset" },
        { &playButton, "waveform.pitch.play" },
        { &applyButton, "waveform.pitch.apply" },
        { &cancelButton, "waveform.pitch.cancel" },
    };
    for (const auto& [control, id] : controls)
    {
        control->setComponentID (id);
        addAndMakeVisible (*control);
    }

    detuneSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    detuneSlider.setRange (-100.0, 100.0, 0.1);
    detuneSlider.setValue (0.0, juce::dontSendNotification);
    detuneSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    detuneSlider.setDoubleClickReturnValue (true, 0.0);
    detuneSlider.setColour (juce::Slider::backgroundColourId, fieldBackground);
    detuneSlider.setColour (juce::Slider::trackColourId, accent.withAlpha (static_cast<juce::uint8> (0x99)));
    detuneSlider.setColour (juce::Slider::thumbColourId, accent);
    // Only a change that did not come from `setCents` or `textChanged` is handled, which keeps the
    // two controls from triggering each other.
    detuneSlider.onValueChange = [this]
    {
        if (! updating)
            setCents (static_cast<float> (detuneSlider.getValue()), true);
    };

    styleNumberField (centsEditor, 7, "-0123456789.,");
    centsEditor.onTextChange = [this]
    { textChanged(); };
    centsEditor.onReturnKey = [this]
    { apply(); };
    centsEditor.onEscapeKey = [this]
    { cancel(); };
    // Leaving the field tidies it: valid text is clamped and reformatted, so "250" becomes 100
    // with one decimal. Unfinished text such as "-" is replaced by the slider's value, which is
    // the last one the controls agreed on.
    centsEditor.onFocusLost = [this]
    { setCents (isTextValid() ? currentCents() : static_cast<float> (detuneSlider.getValue()), true); };

    for (auto* button : { &nudgeDownButton, &nudgeUpButton, &resetButton, &playButton })
        styleTextButton (*button, fieldBackground, lightText);
    styleTextButton (applyButton, applyGreen, juce::Colours::white);
    styleTextButton (cancelButton, cancelRed, juce::Colours::white);
    // Nudges start from `currentCents`, so with unfinished text they step from the baseline. The
    // clamp in `setCents` stops them at the ends: 99.5 plus 1 gives 100.
    nudgeDownButton.onClick = [this]
    { setCents (currentCents() - 1.0f, true); };
    nudgeUpButton.onClick = [this]
    { setCents (currentCents() + 1.0f, true); };
    resetButton.onClick = [this]
    { setCents (0.0f, true); };
    playButton.onClick = [this]
    {
        if (onAuditionToggle)
            onAuditionToggle();
    };
    applyButton.onClick = [this]
    { apply(); };
    cancelButton.onClick = [this]
    { cancel(); };

    setVisible (false);
    refreshApply();
}

FinePitchDialog::~FinePitchDialog()
{
    // The component holds only a plain pointer to the look and feel, so it is detached before the
    // `unique_ptr` member destroys the object.
    setLookAndFeel (nullptr);
}

// Sets both reference values. `openingCents` keeps the exact value, while `baselineCents` ends up
// as what the text field shows. For 12.34 the text reads 12.3, so the opening value is 12.34 and
// the baseline 12.3.
void FinePitchDialog::takeBaseline (float cents)
{
    openingCents = clampCents (cents);
    // A provisional baseline, so that `currentCents` has the new pad's value to fall back on while
    // `setCents` runs.
    baselineCents = openingCents;
    // No preview is sent, because showing a pad's value must not count as a change to it.
    setCents (openingCents, false);
    // Read back from the text, since comparing the shown 12.3 with an exact 12.34 would enable
    // Apply before the user had changed a thing.
    baselineCents = currentCents();
    refreshApply();
}

void FinePitchDialog::open (float cents)
{
    takeBaseline (cents);
    setVisible (true);
    toFront (true);
    // Only a dialog on screen can hold the focus (an editor built but not shown yet).
    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

void FinePitchDialog::setBaseline (float cents)
{
    takeBaseline (cents);
    repaint();
}

void FinePitchDialog::setAuditionPlaying (bool playing)
{
    if (playing == auditionPlaying)
        return;
    auditionPlaying = playing;
    playButton.setButtonText (playing ? "Stop" : "Play");
}

// Rejects an empty field, a lone sign or point, a second decimal mark and a minus that is not in
// front. These are states the user passes through while typing, so they are not treated as zero.
bool FinePitchDialog::isTextValid() const
{
    const auto text = normalisedText (centsEditor.getText());
    if (text.isEmpty() || text == "-" || text == "." || text == "-.")
        return false;
    if (text.indexOfChar ('.') != text.lastIndexOfChar ('.'))
        return false;
    // The index is -1 without a minus and 0 with a leading one. Both "1-2" and "--5" give 1 and
    // are refused.
    return text.lastIndexOfChar ('-') <= 0;
}

float FinePitchDialog::currentCents() const
{
    if (! isTextValid())
        return baselineCents;
    return clampCents (normalisedText (centsEditor.getText()).getFloatValue());
}

// Puts a value into both controls and then works with what the text shows: 12.34 is written as
// 12.3, and 12.3 is what the preview receives.
void FinePitchDialog::setCents (float value, bool notify)
{
    // The previous flag is restored rather than cleared, so a nested call does not end the outer
    // call's protection early.
    const auto wasUpdating = updating;
    updating = true;
    const auto v = clampCents (value);
    detuneSlider.setValue (v, juce::dontSendNotification);
    centsEditor.setText (formatOneDecimal (v), false);
    updating = wasUpdating;

    const auto c = currentCents();
    refreshApply();
    repaint (statusBounds);
    if (notify && onPreview)
        onPreview (c);
}

// Follows the user's typing without going through `setCents`, which would reformat the text under
// the caret. Unfinished text disables Apply but leaves the slider and the last preview as they
// are. Typing "150" previews 100 while the field still reads "150".
void FinePitchDialog::textChanged()
{
    if (updating)
        return;
    refreshApply();
    if (! isTextValid())
        return;
    const auto a = currentCents();
    const auto wasUpdating = updating;
    updating = true;
    detuneSlider.setValue (a, juce::dontSendNotification);
    updating = wasUpdating;
    repaint (statusBounds);
    if (onPreview)
        onPreview (a);
}

void FinePitchDialog::refreshApply()
{
    // An exact comparison of floats works here because the baseline was itself read from the text
    // field by `currentCents`.
    applyButton.setEnabled (isTextValid() && currentCents() != baselineCents);
}

// Turns the pending edit into a step that starts at the exact opening value: opened at 12.34 and
// set to 20, it reports 12.34 and 20.
bool FinePitchDialog::commitPending()
{
    if (! applyButton.isEnabled())
        return false;
    const auto oldCents = openingCents;
    const auto newCents = currentCents();
    // Both references move before `onApply` runs, so a callback that asks for the baseline sees
    // the new value and a second commit finds nothing pending.
    baselineCents = newCents;
    openingCents = newCents;
    refreshApply();
    if (onApply)
        onApply (oldCents, newCents);
    return true;
}

void FinePitchDialog::cancel()
{
    // A hidden dialog ignores further cancels, so `onClose` is not called again for one that has
    // already closed.
    if (! isVisible())
        return;
    setVisible (false);
    // Sends the exact opening value, not the baseline, which is rounded to the text's one decimal.
    if (onPreview)
        onPreview (openingCents);
    if (onClose)
        onClose();
}

void FinePitchDialog::apply()
{
    // With nothing to apply, the dialog stays open and neither `onApply` nor `onClose` is called.
    if (! applyButton.isEnabled())
        return;
    setVisible (false);
    commitPending();
    if (onClose)
        onClose();
}

juce::String FinePitchDialog::statusText() const
{
    const auto c = currentCents();
    return (c > 0.0f ? "+" : "") + formatOneDecimal (c) + " c";
}

bool FinePitchDialog::keyPressed (const juce::KeyPress& key)
{
    // Help gets the key first, so an Escape that dismisses help does not also close the dialog.
    if (help::dismissHelpOnEscape (this, key))
        return true;
    if (key.getKeyCode() == juce::KeyPress::escapeKey && noModifiers (key))
    {
        cancel();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey && noModifiers (key))
    {
        // The key counts as handled even when Apply is disabled, so Return does not travel on to a
        // parent component.
        apply();
        return true;
    }
    return false;
}

void FinePitchDialog::setCloseHovered (bool hovered)
{
    if (closeHovered == hovered)
        return;
    closeHovered = hovered;
    repaint (closeBounds.expanded (2));
}

void FinePitchDialog::mouseMove (const juce::MouseEvent& event) { setCloseHovered (closeBounds.contains (event.getPosition())); }
void FinePitchDialog::mouseExit (const juce::MouseEvent&) { setCloseHovered (false); }

void FinePitchDialog::mouseDown (const juce::MouseEvent& event)
{
    // A click outside the panel cancels just like one on the close box; a click on empty space
    // within the panel does nothing.
    if (closeBounds.contains (event.getPosition()) || ! panelBounds.contains (event.getPosition()))
        cancel();
}

// Everything is placed relative to the centre, so the panel keeps its 460 by 262 size however
// large the overlay is. The rows run from cx - 210 to cx + 210, which leaves 20 pixels to each
// side of the panel.
void FinePitchDialog::resized()
{
    const auto cx = getWidth() / 2;
    const auto cy = getHeight() / 2;
    panelBounds = { cx - 230, cy - 131, 460, 262 };
    closeBounds = { cx + 200, cy - 123, 22, 22 };
    title.setBounds (cx - 210, cy - 111, 420, 34);
    detuneSlider.setBounds (cx - 114, cy - 65, 324, 34);
    centsEditor.setBounds (cx - 114, cy - 19, 90, 34);
    statusBounds = { cx - 12, cy - 19, 222, 34 };
    nudgeDownButton.setBounds (cx - 114, cy + 27, 60, 34);
    nudgeUpButton.setBounds (cx - 46, cy + 27, 60, 34);
    resetButton.setBounds (cx + 26, cy + 27, 76, 34);
    playButton.setBounds (cx - 210, cy + 79, 100, 32);
    cancelButton.setBounds (cx, cy + 79, 100, 32);
    applyButton.setBounds (cx + 110, cy + 79, 100, 32);
}

void FinePitchDialog::paint (juce::Graphics& g)
{
    paintBackdrop (g, getLocalBounds(), panelBounds);
    paintCloseGlyph (g, closeBounds, closeHovered);
    g.setFont (labelFont (14.0f));
    g.setColour (lightText);
    // Labels take their position from the control beside them. For the slider at cx - 114 the
    // label starts at cx - 210, in line with the title and the Play button.
    const auto labelLeftOf = [] (const juce::Component& control)
    { return juce::Rectangle<int> (control.getX() - 96, control.getY(), 88, control.getHeight()); };
    g.drawText ("Detune", labelLeftOf (detuneSlider), juce::Justification::centredLeft, false);
    g.drawText ("Cents", labelLeftOf (centsEditor), juce::Justification::centredLeft, false);
    g.drawText (statusText(), statusBounds, juce::Justification::centredLeft, false);
}
} // namespace tulo
