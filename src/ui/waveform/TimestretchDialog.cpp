/*
 * Lets the user edit a stretch request and hands the result to the owner through callbacks. open()
 * loads the options in use and stores their key; edits then change the fields and the mode state,
 * and refreshControls() compares the key of the request built from them with the stored one to
 * decide whether Apply is enabled. Both sides of that comparison are limited and rounded alike, so
 * equal settings give equal keys. The algorithm and mono state is mirrored in the toggle buttons,
 * and the setters update both together. apply() and dismiss() both hide the dialog and end with
 * onClose; apply() calls onApply before it.
 */
#include "ui/waveform/TimestretchDialog.h"

#include "sampleproc/stretch/StretchKeys.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/waveform/WaveformDialogLook.h"

#include <cmath>

namespace tulo
{
namespace
{
    using namespace waveformDialog;

    constexpr double minimumPercent = 10.0;
    constexpr double maximumPercent = 800.0;

    class TimestretchLookAndFeel : public DialogLookAndFeel
    {
    };

    // Rounds to one decimal, the precision the percent field shows: 133.337 becomes 133.3.
    double tenths (double value) { return std::round (value * 10.0) / 10.0; }

    TimeStretchEngine::Options normalised (TimeStretchEngine::Options options)
    {
        // The limit comes before the rounding, so 9.96 becomes 10.0 and 900 becomes 800.0. The
        // cycle is likewise held to 5 to 50 ms and then rounded, so 25.4 becomes 25.
        options.percent = static_cast<float> (tenths (juce::jlimit (minimumPercent, maximumPercent, static_cast<double> (options.percent))));
        options.cycleMs = static_cast<float> (std::round (juce::jlimit (5.0f, 50.0f, options.cycleMs)));
        return options;
    }

    /** Empty for exactly 100 %, whatever the algorithm: that render is the source itself. */
    juce::String stretchKey (TimeStretchEngine::Options options)
    {
        options = normalised (options);
        // The test is made in whole tenths, so float error cannot miss it: 100.04 is normalised to
        // 100.0 and gives 1000, while 100.1 gives 1001 and gets a key of its own.
        if (std::lround (options.percent * 10.0f) == 1000)
            return {};
        return timeStretch::variantSuffix (options);
    }

    bool noModifiers (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    }
} // namespace

//==============================================================================
TimestretchDialog::OutlineButton::OutlineButton (const juce::String& buttonText, juce::Colour accent)
    : juce::Button (buttonText), accentColour (accent)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void TimestretchDialog::OutlineButton::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

void TimestretchDialog::OutlineButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Everything below is scaled by this factor, so a button that is disabled, itself or through a
    // parent, keeps its shape and only fades.
    const auto e = enabledWithParents (*this) ? 1.0f : 0.4f;
    // The inset leaves room for the stroke, up to 2 px wide, inside the component. The lower limit
    // of 0 keeps a very small button from getting a negative size.
    const juce::Rectangle<float> frame { 1.5f, 1.5f, std::max (static_cast<float> (getWidth()) - 3.0f, 0.0f), std::max (static_cast<float> (getHeight()) - 3.0f, 0.0f) };
    // Selected wins over pressed, and pressed over hovered, so a selected button does not change
    // its fill under the mouse.
    const auto fill = selected ? 0.3f : down      ? 0.2f
                                    : highlighted ? 0.1f
                                                  : 0.0f;
    if (fill > 0.0f)
    {
        // Opacity is turned into an 8-bit alpha: a pressed, enabled button gives 0.2 * 255 = 51, a
        // selected, disabled one 0.3 * 0.4 * 255, rounded to 31.
        g.setColour (accentColour.withAlpha (static_cast<juce::uint8> (juce::roundToInt (fill * e * 255.0f))));
        g.fillRoundedRectangle (frame, 5.0f);
    }
    g.setColour (accentColour.withMultipliedAlpha ((selected ? 1.0f : 0.6f) * e));
    g.drawRoundedRectangle (frame, 5.0f, selected ? 2.0f : 1.5f);

