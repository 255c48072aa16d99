#include "ui/waveform/FinePitchDialog.h"
#include "ui/waveform/TimestretchDialog.h"
#include "ui/waveform/WaveformDialogLook.h"

#include "support/MessagePump.h"
#include "ui/face/help/HelpModeHost.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;

/** The editor around a dialog: a help-mode host of the dialog's full size. */
struct EditorStandIn : juce::Component, help::HelpModeHost
{
    // No test hands the host to a dialog, which can reach it only through its parent component.
    help::HelpModeViewModel* getHelpModeViewModel() override { return &helpMode; }
    help::HelpModeViewModel helpMode;
};

template <typename Dialog>
struct DialogFixture
{
    DialogFixture()
    {
        editor.setSize (800, 600);
        // Adds the dialog without showing it, so that a test can see open() make it visible.
        editor.addChildComponent (dialog);
        dialog.setBounds (editor.getLocalBounds());
    }

    template <typename Control>
    Control& control (const char* id)
    {
        // Looks among the dialog's direct children. A control that is missing or of another type
        // is reported by its id. EXPECT is used because the ASSERT macros need a function that
        // returns void.
        auto* found = dynamic_cast<Control*> (dialog.findChildWithID (id));
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    juce::TextEditor& field (const char* id) { return control<juce::TextEditor> (id); }

    void click (const char* id)
    {
        // triggerClick only posts the click, so without the pump the handler would not have run
        // yet.
        control<juce::Button> (id).triggerClick();
        pumpFor (30);
    }

    /** Types into the field as a keyboard would, with its filter. */
    void type (const char* id, const juce::String& text)
    {
        auto& editorField = field (id);
        // Empties the field without a change notice, so the dialog does not react to text that
        // nobody typed. The characters then go through keyPressed one at a time, as that is where
        // the input filter and the length limit apply.
        editorField.setText ({}, false);
        for (auto c : text)
            editorField.keyPressed (juce::KeyPress (c, 0, c));
        pumpFor (30);
    }

    /** The whole text at once, as a paste would bring it. */
    void paste (const char* id, const juce::String& text)
    {
        // setText skips the input filter, so text that could not be typed still reaches the
        // dialog's own check. The true asks for the change notice that typing would have caused.
        field (id).setText (text, true);
        pumpFor (30);
    }

    void key (juce::Component& target, int code)
    {
        // Calls the target directly, so the tests do not depend on which component has the
        // keyboard focus.
        target.keyPressed (juce::KeyPress (code));
        pumpFor (30);
    }

    bool enabled (const char* id) { return control<juce::Component> (id).isEnabled(); }

    // The editor is declared first and so destroyed last, which keeps the dialog's parent alive
    // for as long as the dialog.
    EditorStandIn editor;
    Dialog dialog;
};

using StretchFixture = DialogFixture<TimestretchDialog>;
using Options = TimeStretchEngine::Options;

// Fills the options in one line. Algorithm 0 is the Clean button and 1 the S950 button.
Options options (int algorithm, float percent, float cycle, bool mono)
{
    Options o;
    o.algorithm = algorithm;
    o.percent = percent;
    o.cycleMs = cycle;
    o.mono = mono;
    return o;
}

TEST (TimestretchDialog, ApplyWaitsForARequestThatRendersSomethingNew)
{
    StretchFixture f;
    std::vector<Options> applied;
    int closes = 0;
    f.dialog.onApply = [&applied] (Options o)
    { applied.push_back (o); };
    f.dialog.onClose = [&closes]
    { ++closes; };
    EXPECT_FALSE (f.dialog.isVisible());

    // A pad tempo of 0 means that none is known. The options are what the pad already has, and
    // Apply compares the entry with them.
    f.dialog.open (0.0, options (0, 100.0f, 25.0f, false));
    EXPECT_TRUE (f.dialog.isVisible());
    EXPECT_EQ (f.field ("waveform.stretch.percent").getText(), "100");
    EXPECT_FALSE (f.enabled ("waveform.stretch.apply"));
    EXPECT_FALSE (f.control<juce::Component> ("waveform.stretch.cycle").isVisible()) << "Clean hides the S950 controls";

    f.click ("waveform.stretch.s950");
    EXPECT_FALSE (f.enabled ("waveform.stretch.apply")) << "100 % is the source whatever the algorithm";
    EXPECT_TRUE (f.control<juce::Component> ("waveform.stretch.cycle").isVisible());
    f.click ("waveform.stretch.clean");
    // The percent counts to one decimal, so 100.04 is 100.0 and would render nothing new.
    f.type ("waveform.stretch.percent", "100.04");
    EXPECT_FALSE (f.enabled ("waveform.stretch.apply"));
    f.type ("waveform.stretch.percent", "150");
    ASSERT_TRUE (f.enabled ("waveform.stretch.apply"));
    f.key (f.field ("waveform.stretch.percent"), juce::KeyPress::returnKey);

    ASSERT_EQ (applied.size(), 1u);
    EXPECT_EQ (applied[0].algorithm, 0);
    EXPECT_FLOAT_EQ (applied[0].percent, 150.0f);
    // Cycle and mono are passed on as opened, though Clean hides their controls.
    EXPECT_FLOAT_EQ (applied[0].cycleMs, 25.0f);
    EXPECT_FALSE (applied[0].mono);
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (f.dialog.isVisible());
}

TEST (TimestretchDialog, MonoAndPolyChangeTheRenderOfAnS950Stretch)
{
    StretchFixture f;
    // The pad is already stretched, so the dialog opens on 133.3 % and not on 100, and the same
    // settings again are no change.
    f.dialog.open (0.0, options (1, 133.3f, 30.0f, false));
    EXPECT_EQ (f.field ("waveform.stretch.percent").getText(), "133.3");
    EXPECT_TRUE (f.control<TimestretchDialog::OutlineButton> ("waveform.stretch.s950").isSelected());
    EXPECT_TRUE (f.control<TimestretchDialog::OutlineButton> ("waveform.stretch.poly").isSelected());
    EXPECT_DOUBLE_EQ (f.control<juce::Slider> ("waveform.stretch.cycle").getValue(), 30.0);
    EXPECT_FALSE (f.enabled ("waveform.stretch.apply"));

    f.click ("waveform.stretch.mono");
    EXPECT_TRUE (f.enabled ("waveform.stretch.apply"));
    EXPECT_FALSE (f.control<juce::Slider> ("waveform.stretch.cycle").isEnabled());
    f.click ("waveform.stretch.poly");
    // Back at poly the entry equals the opening options again, so Apply turns off; having clicked
    // something is not enough.
    EXPECT_FALSE (f.enabled ("waveform.stretch.apply"));
    EXPECT_TRUE (f.control<juce::Slider> ("waveform.stretch.cycle").isEnabled());
}

TEST (TimestretchDialog, TypedPercentsAreCheckedAndHalvingAndDoublingClamp)
{
    StretchFixture f;
    f.dialog.open (0.0, options (0, 100.0f, 25.0f, false));
    struct Case
    {
        const char* typed;
        bool valid;
    };
    // Validity is about the form of the number: at most one point, at least one digit, and more
    // than zero. So 1.2 passes, though the Half button stops at 10.
    for (const auto& c : std::vector<Case> { { "1.2", true }, { "12..", false }, { "1.2.5", false }, { ".", false }, { "0", false }, { "", false } })
    {
        f.type ("waveform.stretch.percent", c.typed);
        EXPECT_EQ (f.dialog.isTextValid(), c.valid) << c.typed;
        if (! c.valid)
        {
            EXPECT_FALSE (f.enabled ("waveform.stretch.apply")) << c.typed;
        }
    }
    f.type ("waveform.stretch.percent", "1234567");
    EXPECT_EQ (f.field ("waveform.stretch.percent").getText(), "123456") << "a seventh character is refused";

    f.type ("waveform.stretch.percent", "500");
    // 500 x 2 is 1000, above the limit of 800. The second click shows that the limit holds and
    // does not grow.
    f.click ("waveform.stretch.double");
    EXPECT_EQ (f.field ("waveform.stretch.percent").getText(), "800");
    f.click ("waveform.stretch.double");
    EXPECT_EQ (f.field ("waveform.stretch.percent").getText(), "800");
    f.type ("waveform.stretch.percent", "15");
    // 15 / 2 is 7.5, which is raised to the lower limit of 10.
    f.click ("waveform.stretch.half");
    EXPECT_EQ (f.field ("waveform.stretch.percent").getText(), "10");
    f.type ("waveform.stretch.percent", "1.2.");
    // The text has two points and no value to halve, so the button takes the opening 100 and gives
    // 50.
    f.click ("waveform.stretch.half");
    EXPECT_EQ (f.field ("waveform.stretch.percent").getText(), "50") << "an invalid text halves the opening percent";

    std::vector<Options> applied;
    f.dialog.onApply = [&applied] (Options o)
    { applied.push_back (o); };
    f.type ("waveform.stretch.percent", "99.96");
    // Return must obey the same rule as the disabled button, or the keyboard could apply a stretch
    // that changes nothing.
    f.key (f.dialog, juce::KeyPress::returnKey);
    EXPECT_TRUE (applied.empty()) << "99.96 is 100.0: the pad is there already";
}

TEST (TimestretchDialog, SyncSetsThePercentFromTheTwoTempi)
{
    StretchFixture f;
    f.dialog.open (0.0, options (0, 100.0f, 25.0f, false));
    EXPECT_FALSE (f.enabled ("waveform.stretch.sync"));
    EXPECT_EQ (f.dialog.statusText(), "No pad BPM detected");

    double projectTempo = 90.0;
    // The tempo is captured by reference, so a later change to projectTempo is what the dialog
    // reads next.
    f.dialog.setProjectTempoProvider ([&projectTempo]
                                      { return projectTempo; });
    f.dialog.open (120.0, options (0, 100.0f, 25.0f, false));
    EXPECT_TRUE (f.enabled ("waveform.stretch.sync"));
    EXPECT_EQ (f.dialog.statusText(), "Pad 120.0 / Proj 90.0 BPM");
    // The percent is pad tempo / project tempo x 100: 120 / 90 gives 133.33, shown with one
    // decimal. A pad faster than the project is made longer.
    f.click ("waveform.stretch.sync");
    EXPECT_EQ (f.field ("waveform.stretch.percent").getText(), "133.3");
    EXPECT_FALSE (f.dialog.isClampedNoteShown());

    // 100 / 10 is 1000 %, cut to 800. The pad will not match the project at that value, which is
    // what the note tells the user.
    projectTempo = 10.0;
    f.dialog.open (100.0, options (0, 100.0f, 25.0f, false));
    f.click ("waveform.stretch.sync");
    EXPECT_EQ (f.field ("waveform.stretch.percent").getText(), "800");
    EXPECT_TRUE (f.dialog.isClampedNoteShown()) << "(clamped) follows the status";
    // The note sits right of the status text in the status area (x 416.., y 287..321).
    const auto noteInk = [&f]
    {
        const auto image = f.dialog.createComponentSnapshot (f.dialog.getLocalBounds(), true, 1.0f);
        // The note is placed after a status text of varying width, so the width is measured with
        // the same font and the count begins 6 px to its right. At scale 1 the image's pixels are
        // the dialog's coordinates.
        const auto width = juce::roundToInt (waveformDialog::labelFont (14.0f).getStringWidthFloat (f.dialog.statusText()));
        int ink = 0;
        for (int y = 287; y < 321; ++y)
            for (int x = 416 + width + 6; x < 610; ++x)
                ink += image.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
        return ink;
    };
    EXPECT_GT (noteInk(), 5);
    f.type ("waveform.stretch.percent", "300");
    EXPECT_TRUE (f.dialog.isClampedNoteShown()) << "typing keeps the note";
    f.dialog.open (100.0, options (0, 100.0f, 25.0f, false));
    EXPECT_FALSE (f.dialog.isClampedNoteShown());
    EXPECT_EQ (noteInk(), 0);

    projectTempo = 0.0;
    // Reads the tempo again without reopening. Sync needs both tempi, and with a project tempo of
    // 0 it would have to divide by zero.
    f.dialog.refreshControls();
    EXPECT_FALSE (f.enabled ("waveform.stretch.sync"));
    EXPECT_EQ (f.dialog.statusText(), "Pad 100.0 BPM");
}

TEST (TimestretchDialog, EscapeEndsHelpModeFirstAndOutsideClicksDismiss)
{
    StretchFixture f;
    int closes = 0, applies = 0;
    f.dialog.onClose = [&closes]
    { ++closes; };
    f.dialog.onApply = [&applies] (Options)
    { ++applies; };
    f.dialog.open (0.0, options (0, 100.0f, 25.0f, false));

    f.editor.helpMode.setEnabled (true);
    // The key counts as handled even when it only ends help mode, so it does not travel on to the
    // editor.
    EXPECT_TRUE (f.dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (f.editor.helpMode.isEnabled());
    EXPECT_TRUE (f.dialog.isVisible()) << "help mode ended, the dialog stays";
    EXPECT_EQ (closes, 0);
    f.dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (f.dialog.isVisible());
    EXPECT_EQ (closes, 1);

    f.dialog.open (0.0, options (0, 100.0f, 25.0f, false));
    const auto now = juce::Time::getCurrentTime();
    // The dialog fills the editor, so a click beside its panel still arrives at the dialog itself,
    // here at 10, 10 near the corner. JUCE needs the complete event, down to the press position
    // and the click count.
    const juce::MouseEvent outside (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &f.dialog, &f.dialog, now, { 10.0f, 10.0f }, now, 1, false);
    f.dialog.mouseDown (outside);
    EXPECT_FALSE (f.dialog.isVisible());
    EXPECT_EQ (closes, 2);
    // Neither Escape nor a click outside may apply anything.
    EXPECT_EQ (applies, 0);
}

//==============================================================================
struct PitchFixture : DialogFixture<FinePitchDialog>
{
    PitchFixture()
    {
        // Previews are the values sent to the pad while the user tries them out; steps are the old
        // and new values that would go into the undo history.
        dialog.onPreview = [this] (float c)
        { previews.push_back (c); };
        dialog.onApply = [this] (float oldCents, float newCents)
        { steps.emplace_back (oldCents, newCents); };
        dialog.onClose = [this]
        { ++closes; };
        dialog.onAuditionToggle = [this]
        { ++toggles; };
    }

    std::vector<float> previews;
    std::vector<std::pair<float, float>> steps;
    int closes = 0;
    int toggles = 0;
};

TEST (FinePitchDialog, CancelRestoresTheExactOpeningValue)
{
    PitchFixture f;
    f.dialog.open (12.34f);
    EXPECT_EQ (f.field ("waveform.pitch.cents").getText(), "12.3");
    // The baseline is rounded like the text. Compared with 12.34, the untouched text of 12.3 would
    // count as a change and Apply would be enabled at once.
    EXPECT_FLOAT_EQ (f.dialog.getBaselineCents(), 12.3f);
    EXPECT_FALSE (f.enabled ("waveform.pitch.apply"));
    EXPECT_TRUE (f.previews.empty()) << "the pad is not touched on opening";

    f.click ("waveform.pitch.cancel");
    EXPECT_EQ (f.previews, (std::vector<float> { 12.34f })) << "not the one-decimal text";
    EXPECT_TRUE (f.steps.empty());
    EXPECT_EQ (f.closes, 1);
    f.dialog.cancel();
    EXPECT_EQ (f.closes, 1) << "a hidden dialog does nothing";

    f.previews.clear();
    f.dialog.open (12.34f);
    f.click ("waveform.pitch.nudge-up");
    f.click ("waveform.pitch.apply");
    ASSERT_EQ (f.steps.size(), 1u);
    EXPECT_FLOAT_EQ (f.steps[0].first, 12.34f) << "the step starts from the exact value";
    // A nudge adds one cent to the shown 12.3. Undo has to return to 12.34, so the step keeps the
    // exact value as its start.
    EXPECT_FLOAT_EQ (f.steps[0].second, 13.3f);
}

TEST (FinePitchDialog, TypingPreviewsAndButtonsClamp)
{
    PitchFixture f;
    f.dialog.open (0.0f);
    // A comma is taken as a decimal point, for keyboards that type one.
    f.type ("waveform.pitch.cents", "12,5");
    EXPECT_FLOAT_EQ (f.previews.back(), 12.5f);
    EXPECT_TRUE (f.enabled ("waveform.pitch.apply"));
    EXPECT_DOUBLE_EQ (f.control<juce::Slider> ("waveform.pitch.slider").getValue(), 12.5);
    EXPECT_EQ (f.field ("waveform.pitch.cents").getText(), "12,5") << "left as typed until focus goes";
    // Losing the focus is what tidies the text. Rewriting it during typing would change the
    // characters under the caret.
    f.field ("waveform.pitch.cents").focusLost (juce::Component::focusChangedDirectly);
    pumpFor (30);
    EXPECT_EQ (f.field ("waveform.pitch.cents").getText(), "12.5");

    f.type ("waveform.pitch.cents", "99.5");
    // 99.5 + 1 is 100.5, held at 100; the range is -100 to 100 cents.
    f.click ("waveform.pitch.nudge-up");
    EXPECT_EQ (f.field ("waveform.pitch.cents").getText(), "100");
    f.type ("waveform.pitch.cents", "-100");
    f.click ("waveform.pitch.nudge-down");
    EXPECT_EQ (f.field ("waveform.pitch.cents").getText(), "-100");
    EXPECT_EQ (f.dialog.statusText(), "-100 c");
    f.click ("waveform.pitch.reset");
    EXPECT_FLOAT_EQ (f.previews.back(), 0.0f);
    EXPECT_EQ (f.dialog.statusText(), "0 c");

    const auto previewsBefore = f.previews.size();
    for (const auto* invalid : { "-", ".", "1-2", "1.2.3" })
    {
        // Pasted and not typed, so the text arrives whole and the dialog's check has to turn it
        // down.
        f.paste ("waveform.pitch.cents", invalid);
        EXPECT_FALSE (f.dialog.isTextValid()) << invalid;
        EXPECT_FALSE (f.enabled ("waveform.pitch.apply")) << invalid;
    }
    EXPECT_EQ (f.previews.size(), previewsBefore) << "invalid texts preview nothing";
    f.type ("waveform.pitch.cents", "-12345678");
    // Seven characters are allowed here, one more than for a percent, which leaves room for the
    // minus sign.
    EXPECT_EQ (f.field ("waveform.pitch.cents").getText(), "-123456") << "an eighth character is refused";
    f.type ("waveform.pitch.cents", "150");
    // A number out of range is valid text, but its value is clamped.
    EXPECT_FLOAT_EQ (f.dialog.currentCents(), 100.0f);
}

TEST (FinePitchDialog, ApplyIsOneStepAndReopeningShowsTheNewValue)
{
    PitchFixture f;
    f.dialog.open (0.0f);
    f.type ("waveform.pitch.cents", "-7");
    f.key (f.dialog, juce::KeyPress::returnKey);
    // Typing may have previewed values on the way to -7, yet the history gets one step from the
    // opening value to the last.
    EXPECT_EQ (f.steps, (std::vector<std::pair<float, float>> { { 0.0f, -7.0f } }));
    EXPECT_FALSE (f.dialog.isVisible());
    EXPECT_EQ (f.closes, 1);

    f.dialog.open (-7.0f);
    EXPECT_EQ (f.field ("waveform.pitch.cents").getText(), "-7");
    EXPECT_FALSE (f.enabled ("waveform.pitch.apply"));
    EXPECT_FALSE (f.dialog.commitPending());

    f.type ("waveform.pitch.cents", "3");
    // Makes the step without closing the dialog. The new value then becomes the baseline, so Apply
    // turns off and a second call would not record the same change again.
    EXPECT_TRUE (f.dialog.commitPending()) << "a pending change becomes its own step";
    EXPECT_TRUE (f.dialog.isVisible());
    EXPECT_EQ (f.steps.back(), (std::pair<float, float> { -7.0f, 3.0f }));
    EXPECT_FALSE (f.enabled ("waveform.pitch.apply"));
}

TEST (FinePitchDialog, PlayFollowsThePadAndEscapeEndsHelpModeFirst)
{
    PitchFixture f;
    f.dialog.open (5.0f);
    auto& play = f.control<juce::TextButton> ("waveform.pitch.play");
    EXPECT_EQ (play.getButtonText(), "Play");
    f.click ("waveform.pitch.play");
    EXPECT_EQ (f.toggles, 1);
    // A click only asks for playback to be toggled. The label follows the state reported here, so
    // it stays right when the sound ends by itself.
    f.dialog.setAuditionPlaying (true);
    EXPECT_EQ (play.getButtonText(), "Stop");
    f.dialog.setAuditionPlaying (false);
    EXPECT_EQ (play.getButtonText(), "Play");

    // Moves the pad to 6 cents, so that the return to 5 on the second Escape is a real change.
    f.click ("waveform.pitch.nudge-up");
    f.editor.helpMode.setEnabled (true);
    EXPECT_TRUE (f.dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (f.dialog.isVisible());
    EXPECT_FALSE (f.editor.helpMode.isEnabled());
    f.dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (f.dialog.isVisible());
    EXPECT_FLOAT_EQ (f.previews.back(), 5.0f) << "Escape puts the pad back";
    EXPECT_TRUE (f.steps.empty());
}
} // namespace
