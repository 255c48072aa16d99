/*
 * Builds the settings rows for the sample engine and handles the settings whose edits need more
 * than a plain store: a sample rate that can be typed or picked, and a mode that may go to a
 * callback instead. Headers, sub-headings, rows and Advanced buttons are created as components and
 * recorded in layoutEntries in the order they are to appear. The layout code later walks that list
 * and shows or hides entries by group number. A free function at the end lets the user pick a
 * metronome click and stores the choice only after the audio engine has taken the file.
 */
#include "ui/settings/SettingsView.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsKeyTable.h"
#include "processor/SettingsStore.h"
#include "sampleproc/FileTypes.h"
#include "state/Identifiers.h"

#include <array>
#include <limits>

namespace tulo
{
namespace
{
    namespace id = tulo::ids;

    // An item's id in the box is its index here plus one, because a JUCE combo box keeps id 0 for
    // "nothing selected": 26040 at index 2 is item 3.
    constexpr std::array<int, 6> presetRates { 13020, 19530, 26040, 27050, 32000, 44100 };

    // The label has to begin with the bare number, since a picked item puts this text in the box
    // and leadingInteger reads the rate back from it.
    juce::String presetRateLabel (int rate)
    {
        auto label = juce::String (rate) + " Hz";
        if (rate == 26040)
            label << " (SP-1200)";
        else if (rate == 27050)
            label << " (SP-12)";
        return label;
    }

    /** The leading decimal number of a typed or picked text ("26040 Hz (SP-1200)" reads
        26040); 0 when it starts with none. */
    int leadingInteger (const juce::String& text)
    {
        const auto trimmed = text.trimStart();
        // Wider than the result, so a step past the int range can be seen before it is cast: the
        // value is at most 2147483647 before each multiplication by ten.
        juce::int64 value = 0;
        for (auto c : trimmed)
        {
            // Ends at the first character that is not a digit: "32,000" reads 32, and "-5" reads
            // 0.
            if (c < '0' || c > '9')
                break;
            value = value * 10 + (c - '0');
            // A number too large counts as no number, so the caller drops it instead of storing a
            // clipped rate.
            if (value > std::numeric_limits<int>::max())
                return 0;
        }
        return static_cast<int> (value);
    }