    g.setColour ((selected ? juce::Colours::white : lightText).withMultipliedAlpha (e));
    g.setFont (labelFont (16.0f));
    g.drawFittedText (getButtonText(), juce::Rectangle<int> (6, 2, std::max (getWidth() - 12, 0), std::max (getHeight() - 4, 0)), juce::Justification::centred, 1, 0.75f);
}

//==============================================================================
TimestretchDialog::TimestretchDialog()
    : lookAndFeel (std::make_unique<TimestretchLookAndFeel>()),
      cleanButton ("Clean", accent),
      s950Button ("S950", accent),
      polyButton ("Poly", accent),
      monoButton ("Mono", accent)
{
    setLookAndFeel (lookAndFeel.get());
    setWantsKeyboardFocus (true);

    // The title's bounds overlap the left edge of the close glyph (see resized()). Letting the
    // mouse through keeps that strip of the glyph hoverable and clickable.
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);

    const std::pair<juce::Component*, const char*> controls[] {
        { &cleanButton, "waveform.stretch.clean" },
        { &s950Button, "waveform.stretch.s950" },
        { &percentEditor, "waveform.stretch.percent" },
        { &syncButton, "waveform.stretch.sync" },
        { &halfButton, "waveform.stretch.half" },
        { &doubleButton, "waveform.stretch.double" },
        { &cycleSlider, "waveform.stretch.cycle" },
        { &polyButton, "waveform.stretch.poly" },
        { &monoButton, "waveform.stretch.mono" },
        { &applyButton, "waveform.stretch.apply" },
        { &cancelButton, "waveform.stretch.cancel" },
    };
    for (const auto& [control, id] : controls)
    {
        control->setComponentID (id);
        addAndMakeVisible (*control);
    }

    cleanButton.onClick = [this]
    { setAlgorithm (0); };
    s950Button.onClick = [this]
    { setAlgorithm (1); };
    polyButton.onClick = [this]
    { setMono (false); };
    monoButton.onClick = [this]
    { setMono (true); };

    styleNumberField (percentEditor, 6, "0123456789.");
    percentEditor.onTextChange = [this]
    { refreshControls(); };
    // The text field handles Return and Escape itself while it has the focus, so both are wired
    // here as well as in keyPressed().
    percentEditor.onReturnKey = [this]
    { apply(); };
    percentEditor.onEscapeKey = [this]
    { dismiss(); };

    syncButton.onClick = [this]
    { syncToProjectTempo(); };
    halfButton.onClick = [this]
    { setPercent (enteredPercent() * 0.5); };
    doubleButton.onClick = [this]
    { setPercent (enteredPercent() * 2.0); };
    for (auto* button : { &syncButton, &halfButton, &doubleButton })
        styleTextButton (*button, fieldBackground, lightText);
    styleTextButton (applyButton, applyGreen, juce::Colours::white);
    styleTextButton (cancelButton, cancelRed, juce::Colours::white);
    applyButton.onClick = [this]
    { apply(); };
    cancelButton.onClick = [this]
    { dismiss(); };

    cycleSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The range matches the limits in normalised() and buildOptions(), in steps of one
    // millisecond.
    cycleSlider.setRange (5.0, 50.0, 1.0);
    cycleSlider.setValue (25.0, juce::dontSendNotification);
    cycleSlider.setTextBoxStyle (juce::Slider::TextBoxRight, true, 52, 22);
    cycleSlider.setTextValueSuffix (" ms");
    cycleSlider.setColour (juce::Slider::backgroundColourId, fieldBackground);
    cycleSlider.setColour (juce::Slider::trackColourId, accent.withAlpha (static_cast<juce::uint8> (0x99)));
    cycleSlider.setColour (juce::Slider::thumbColourId, accent);
    cycleSlider.setColour (juce::Slider::textBoxTextColourId, lightText);
    cycleSlider.setColour (juce::Slider::textBoxOutlineColourId, panelColour);
    cycleSlider.setColour (juce::Slider::textBoxBackgroundColourId, fieldBackground);
    cycleSlider.onValueChange = [this]
    { refreshControls(); };

    // These match the initial algorithm (0) and mono (false), so the buttons and the state agree
    // before the first open().
    cleanButton.setSelected (true);
    polyButton.setSelected (true);
    setVisible (false);
    updateModeVisibility();
    refreshControls();
}

