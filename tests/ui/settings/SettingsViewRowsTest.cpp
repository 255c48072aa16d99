/*
 * Drives single settings rows through their real controls and checks what reaches the settings
 * store, the file chooser, the audio output and the pads. A row is looked up by its settings key.
 * A click or a synchronous notification carries a change from the control to the store at once.
 * The other way, a value set in the store reaches the controls when the test calls
 * rebuildTabContent or timerCallback, so one of these has to come before the controls are read.
 * The composite rows are also laid out by themselves, without a view.
 */
#include "ui/settings/SettingsViewTestSupport.h"

#include "engine/Metronome.h"
#include "state/PadManager.h"
#include "support/TemporaryFolder.h"
#include "ui/settings/SettingsCompositeRows.h"

namespace
{
namespace id = tulo::ids;
using tulo::SettingsView;
using Tab = SettingsView::Tab;
using SettingsViewRows = tulo::test::SettingsViewFixture;

const std::vector<juce::Identifier> twelveBitOnlyKeys { id::outputStageEnabled, id::outputSaturationEnabled, id::outputSlewEnabled, id::outputDacInlEnabled,
                                                        id::outputVcaZipperEnabled, id::outputMixPhaseInvertEnabled, id::outputLowMidVoicingEnabled,
                                                        id::outputPresenceDipEnabled, id::sampleHoldEnabled, id::dacInlEnabled, id::carryGlitchEnabled,
                                                        id::comparatorDitherEnabled, id::settlingEnabled };

// The details that the input stage switch stores together, off with one click and on with the
// next. inputPhaseInversionEnabled isn't listed, because switching off clears it but switching on
// doesn't bring it back; the test checks it separately.
const std::vector<juce::Identifier> inputSubStages { id::inputSaturationEnabled, id::inputSlewEnabled, id::inputPreampNoiseEnabled, id::inputHfDroopEnabled,
                                                     id::inputAntiAliasEnabled, id::sampleHoldEnabled, id::dacInlEnabled, id::carryGlitchEnabled,
                                                     id::comparatorDitherEnabled, id::settlingEnabled, id::noiseFloorEnabled, id::clockBleedEnabled };

/** A short WAV of a decaying tone at 44.1 kHz. */
juce::File writeClick (const juce::File& file)
{
    juce::AudioBuffer<float> samples (1, 2000);
    for (int i = 0; i < samples.getNumSamples(); ++i)
        samples.setSample (0, i, 0.8f * std::sin (static_cast<float> (i) * 0.3f) * std::exp (-static_cast<float> (i) / 400.0f));
    // A FileOutputStream opened on an existing file appends to it, so an older file has to go
    // first or the new WAV would land behind the old bytes.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream and is destroyed as the function returns, which completes the WAV
    // header and closes the file, so the caller can read it straight away.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    return file;
}

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    return juce::jmax (buffer.getMagnitude (0, 0, buffer.getNumSamples()), buffer.getMagnitude (1, 0, buffer.getNumSamples()));
}
} // namespace

TEST_F (SettingsViewRows, TwelveBitDetailsAreOffAndDimmedAtOtherDepthsAndComeBackOnTheTick)
{
    // The keys are stored as on first, so a toggle that shows off below owes it to the depth and
    // not to its stored value.
    for (const auto& key : twelveBitOnlyKeys)
        store().set (key, true);
    store().set (id::engineBitDepth, 16);
    view->rebuildTabContent();
    for (const auto& key : twelveBitOnlyKeys)
    {
        auto* toggle = control<juce::ToggleButton> (key);
        ASSERT_NE (toggle, nullptr) << key.toString();
        EXPECT_FALSE (toggle->isEnabled()) << key.toString();
        EXPECT_FALSE (toggle->getToggleState()) << key.toString();
        EXPECT_FLOAT_EQ (toggle->getAlpha(), 0.4f);
        EXPECT_EQ (rowCaption (key)->findColour (juce::Label::textColourId).getARGB(), 0xff888888u);
        // The store keeps the tick while the toggle shows off. This split is what lets the ticks
        // come back at 12 bit.
        EXPECT_TRUE (static_cast<bool> (store().get (key))) << key.toString();
    }
    EXPECT_TRUE (control<juce::ToggleButton> (id::inputStageEnabled)->isEnabled());

    store().set (id::engineBitDepth, 12);
    // No rebuild here: one timer tick has to enable the existing toggles and restore their ticks,
    // alpha and caption colours.
    view->timerCallback();
    for (const auto& key : twelveBitOnlyKeys)
    {
        auto* toggle = control<juce::ToggleButton> (key);
        EXPECT_TRUE (toggle->isEnabled() && toggle->getToggleState()) << key.toString();
        EXPECT_FLOAT_EQ (toggle->getAlpha(), 1.0f);
        EXPECT_EQ (rowCaption (key)->findColour (juce::Label::textColourId).getARGB(), 0xffccccccu);
    }
}