    // A preset is selected by id and appears with its full label, another rate as plain digits:
    // 27050 shows "27050 Hz (SP-12)", 30000 shows "30000". Both ways stay silent, because the
    // box's onChange itself ends up here.
    void showRate (juce::ComboBox& box, int rate)
    {
        for (size_t i = 0; i < presetRates.size(); ++i)
            if (presetRates[i] == rate)
            {
                box.setSelectedId (static_cast<int> (i) + 1, juce::dontSendNotification);
                return;
            }
        box.setText (juce::String (rate), juce::dontSendNotification);
    }
} // namespace

void SettingsView::addSampleRateRow()
{
    auto* box = new juce::ComboBox();
    rowControls.add (box);
    box->setEditableText (true);
    box->setColour (juce::ComboBox::backgroundColourId, juce::Colour (settingsColours::background));
    box->setColour (juce::ComboBox::textColourId, juce::Colour (settingsColours::text));
    box->setColour (juce::ComboBox::outlineColourId, juce::Colour (settingsColours::accent));
    for (size_t i = 0; i < presetRates.size(); ++i)
        box->addItem (presetRateLabel (presetRates[i]), static_cast<int> (i) + 1);

    // The store is read anew at each call, so after an edit the box shows what was kept and not
    // what was typed. The closures hold the bare box pointer, so they must not be called once the
    // box is gone.
    const auto showStored = [this, box]
    { showRate (*box, static_cast<int> (settings().get (id::sp1200SampleRate))); };
    showStored();
    // Typing goes on in the box's own editor: the tick must not overwrite it.
    rowRefreshers.push_back ([box, showStored]
                             {
                                 // The argument includes child components; the text editor is a
                                 // child of the box and is what holds the focus while typing.
                                 if (! box->hasKeyboardFocus (true))
                                     showStored(); });
    box->onChange = [this, box, showStored]
    {
        // A positive number is stored whether or not it is a preset; empty text, words and 0 leave
        // the store alone.
        const auto rate = leadingInteger (box->getText());
        if (rate > 0)
            settings().set (id::sp1200SampleRate, rate);
        // Needed after refused text as well: "abc" goes back to the stored rate, and a typed 26040
        // turns into its labelled preset.
        showStored();
    };
}

void SettingsView::commitIntegerChoice (const juce::Identifier& key, int value)
{
    // The mode switch may refuse (a busy machine, a kit that does not fit): its owner decides.
    if (key == id::sp1200Mode && onSp1200ModeRequested)
    {
        // Nothing is stored on this path, so the mode changes only if the callback's owner writes
        // it. Without a callback the mode is stored like any other key.
        onSp1200ModeRequested (value);
        return;
    }
    settings().set (key, value);
}

// The calls in the lower half set the order on screen. Group 0 is always shown, group 1 follows
// the input stage's Advanced button and group 2 the output stage's.
void SettingsView::buildEngineSections()
{
    const auto addSection = [this] (const juce::String& title)
    {
        auto* header = sectionHeaders.add (ui::makeSectionHeader (title).release());
        addToContent (*header);
        // The entry refers to its header by position, so it must be recorded right after the
        // header is added, and the array must keep its order afterwards.
        layoutEntries.push_back ({ SettingsLayoutEntry::Kind::sectionHeader, sectionHeaders.size() - 1, false, 0 });
    };
    const auto addSubHeading = [this] (const juce::String& title, int group)
    {
        auto* header = sectionHeaders.add (new AppSubSectionHeader (title));
        addToContent (*header);
        layoutEntries.push_back ({ SettingsLayoutEntry::Kind::subHeading, sectionHeaders.size() - 1, false, group });
    };
    const auto addRow = [this] (const juce::Identifier& key, bool indented, int group)
    {
        if (const auto* spec = findSettingsKeySpec (key))
        {
            const auto index = renderDescriptorRow (*spec);
            // A key without a spec, or one that yields no row, gets no entry and so leaves no gap
            // on the page.
            if (index >= 0)
                layoutEntries.push_back ({ SettingsLayoutEntry::Kind::row, index, indented, group });
        }
    };
    const auto addRows = [&addRow] (std::initializer_list<juce::Identifier> keys, bool indented, int group)
    {
        for (const auto& key : keys)
            addRow (key, indented, group);
    };
    // The stage is not the group number: stage 0 opens group 1 and stage 1 opens group 2.
    const auto addAdvancedButton = [this] (int stage)
    {
        auto* button = new juce::TextButton ("Advanced...");
        actionButtons.add (button);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (settingsColours::button));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (settingsColours::text));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (settingsColours::highlight));
        button->setComponentID ("settings.engine.advanced");
        addToContent (*button);
        button->onClick = [this, button, stage]
        {
            auto& shown = stage == 0 ? inputStageRowsVisible : outputStageRowsVisible;
            shown = ! shown;
            button->setButtonText (shown ? "Advanced (hide)" : "Advanced...");
            refreshRowValues();
            // The page must be laid out again, as that is where the flag takes effect: rows are
            // shown or hidden and the height is worked out anew.
            resized();
        };
        layoutEntries.push_back ({ SettingsLayoutEntry::Kind::actionButton, actionButtons.size() - 1, false, 0 });
    };

    addSection ("Engine");
    addRows ({ id::sp1200SampleRate, id::sp1200Mode, id::engineBitDepth, id::sequencerGridPpq, id::swingResolution, id::lockPitchOnRecord, id::loadStockSamplesOnStartup,
               id::sp1200SevenBitPitch, id::loopRepeats, id::zeroCrossingSnapEnabled, id::dcRemovalEnabled },
             false, 0);
    addSection ("Export");
    addRows ({ id::exportSampleRate, id::exportBitDepth, id::exportRealtimeCapture, id::stemsExportMode }, false, 0);

    addSection ("Input Stage");
    // The stage's own switch is in group 0, so it stays in view while the details below it are
    // folded away.
    addRow (id::inputStageEnabled, false, 0);
    addAdvancedButton (0);
    addSubHeading ("TL084 Op-Amp", 1);
    addRows ({ id::inputSaturationEnabled, id::inputSlewEnabled, id::inputPreampNoiseEnabled, id::inputHfDroopEnabled, id::inputPhaseInversionEnabled }, true, 1);
    addSubHeading ("Anti-Alias Filter", 1);
    addRow (id::inputAntiAliasEnabled, true, 1);
    addSubHeading ("Sample & Hold", 1);
    addRow (id::sampleHoldEnabled, true, 1);
    addSubHeading ("AD7541 SAR", 1);
    addRows ({ id::dacInlEnabled, id::carryGlitchEnabled, id::comparatorDitherEnabled, id::settlingEnabled }, true, 1);
    addSubHeading ("Noise Floor", 1);
    addRows ({ id::noiseFloorEnabled, id::clockBleedEnabled }, true, 1);

    addSection ("Output Stage");
    addRow (id::outputStageEnabled, false, 0);
    addAdvancedButton (1);
    addSubHeading ("TL084 Op-Amp", 2);
    addRows ({ id::outputSaturationEnabled, id::outputSlewEnabled }, true, 2);
    addSubHeading ("Playback DACs", 2);
    addRows ({ id::outputDacInlEnabled, id::outputVcaZipperEnabled }, true, 2);
    addSubHeading ("Mix Bus", 2);
    addRow (id::outputMixPhaseInvertEnabled, true, 2);
    addSubHeading ("Voicing", 2);
    addRows ({ id::outputLowMidVoicingEnabled, id::outputPresenceDipEnabled }, true, 2);

    addSection ("Routing");
    addRows ({ id::routedChannelsStayInMain, id::mixerStripOrder }, false, 0);
}

//==============================================================================
void launchCustomMetronomeChooser (SettingsView& view)
{
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    SettingsPrompts::Chooser request { "Load metronome click", music.isDirectory() ? music : juce::File(), fileTypes::importWildcards() };
    // The answer can come after the view has closed, so the callback keeps a weak reference and
    // not the view itself.
    view.getPrompts().chooseFileToOpen (request, [weak = juce::WeakReference<SettingsView> (&view)] (const juce::File& chosen)
                                        {
                                            auto* target = weak.get();
                                            if (target == nullptr || chosen == juce::File())
                                                return;
                                            // The import comes before the setting is written, so a
                                            // file that fails to decode leaves the earlier choice
                                            // in the store.
                                            if (! target->getProcessor().getAudioEngine().importCustomMetronomeSound (chosen))
                                            {
                                                target->getPrompts().showWarning ("Couldn't load click", "That file could not be decoded as audio. The metronome sound was left unchanged.");
                                                return;
                                            }
                                            target->settings().set (id::metronomeSound, juce::String ("custom"));
                                            target->refreshRowValues(); });
}
} // namespace tulo