TimestretchDialog::~TimestretchDialog()
{
    // The base class outlives the lookAndFeel member, so the component must let go of the object
    // before it is destroyed.
    setLookAndFeel (nullptr);
}

void TimestretchDialog::open (double tempo, TimeStretchEngine::Options current)
{
    sourceTempo = tempo;
    const auto options = normalised (current);
    openedPercent = options.percent > 0.0f ? static_cast<double> (options.percent) : 100.0;
    // The reference for Apply: refreshControls() compares the key of the edited request with this
    // one.
    openedKey = stretchKey (options);

    // Every algorithm number other than 0 is shown as S950, since the dialog knows two modes.
    algorithm = options.algorithm == 0 ? 0 : 1;
    mono = options.mono;
    cleanButton.setSelected (algorithm == 0);
    s950Button.setSelected (algorithm == 1);
    polyButton.setSelected (! mono);
    monoButton.setSelected (mono);

    // Neither the slider nor the text field notifies here, so no handler runs while the state is
    // half loaded. The refreshControls() call below does the work once for all of it.
    cycleSlider.setValue (options.cycleMs, juce::dontSendNotification);
    percentEditor.setText (formatOneDecimal (juce::jlimit (minimumPercent, maximumPercent, openedPercent)), false);

    clampedNote = false;
    updateModeVisibility();
    refreshControls();

    setVisible (true);
    toFront (true);
    // Only a dialog on screen can hold the focus (an editor built but not shown yet).
    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

void TimestretchDialog::setProjectTempoProvider (std::function<double()> provider)
{
    projectTempoProvider = std::move (provider);
    refreshControls();
}

bool TimestretchDialog::isTextValid() const
{
    // The text must be non-empty, hold at most one dot and read as more than zero. "12" passes
    // because both searches give -1; "1.2.3" fails on the dots, and "." and "0" fail on the value.
    // "5" is valid here and is raised to 10 by enteredPercent().
    const auto text = percentEditor.getText().trim();
    return text.isNotEmpty() && text.indexOfChar ('.') == text.lastIndexOfChar ('.') && text.getDoubleValue() > 0.0;
}

double TimestretchDialog::enteredPercent() const
{
    // The fallback gives the half and double buttons a number to work from: with an empty field
    // opened at 150, "/2" enters 75.0.
    if (! isTextValid())
        return openedPercent;
    return juce::jlimit (minimumPercent, maximumPercent, percentEditor.getText().trim().getDoubleValue());
}

TimeStretchEngine::Options TimestretchDialog::buildOptions() const
{
    TimeStretchEngine::Options options;
    options.algorithm = algorithm;
    options.mono = mono;
    // The same rounding as in normalised(), so a difference below a tenth of a percent does not
    // count as a change.
    options.percent = static_cast<float> (tenths (enteredPercent()));
    options.cycleMs = static_cast<float> (std::round (juce::jlimit (5.0, 50.0, cycleSlider.getValue())));
    return options;
}

bool TimestretchDialog::syncPossible() const
{
    // The provider is asked afresh at each call, so the answer follows the project tempo. Both
    // tempos must be above zero, because one is divided by the other.
    return sourceTempo > 0.0 && projectTempoProvider && projectTempoProvider() > 0.0;
}

void TimestretchDialog::refreshControls()
{
    // Keys are compared rather than fields, so changes without effect leave Apply disabled. Opened
    // at 100 % in Clean, a switch to S950 at 100 % still gives the empty key.
    applyButton.setEnabled (isTextValid() && stretchKey (buildOptions()) != openedKey);
    syncButton.setEnabled (syncPossible());
    repaint (statusBounds);
}

void TimestretchDialog::updateModeVisibility()
{
    const auto s950 = algorithm == 1;
    cycleSlider.setVisible (s950);
    polyButton.setVisible (s950);
    monoButton.setVisible (s950);
    // Mono leaves the slider in view but disabled; Clean hides it together with the poly and mono
    // buttons.
    cycleSlider.setEnabled (! mono);
}

void TimestretchDialog::setAlgorithm (int newAlgorithm)
{
    algorithm = newAlgorithm;
    cleanButton.setSelected (newAlgorithm == 0);
    s950Button.setSelected (newAlgorithm == 1);
    updateModeVisibility();
    refreshControls();
    // The "Cycle" label is drawn by the dialog's own paint(), so showing or hiding the slider is
    // not enough to update it.
    repaint();
}

void TimestretchDialog::setMono (bool shouldBeMono)
{
    mono = shouldBeMono;
    polyButton.setSelected (! mono);
    monoButton.setSelected (mono);
    cycleSlider.setEnabled (! mono);
    refreshControls();
    repaint();
}

void TimestretchDialog::setPercent (double value)
{
    // The text is set without a change callback, so the controls have to be refreshed by hand
    // afterwards.
    percentEditor.setText (formatOneDecimal (juce::jlimit (minimumPercent, maximumPercent, value)), false);
    refreshControls();
}

void TimestretchDialog::syncToProjectTempo()
{
    if (! syncPossible())
        return;
    // A slower project needs a longer sound: a pad at 120 BPM in a project at 90 gives 133.3 %. A
    // pad at 180 against 20 gives 900 %, which is entered as 800.0 with the clamped note shown.
    const auto ratio = sourceTempo / projectTempoProvider() * 100.0;
    clampedNote = ratio < minimumPercent || ratio > maximumPercent;
    const auto projectTempo = projectTempoProvider();
    if (sourceTempo > 0.0 && projectTempo > 0.0)
        setPercent (juce::jlimit (minimumPercent, maximumPercent, sourceTempo / projectTempo * 100.0));
    repaint (statusBounds);
}

void TimestretchDialog::apply()
{
    // Return reaches this method without going through the button, so the button's state is
    // checked here too. An invalid or unchanged request then leaves the dialog open.
    if (! applyButton.isEnabled())
        return;
    const auto options = buildOptions();
    // The dialog is hidden before the callbacks run, so the owner finds it closed already. The
    // options were built beforehand.
    setVisible (false);
    if (onApply)
        onApply (options);
    if (onClose)
        onClose();
}

void TimestretchDialog::dismiss()
{
    setVisible (false);
    if (onClose)
        onClose();
}

juce::String TimestretchDialog::statusText() const
{
    // Written as a negated comparison so that a tempo that is not a number also counts as none.
    if (! (sourceTempo > 0.0))
        return "No pad BPM detected";
    const auto pad = "Pad " + juce::String (sourceTempo, 1);
    if (projectTempoProvider)
        if (const auto project = projectTempoProvider(); project > 0.0)
            return pad + " / Proj " + juce::String (project, 1) + " BPM";
    return pad + " BPM";
}

bool TimestretchDialog::keyPressed (const juce::KeyPress& key)
{
    // Help gets the key first: an Escape it takes leaves the dialog open, and a further one can
    // close it.
    if (help::dismissHelpOnEscape (this, key))
        return true;
    // With Shift, Ctrl or Alt held the key falls through and is reported as unhandled, so it can
    // go on to the parent.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && noModifiers (key))
    {
        dismiss();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey && noModifiers (key))
    {
        apply();
        return true;
    }
    return false;
}

void TimestretchDialog::setCloseHovered (bool hovered)
{
    // Mouse moves arrive in quick succession; a repaint is needed just when the pointer enters or
    // leaves the glyph.
    if (closeHovered == hovered)
        return;
    closeHovered = hovered;
    repaint (closeBounds.expanded (2));
}

void TimestretchDialog::mouseMove (const juce::MouseEvent& event) { setCloseHovered (closeBounds.contains (event.getPosition())); }
void TimestretchDialog::mouseExit (const juce::MouseEvent&) { setCloseHovered (false); }

void TimestretchDialog::mouseDown (const juce::MouseEvent& event)
{
    // A click on the backdrop around the panel acts like Cancel. Clicks on the bare panel do
    // nothing.
    if (closeBounds.contains (event.getPosition()) || ! panelBounds.contains (event.getPosition()))
        dismiss();
}

void TimestretchDialog::resized()
{
    const auto cx = getWidth() / 2;
    const auto cy = getHeight() / 2;
    // The layout has a fixed size and hangs from the centre. The panel spans 230 px to either side
    // and the controls 210, which leaves a margin of 20: Apply, for one, ends at 110 + 100 = 210.
    panelBounds = { cx - 230, cy - 165, 460, 330 };
    closeBounds = { cx + 200, cy - 157, 22, 22 };
    title.setBounds (cx - 210, cy - 145, 420, 34);
    cleanButton.setBounds (cx - 210, cy - 101, 110, 34);
    s950Button.setBounds (cx - 90, cy - 101, 110, 34);
    percentEditor.setBounds (cx - 114, cy - 57, 90, 34);
    syncButton.setBounds (cx - 210, cy - 13, 110, 34);
    halfButton.setBounds (cx - 92, cy - 13, 44, 34);
    doubleButton.setBounds (cx - 40, cy - 13, 44, 34);
    statusBounds = { cx + 16, cy - 13, 194, 34 };
    cycleSlider.setBounds (cx - 114, cy + 31, 164, 34);
    polyButton.setBounds (cx + 62, cy + 31, 70, 34);
    monoButton.setBounds (cx + 140, cy + 31, 70, 34);
    cancelButton.setBounds (cx, cy + 113, 100, 32);
    applyButton.setBounds (cx + 110, cy + 113, 100, 32);
}

void TimestretchDialog::paint (juce::Graphics& g)
{
    paintBackdrop (g, getLocalBounds(), panelBounds);
    paintCloseGlyph (g, closeBounds, closeHovered);

    const auto font = labelFont (14.0f);
    g.setFont (font);
    // The label box ends 8 px before its control. For controls starting at cx - 114 it begins at
    // cx - 210, in line with the left column.
    const auto labelLeftOf = [] (const juce::Component& control)
    { return juce::Rectangle<int> (control.getX() - 96, control.getY(), 88, control.getHeight()); };
    g.setColour (lightText);
    g.drawText ("Stretch %", labelLeftOf (percentEditor), juce::Justification::centredLeft, false);
    if (cycleSlider.isVisible())
    {
        g.setColour (mono ? lightText.withMultipliedAlpha (0.5f) : lightText);
        g.drawText ("Cycle", labelLeftOf (cycleSlider), juce::Justification::centredLeft, false);
    }

    const auto status = statusText();
    // The status is dimmed whenever syncing is impossible, in step with the Sync button.
    g.setColour (lightText.withMultipliedAlpha (syncPossible() ? 1.0f : 0.45f));
    g.drawText (status, statusBounds, juce::Justification::centredLeft, false);
    if (clampedNote)
    {
        // The measured width of the status places the note 6 px behind it; the width left over is
        // kept from going negative when the status fills the area.
        const auto w = juce::roundToInt (font.getStringWidthFloat (status));
        g.setColour (lightText.withMultipliedAlpha (0.45f));
        g.drawText ("(clamped)", statusBounds.getX() + w + 6, statusBounds.getY(), std::max (statusBounds.getWidth() - w - 6, 0), statusBounds.getHeight(), juce::Justification::centredLeft, false);
    }
}
} // namespace tulo