TEST_F (SettingsViewRows, TheSp1200ModeLocksPitchOnRecordAndHoldsTheGridAndSwing)
{
    // The lock is stored as off, so the tick expected below comes from the mode. Back in mode 0
    // the toggle must show this stored value again.
    store().set (id::lockPitchOnRecord, false);
    store().set (id::sp1200Mode, 1);
    view->rebuildTabContent();
    auto* lock = control<juce::ToggleButton> (id::lockPitchOnRecord);
    ASSERT_NE (lock, nullptr);
    EXPECT_TRUE (lock->getToggleState());
    EXPECT_FALSE (lock->isEnabled());
    auto* grid = control<juce::ComboBox> (id::sequencerGridPpq);
    auto* swing = control<juce::ComboBox> (id::swingResolution);
    ASSERT_TRUE (grid != nullptr && swing != nullptr);
    EXPECT_FALSE (grid->isEnabled());
    // The grid box is disabled as a whole, but the swing box just loses item 2 and keeps item 1
    // selectable.
    EXPECT_TRUE (swing->isItemEnabled (1));
    EXPECT_FALSE (swing->isItemEnabled (2));

    store().set (id::sp1200Mode, 0);
    view->timerCallback();
    EXPECT_TRUE (grid->isEnabled());
    EXPECT_TRUE (swing->isItemEnabled (2));
    EXPECT_FALSE (lock->getToggleState());
    EXPECT_TRUE (lock->isEnabled());
}

TEST_F (SettingsViewRows, TheInputStageSwitchStoresItsSubStagesOnClicksOnlyNeverOnHover)
{
    // Both clicks below leave this key off, so starting with it on makes an unwanted write by the
    // hover visible.
    store().set (id::inputPhaseInversionEnabled, true);
    store().saveAll();
    auto* stage = control<juce::ToggleButton> (id::inputStageEnabled);
    ASSERT_NE (stage, nullptr);
    ASSERT_TRUE (stage->getToggleState());

    // Pointing at the switch changes its look, which must not write anything.
    auto& pointed = static_cast<juce::Component&> (*stage);
    // juce::Button declares its mouse handlers protected, so they are called through Component,
    // where they are public. Hovering changes the button's state, and JUCE reports that through
    // the same state-change callbacks as a press; a row that stored from those callbacks would
    // write here.
    pointed.mouseEnter (tulo::test::settingsMouseEvent (*stage, { 5, 5 }));
    pointed.mouseExit (tulo::test::settingsMouseEvent (*stage, { 5, 5 }));
    EXPECT_TRUE (static_cast<bool> (stored (id::inputPhaseInversionEnabled)));
    EXPECT_TRUE (static_cast<bool> (store().get (id::inputPhaseInversionEnabled)));

    tulo::test::clickOn (*stage);
    EXPECT_FALSE (static_cast<bool> (stored (id::inputStageEnabled)));
    for (const auto& key : inputSubStages)
        EXPECT_FALSE (static_cast<bool> (stored (key))) << key.toString();
    EXPECT_FALSE (static_cast<bool> (stored (id::inputPhaseInversionEnabled)));

    // The listed sub-stages come back on with the stage, but the inversion stays off although it
    // was on at the start: the switch doesn't restore its earlier value.
    tulo::test::clickOn (*stage);
    EXPECT_TRUE (static_cast<bool> (stored (id::inputStageEnabled)));
    for (const auto& key : inputSubStages)
        EXPECT_TRUE (static_cast<bool> (stored (key))) << key.toString();
    EXPECT_FALSE (static_cast<bool> (stored (id::inputPhaseInversionEnabled)));
    // The details shown later read what was stored.
    EXPECT_FALSE (control<juce::ToggleButton> (id::inputPhaseInversionEnabled)->getToggleState());

    // The stock samples' switch stores from its click too.
    auto* stock = dynamic_cast<tulo::StockSamplesRow*> (rowControl (id::loadStockSamplesOnStartup));
    ASSERT_NE (stock, nullptr);
    static_cast<juce::Component&> (stock->toggle).mouseEnter (tulo::test::settingsMouseEvent (stock->toggle, { 2, 2 }));
    EXPECT_FALSE (static_cast<bool> (stored (id::loadStockSamplesOnStartup)));
    tulo::test::clickOn (stock->toggle);
    EXPECT_TRUE (static_cast<bool> (stored (id::loadStockSamplesOnStartup)));
}

TEST_F (SettingsViewRows, ChoiceRowsStoreTheChosenValues)
{
    auto* exportRate = control<juce::ComboBox> (id::exportSampleRate);
    ASSERT_NE (exportRate, nullptr);
    EXPECT_EQ (exportRate->getText(), "44.1 kHz");
    // A synchronous notification runs the row's change handler before setSelectedId returns, so
    // the stored value can be read on the next line.
    exportRate->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (static_cast<int> (stored (id::exportSampleRate)), 48000);

    control<juce::ComboBox> (id::loopRepeats)->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (static_cast<int> (stored (id::loopRepeats)), 3);

    // Without the owner's switch, the mode row stores the mode itself.
    control<juce::ComboBox> (id::sp1200Mode)->setSelectedId (3, juce::sendNotificationSync);
    // JUCE keeps item id 0 for "nothing selected" and the modes start at 0, so a mode is its id
    // minus 1: id 3 stores mode 2.
    EXPECT_EQ (static_cast<int> (store().get (id::sp1200Mode)), 2);
    EXPECT_FALSE (control<juce::ComboBox> (id::sequencerGridPpq)->isEnabled());

    // With it, the owner decides and the row shows what was decided.
    std::vector<int> asked;
    view->setOnSp1200ModeRequested ([&asked] (int mode)
                                    { asked.push_back (mode); });
    control<juce::ComboBox> (id::sp1200Mode)->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (asked, std::vector<int> { 0 });
    // Id 1 asked for mode 0, but the callback just recorded the request. The store still holds 2,
    // so the box must return to id 3.
    EXPECT_EQ (static_cast<int> (store().get (id::sp1200Mode)), 2);
    EXPECT_EQ (control<juce::ComboBox> (id::sp1200Mode)->getSelectedId(), 3);

    selectTab (Tab::metronome);
    auto* sound = dynamic_cast<tulo::SoundRow*> (rowControl (id::metronomeSound));
    ASSERT_NE (sound, nullptr);
    for (const auto* text : { "", "default" })
    {
        store().set (id::metronomeSound, juce::String (text));
        view->timerCallback();
        EXPECT_EQ (sound->box.getText(), "Classic") << "'" << text << "'";
    }
    sound->box.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (stored (id::metronomeSound).toString(), "noise");
    auto* count = control<juce::Slider> (id::countInBars);
    ASSERT_NE (count, nullptr);
    EXPECT_EQ (count->getMaximum(), 8.0);
    count->setValue (3.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (static_cast<double> (stored (id::countInBars)), 3.0);
}

TEST_F (SettingsViewRows, TheEngineRateBoxTakesPresetsAndTypedRates)
{
    auto* box = control<juce::ComboBox> (id::sp1200SampleRate);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getSelectedId(), 3);
    EXPECT_EQ (box->getText(), "26040 Hz (SP-1200)");

    box->setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (static_cast<int> (stored (id::sp1200SampleRate)), 27050);

    // This text names no preset, so the typed number itself becomes the rate. The tick that
    // follows must leave the text alone although no item fits it.
    box->setText ("30000", juce::sendNotificationSync);
    EXPECT_EQ (static_cast<int> (stored (id::sp1200SampleRate)), 30000);
    EXPECT_EQ (box->getText(), "30000");
    view->timerCallback();
    EXPECT_EQ (box->getText(), "30000");

    // None of these gives a usable rate: the store keeps 30000 and the box returns to it, so
    // refused text doesn't stay on screen.
    for (const auto* typed : { "letters", "0", "  " })
    {
        box->setText (typed, juce::sendNotificationSync);
        EXPECT_EQ (static_cast<int> (stored (id::sp1200SampleRate)), 30000) << typed;
        EXPECT_EQ (box->getText(), "30000") << typed;
    }

    store().set (id::sp1200SampleRate, 26040);
    view->timerCallback();
    EXPECT_EQ (box->getSelectedId(), 3);
}

TEST (SettingsCompositeRows, ButtonsTakeTheirSharesFromTheRight)
{
    tulo::SoundRow sound;
    // Counted from the right: Load takes 300 / 3 = 100 and a gap of 8 leaves 192. Preview takes
    // 192 / 3 = 64, which puts it at x = 128, and after another gap of 8 the box gets 120.
    sound.setSize (300, 24);
    EXPECT_EQ (sound.loadCustomButton.getBounds(), juce::Rectangle<int> (200, 0, 100, 24));
    EXPECT_EQ (sound.previewButton.getBounds(), juce::Rectangle<int> (128, 0, 64, 24));
    EXPECT_EQ (sound.box.getBounds(), juce::Rectangle<int> (0, 0, 120, 24));
    // At this width the thirds would be 200 and 154, but the buttons stop at 130 and 90. The box
    // gets 600 - 130 - 8 - 90 - 8 = 364.
    sound.setSize (600, 24);
    EXPECT_EQ (sound.loadCustomButton.getBounds(), juce::Rectangle<int> (470, 0, 130, 24));
    EXPECT_EQ (sound.previewButton.getBounds(), juce::Rectangle<int> (372, 0, 90, 24));
    EXPECT_EQ (sound.box.getWidth(), 364);

    tulo::StockSamplesRow stock;
    // Remove takes a third, 100. Load takes half of the remaining 192, and the toggle keeps 96 - 8
    // = 88.
    stock.setSize (300, 24);
    EXPECT_EQ (stock.removeButton.getBounds(), juce::Rectangle<int> (200, 0, 100, 24));
    EXPECT_EQ (stock.loadButton.getBounds(), juce::Rectangle<int> (96, 0, 96, 24));
    EXPECT_EQ (stock.toggle.getBounds(), juce::Rectangle<int> (0, 0, 88, 24));
}

TEST_F (SettingsViewRows, ACustomClickIsKeptWhenItDecodesAndRefusedWhenItDoesNot)
{
    selectTab (Tab::metronome);
    auto* sound = dynamic_cast<tulo::SoundRow*> (rowControl (id::metronomeSound));
    ASSERT_NE (sound, nullptr);
    const auto folder = tulo::test::createUniqueTemporaryFolder ("tulo-click");
    const auto kept = p().getSettingsStore().getSettingsFile().getParentDirectory().getChildFile (tulo::Metronome::customFileName);

    // An undecodable file: a warning, nothing stored, nothing kept.
    const auto junk = folder.getChildFile ("junk.wav");
    junk.replaceWithText ("not audio at all");
    // The test prompts answer a chooser from this list, so a file has to be queued before the
    // click. With nothing queued, the chooser counts as cancelled, as further down.
    prompts->chosenFiles.push_back (junk);
    tulo::test::clickOn (sound->loadCustomButton);
    ASSERT_EQ (prompts->choosers.size(), 1u);
    EXPECT_EQ (prompts->choosers[0].title, "Load metronome click");
    EXPECT_TRUE (prompts->choosers[0].patterns.startsWith ("*.wav;*.aiff;"));
    ASSERT_EQ (prompts->warnings.size(), 1u);
    EXPECT_EQ (prompts->warnings[0].first, "Couldn't load click");
    EXPECT_EQ (prompts->warnings[0].second, "That file could not be decoded as audio. The metronome sound was left unchanged.");
    EXPECT_FALSE (kept.exists());
    EXPECT_FALSE (stored (id::metronomeSound).toString() == "custom");

    // A cancelled chooser changes nothing either.
    tulo::test::clickOn (sound->loadCustomButton);
    EXPECT_EQ (prompts->warnings.size(), 1u);

    prompts->chosenFiles.push_back (writeClick (folder.getChildFile ("click.wav")));
    tulo::test::clickOn (sound->loadCustomButton);
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_EQ (stored (id::metronomeSound).toString(), "custom");
    EXPECT_EQ (sound->box.getText(), "Custom...");
    EXPECT_EQ (prompts->warnings.size(), 1u);
    folder.deleteRecursively();
}

TEST_F (SettingsViewRows, PreviewIsHeardInTheNextBlock)
{
    p().prepareToPlay (26040.0, 512);
    store().set (id::metronomeSound, juce::String ("square"));
    selectTab (Tab::metronome);
    auto* sound = dynamic_cast<tulo::SoundRow*> (rowControl (id::metronomeSound));
    ASSERT_NE (sound, nullptr);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    block.clear();
    p().processBlock (block, midi);
    // The block before the click must be silent; otherwise the peak measured later could come from
    // something other than the preview.
    EXPECT_LT (peakOf (block), 1.0e-4f);

    tulo::test::clickOn (sound->previewButton);
    // processBlock works in place, so the reused block is emptied first and the peak measures new
    // output alone.
    block.clear();
    p().processBlock (block, midi);
    EXPECT_GT (peakOf (block), 0.05f);
    p().releaseResources();
}

TEST_F (SettingsViewRows, StockButtonsAskFirstThenFillOrClearPads)
{
    p().prepareToPlay (26040.0, 512);
    auto* stock = dynamic_cast<tulo::StockSamplesRow*> (rowControl (id::loadStockSamplesOnStartup));
    ASSERT_NE (stock, nullptr);
    auto& pads = p().getPadManager();
    // One pad holds a sample of its own, so that loading has a pad to skip and removing has one to
    // spare.
    pads.getPadParametersByIndex (3)->assignSampleId ("test:mine");
    const auto stockPads = [&pads]
    {
        int count = 0;
        for (int pad = 0; pad < 32; ++pad)
            count += pads.getPadParametersByIndex (pad)->getSampleId().startsWith ("stock:") ? 1 : 0;
        return count;
    };
    ASSERT_EQ (stockPads(), 0);

    auto& dialog = view->getConfirmDialog();
    // The click opens the dialog and changes no pad. The work happens in confirm() and is complete
    // when that call returns.
    tulo::test::clickOn (stock->loadButton);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getMessage(), "Load the 32 stock samples into all empty pads? Pads that already hold a sample are left untouched.");
    EXPECT_EQ (dialog.getConfirmButton().getButtonText(), "Load");
    EXPECT_EQ (stockPads(), 0);
    dialog.confirm();
    // 32 pads less the one already occupied gives 31.
    EXPECT_EQ (stockPads(), 31);
    EXPECT_EQ (pads.getPadParametersByIndex (3)->getSampleId(), "test:mine");

    tulo::test::clickOn (stock->removeButton);
    EXPECT_EQ (dialog.getMessage(), "Remove every pad currently holding a stock sample? There's no undo, and they'll reload on the next startup unless the 'Stock Samples' toggle is off.");
    EXPECT_EQ (dialog.getConfirmButton().getButtonText(), "Remove");
    dialog.cancel();
    EXPECT_EQ (stockPads(), 31);
    tulo::test::clickOn (stock->removeButton);
    dialog.confirm();
    EXPECT_EQ (stockPads(), 0);
    EXPECT_EQ (pads.getPadParametersByIndex (3)->getSampleId(), "test:mine");

    store().set (id::sp1200Mode, 2);
    // Mode 2 locks both buttons, and the existing row picks this up on the tick without being
    // rebuilt.
    view->timerCallback();
    EXPECT_FALSE (stock->loadButton.isEnabled());
    EXPECT_FALSE (stock->removeButton.isEnabled());
    p().releaseResources();
}
