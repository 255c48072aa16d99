/*
 * Turns the table of settings keys into rows, each a caption and one control held by the host's
 * row model. A key's kind picks the control, and a few keys get one of their own. A row that shows
 * a stored value has a closure that copies the store into the control without notifying; it runs
 * once at once and is then registered as a refresher, while the control's callback writes the
 * user's choice back. Silent refreshing keeps the view's tick from writing to the store. The
 * closures refer to the controls directly, so a refresher must not outlive its row.
 */
#include "ui/settings/SettingsRowBuilder.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsKeyTable.h"
#include "processor/SettingsStore.h"
#include "sampleproc/FileTypes.h"
#include "state/Identifiers.h"
#include "ui/settings/SettingLabels.h"
#include "ui/settings/SettingsCompositeRows.h"
#include "ui/settings/SettingsLook.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsPrompts.h"
#include "ui/settings/SettingsRowModel.h"
#include "ui/settings/SettingsViewHooks.h"

#include <algorithm>
#include <array>
#include <limits>

namespace tulo
{
namespace
{
    namespace id = tulo::ids;

    /** Keys the settings view never offers: they are set elsewhere or only by files. */
    bool hasNoRow (const juce::Identifier& key)
    {
        return key == id::ppqResolution || key == id::midiOutputDevice || key == id::midiBacklightMappedButtons || key == id::apcLedColor;
    }

    /** The emulation's details that only mean something at the 12-bit depth. */
    bool isTwelveBitOnly (const juce::Identifier& key)
    {
        static const std::array<juce::Identifier, 13> keys { id::outputStageEnabled, id::outputSaturationEnabled, id::outputSlewEnabled, id::outputDacInlEnabled,
                                                             id::outputVcaZipperEnabled, id::outputMixPhaseInvertEnabled, id::outputLowMidVoicingEnabled, id::outputPresenceDipEnabled,
                                                             id::sampleHoldEnabled, id::dacInlEnabled, id::carryGlitchEnabled, id::comparatorDitherEnabled,
                                                             id::settlingEnabled };
        return std::find (keys.begin(), keys.end(), key) != keys.end();
    }

    /** A stage switch sets its sub-stages with it; the phase inversion is a deliberate
        choice of its own and goes off. */
    struct StageFollowers
    {
        // Both lists take the switch's new value; they are written before and after `turnedOff`,
        // which gets false whether the stage goes on or off.
        std::vector<juce::Identifier> before, after;
        juce::Identifier turnedOff;
    };

    // Null for a key that is not a stage switch. The lists are static, so the returned pointer
    // stays valid after the call.
    const StageFollowers* followersOf (const juce::Identifier& key)
    {
        static const StageFollowers input { { id::inputSaturationEnabled, id::inputSlewEnabled, id::inputPreampNoiseEnabled, id::inputHfDroopEnabled },
                                            { id::inputAntiAliasEnabled, id::sampleHoldEnabled, id::dacInlEnabled, id::carryGlitchEnabled, id::comparatorDitherEnabled,
                                              id::settlingEnabled, id::noiseFloorEnabled, id::clockBleedEnabled },
                                            id::inputPhaseInversionEnabled };
        static const StageFollowers output { { id::outputSaturationEnabled, id::outputSlewEnabled, id::outputDacInlEnabled, id::outputVcaZipperEnabled },
                                             { id::outputLowMidVoicingEnabled, id::outputPresenceDipEnabled },
                                             id::outputMixPhaseInvertEnabled };
        if (key == id::inputStageEnabled)
            return &input;
        if (key == id::outputStageEnabled)
            return &output;
        return nullptr;
    }

    // The position fixes the item id, which is the index plus one: 26040 is item 3. The box is
    // filled and selected by the same rule.
    constexpr std::array<int, 6> presetRates { 13020, 19530, 26040, 27050, 32000, 44100 };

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
        juce::int64 value = 0;
        for (auto c : trimmed)
        {
            if (c < '0' || c > '9')
                break;
            // The limit is tested after each digit, so the 64-bit value cannot overflow however
            // long the text is. A number beyond the int range reads as 0, like text without a
            // number; "44,100" stops at the comma and reads 44.
            value = value * 10 + (c - '0');
            if (value > std::numeric_limits<int>::max())
                return 0;
        }
        return static_cast<int> (value);
    }

    // A preset selects its item and so shows the full label; another rate appears as the bare
    // number. Neither way notifies, so showing a rate does not run the box's change callback.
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

    /** The mode switch may refuse (a busy machine, a kit that does not fit): its owner decides. */
    void commitIntegerChoice (SettingsPageHost& host, const juce::Identifier& key, int value)
    {
        // With a hook set, nothing is stored here; without one, the mode is written like any other
        // key.
        if (key == id::sp1200Mode && host.hooks().onSp1200ModeRequested)
        {
            host.hooks().onSp1200ModeRequested (value);
            return;
        }
        host.settings().set (key, value);
    }

    void launchCustomMetronomeChooser (SettingsPageHost& host)
    {
        const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        // Starts in the user's music folder if it exists, else with an empty file as the folder.
        SettingsPrompts::Chooser request { "Load metronome click", music.isDirectory() ? music : juce::File(), fileTypes::importWildcards() };
        // The answer comes after this function has returned, when the view may be gone, so the
        // callback holds only a weak reference to the host and checks it first. An empty file
        // means the chooser was cancelled.
        host.prompts().chooseFileToOpen (request, [weak = juce::WeakReference<SettingsPageHost> (&host)] (const juce::File& chosen)
                                         {
                                             auto* target = weak.get();
                                             if (target == nullptr || chosen == juce::File())
                                                 return;
                                             // The import comes before the setting, so the key
                                             // becomes "custom" only once the engine has taken the
                                             // file. After a failure the stored choice stays as it
                                             // was.
                                             if (! target->processor().getAudioEngine().importCustomMetronomeSound (chosen))
                                             {
                                                 target->prompts().showWarning ("Couldn't load click", "That file could not be decoded as audio. The metronome sound was left unchanged.");
                                                 return;
                                             }
                                             target->settings().set (id::metronomeSound, juce::String ("custom"));
                                             target->refreshRowValues(); });
    }

    void styleListBox (juce::ComboBox& box)
    {
        box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (settingsColours::background));
        box.setColour (juce::ComboBox::textColourId, juce::Colour (settingsColours::text));
        box.setColour (juce::ComboBox::outlineColourId, juce::Colour (settingsColours::accent));
    }

    void styleButton (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (settingsColours::button));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (settingsColours::text));
    }

    void styleToggle (juce::ToggleButton& toggle)
    {
        toggle.setColour (juce::ToggleButton::tickColourId, juce::Colour (settingsColours::accent));
        toggle.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (settingsColours::dimmed));
    }

    void fillTextChoices (juce::ComboBox& box, const std::vector<SettingTextChoice>& list)
    {
        // Ids start at 1 because a combo box uses 0 for nothing selected.
        for (size_t i = 0; i < list.size(); ++i)
            box.addItem (list[i].label, static_cast<int> (i) + 1);
    }

    /** A text list's change: an item in the list stores its value. */
    void storeChosenText (SettingsStore& settings, const juce::Identifier& key, const std::vector<SettingTextChoice>& list, int chosen)
    {
        // Id 0, meaning no item is selected, falls outside the range and leaves the setting alone.
        if (chosen >= 1 && chosen <= static_cast<int> (list.size()))
            settings.set (key, list[static_cast<size_t> (chosen - 1)].value);
    }
} // namespace

// Rows follow the order of the key table; `category` is compared with the numeric value of each
// key's section.
void SettingsRowBuilder::buildDescriptorTab (int category)
{
    for (const auto& spec : settingsKeyTable())
        if (static_cast<int> (spec.section) == category)
            renderDescriptorRow (spec);
}

// Returns the new row's index, or -1 when the key gets no row in this kind of build or in this
// view at all. The caption must be added before the control, and the checks come first so that a
// skipped key leaves no caption behind.
int SettingsRowBuilder::renderDescriptorRow (const SettingsKeySpec& spec)
{
    if (! spec.isOfferedIn (host.processor().isStandaloneWrapper()) || hasNoRow (spec.key))
        return -1;

    auto& rows = host.rows();
    auto& caption = rows.addCaption (settingLabel (spec.key), settingHelpId (spec.key));

    switch (spec.kind)
    {
        case SettingKind::boolean:
            if (spec.key == id::loadStockSamplesOnStartup)
                addStockSamplesRow();
            else
                addBooleanRow (spec, caption);
            break;
        case SettingKind::integer:
            if (spec.key == id::sp1200SampleRate)
                addSampleRateRow();
            else
                addIntegerRow (spec);
            break;
        case SettingKind::floating: addNumberRow (spec, true); break;
        case SettingKind::doublePrecision: addNumberRow (spec, false); break;
        case SettingKind::string:
            if (spec.key == id::metronomeSound)
                addSoundRow();
            else
                addTextRow (spec);
            break;
    }

    // Each branch above adds exactly one control, so the last one is this row's. Taking it here
    // gives every kind of row its help id and its place in the content in one spot.
    auto* control = rows.getLastControl();
    control->setComponentID (settingHelpId (spec.key));
    rows.addToContent (*control);
    return rows.size() - 1;
}

void SettingsRowBuilder::addBooleanRow (const SettingsKeySpec& spec, juce::Label& caption)
{
    auto& toggle = host.rows().addControl (std::make_unique<juce::ToggleButton>());
    styleToggle (toggle);

    auto& settings = host.settings();
    const auto key = spec.key;
    const auto twelveBitOnly = isTwelveBitOnly (key);
    // Reads the settings afresh at each call, as the mode and the bit depth can change while the
    // row is on screen. The pitch lock is unavailable in any SP-1200 mode other than 0, and the
    // 12-bit details at any other depth.
    const auto isEnabled = [&settings, key, twelveBitOnly]
    {
        const auto locked = key == id::lockPitchOnRecord && static_cast<int> (settings.get (id::sp1200Mode)) != 0;
        return ! locked && (! twelveBitOnly || static_cast<int> (settings.get (id::engineBitDepth)) == 12);
    };
    auto apply = [&settings, key, &toggle, &caption, isEnabled]
    {
        const auto locked = key == id::lockPitchOnRecord && static_cast<int> (settings.get (id::sp1200Mode)) != 0;
        const auto enabled = isEnabled();
        toggle.setEnabled (enabled);
        toggle.setAlpha (enabled ? 1.0f : 0.4f);
        caption.setColour (juce::Label::textColourId, juce::Colour (enabled ? settingsColours::text : settingsColours::dimmed));
        caption.repaint();
        // What is shown can differ from what is stored. In an SP-1200 mode the pitch lock appears
        // ticked even if false is stored, and at 16 bits a 12-bit detail appears off even if true
        // is stored. The stored values are not touched and show again once the row is enabled.
        toggle.setToggleState (locked || (enabled && static_cast<bool> (settings.get (key))), juce::dontSendNotification);
    };
    apply();
    host.rows().addRefresher (apply);

    // The click, not the state change: the state-change callback also runs when the pointer
    // merely passes over the toggle, and must not rewrite the setting then.
    toggle.onClick = [h = &host, key, &toggle, isEnabled]
    {
        // The mode or depth may have changed since the last refresh, so the condition is tested
        // again before anything is written.
        if (! isEnabled())
            return;
        // JUCE flips the toggle before it calls onClick, so this is already the new state.
        const auto on = toggle.getToggleState();
        auto& store = h->settings();
        store.set (key, on);
        // Switching the input stage on writes true to four keys, false to the phase inversion,
        // then true to eight more. The followers are written straight to the store, so those
        // limited to 12 bits change even while their own rows are disabled.
        if (const auto* followers = followersOf (key))
        {
            for (const auto& follower : followers->before)
                store.set (follower, on);
            store.set (followers->turnedOff, false);
            for (const auto& follower : followers->after)
                store.set (follower, on);
        }
        // Shows the followers' new values, and rows that depend on this key, without waiting for
        // the tick.
        h->refreshRowValues();
    };
}

void SettingsRowBuilder::addStockSamplesRow()
{
    auto& row = host.rows().addControl (std::make_unique<StockSamplesRow>());
    row.toggle.setColour (juce::ToggleButton::tickColourId, juce::Colour (settingsColours::accent));
    styleButton (row.loadButton);
    styleButton (row.removeButton);
    row.loadButton.setComponentID ("settings.stock-samples.load");
    row.removeButton.setComponentID ("settings.stock-samples.remove");

    // The view outlives its pages, so the closures keep it as a plain pointer.
    auto* h = &host;
    auto apply = [h, &row]
    {
        row.toggle.setToggleState (static_cast<bool> (h->settings().get (id::loadStockSamplesOnStartup)), juce::dontSendNotification);
        // Asks the engine for the mode it is in, not the stored setting. Both buttons work only in
        // mode 0, while the startup switch stays usable in every mode.
        const auto free = h->processor().getAudioEngine().getSp1200Mode() == 0;
        row.loadButton.setEnabled (free);
        row.removeButton.setEnabled (free);
    };
    apply();
    host.rows().addRefresher (apply);

    // Stores the startup choice only; the pads change through the two buttons.
    row.toggle.onClick = [h, &row]
    { h->settings().set (id::loadStockSamplesOnStartup, row.toggle.getToggleState()); };
    row.loadButton.onClick = [h]
    {
        // The click only asks; the engine is called from the action that runs on confirmation.
        h->askToConfirm ("Load Stock Samples", "Load the 32 stock samples into all empty pads? Pads that already hold a sample are left untouched.", "Load", [h]
                         { h->processor().getAudioEngine().loadStockKitIntoEmptyPads(); });
    };
    row.removeButton.onClick = [h]
    {
        h->askToConfirm ("Remove Stock Samples", "Remove every pad currently holding a stock sample? There's no undo, and they'll reload on the next startup unless the 'Stock Samples' toggle is off.", "Remove", [h]
                         { h->processor().getAudioEngine().clearStockPads(); });
    };
}

void SettingsRowBuilder::addIntegerRow (const SettingsKeySpec& spec)
{
    auto* h = &host;
    const auto key = spec.key;
    const auto list = settingChoices (key);
    // A number without a choice list gets a stepper from 0 to 9999. A stored value outside that
    // range is shown at the nearest end, and since the refresh does not notify, the stored value
    // stays.
    if (list.empty())
    {
        auto& slider = host.rows().addControl (std::make_unique<juce::Slider> (juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft));
        slider.setRange (0.0, 9999.0, 1.0);
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (settingsColours::text));
        auto apply = [h, key, &slider]
        { slider.setValue (static_cast<int> (h->settings().get (key)), juce::dontSendNotification); };
        apply();
        host.rows().addRefresher (apply);
        slider.onValueChange = [h, key, &slider]
        { h->settings().set (key, juce::roundToInt (slider.getValue())); };
        return;
    }

    auto& box = host.rows().addControl (std::make_unique<juce::ComboBox>());
    styleListBox (box);
    for (size_t i = 0; i < list.size(); ++i)
        box.addItem (list[i].label, static_cast<int> (i) + 1);

    // The list is copied into both closures because the local one ends with this function. A
    // stored number that no entry has gives id 0 and leaves the box without a selection.
    auto apply = [h, key, &box, list]
    {
        box.setSelectedId (choiceIdForValue (list, static_cast<int> (h->settings().get (key))), juce::dontSendNotification);
        // The SP-1200 has one fixed grid and swing at eighths only.
        const auto free = static_cast<int> (h->settings().get (id::sp1200Mode)) == 0;
        if (key == id::sequencerGridPpq)
            box.setEnabled (free);
        if (key == id::swingResolution)
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].value == 1)
                    box.setItemEnabled (static_cast<int> (i) + 1, free);
    };
    apply();
    host.rows().addRefresher (apply);
    box.onChange = [h, key, &box, list]
    {
        const auto chosen = box.getSelectedId();
        if (chosen >= 1 && chosen <= static_cast<int> (list.size()))
            commitIntegerChoice (*h, key, list[static_cast<size_t> (chosen - 1)].value);
        // Runs even when nothing was stored. If the mode's owner refused the change, this puts the
        // box back to the stored mode; if it was accepted, the rows that depend on the mode follow
        // at once.
        h->refreshRowValues();
    };
}

void SettingsRowBuilder::addSampleRateRow()
{
    auto& box = host.rows().addControl (std::make_unique<juce::ComboBox>());
    box.setEditableText (true);
    styleListBox (box);
    for (size_t i = 0; i < presetRates.size(); ++i)
        box.addItem (presetRateLabel (presetRates[i]), static_cast<int> (i) + 1);

    auto* h = &host;
    const auto showStored = [h, &box]
    { showRate (box, static_cast<int> (h->settings().get (id::sp1200SampleRate))); };
    showStored();
    // Typing goes on in the box's own editor: the tick must not overwrite it.
    host.rows().addRefresher ([&box, showStored]
                              {
                                  // The argument also counts focus held by a child, which the
                                  // box's text editor is.
                                  if (! box.hasKeyboardFocus (true))
                                      showStored(); });
    box.onChange = [h, &box, showStored]
    {
        // Reads the text rather than the item id, since a typed rate has no item. Picking "27050
        // Hz (SP-12)" stores 27050, and typing 22050 stores that.
        const auto rate = leadingInteger (box.getText());
        if (rate > 0)
            h->settings().set (id::sp1200SampleRate, rate);
        // Shows the stored rate whatever was entered: "abc" reads as 0, is not stored, and the box
        // returns to the previous rate. A typed 32000 turns into its preset label.
        showStored();
    };
}

void SettingsRowBuilder::addNumberRow (const SettingsKeySpec& spec, bool fraction)
{
    auto* h = &host;
    const auto key = spec.key;
    auto& slider = host.rows().addControl (fraction ? std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight)
                                                    : std::make_unique<juce::Slider> (juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft));
    slider.setRange (0.0, fraction ? 1.0 : 8.0, fraction ? 0.01 : 1.0);
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (settingsColours::text));
    if (fraction)
    {
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (settingsColours::accent));
        slider.setColour (juce::Slider::trackColourId, juce::Colour (settingsColours::accent));
    }
    auto apply = [h, key, &slider]
    { slider.setValue (static_cast<double> (h->settings().get (key)), juce::dontSendNotification); };
    apply();
    host.rows().addRefresher (apply);
    // Runs throughout a drag, so the setting follows the thumb and not just its release.
    slider.onValueChange = [h, key, &slider]
    { h->settings().set (key, slider.getValue()); };
}

void SettingsRowBuilder::addTextRow (const SettingsKeySpec& spec)
{
    auto* h = &host;
    const auto key = spec.key;
    const auto list = settingTextChoices (key);
    auto& box = host.rows().addControl (std::make_unique<juce::ComboBox>());
    styleListBox (box);
    fillTextChoices (box, list);
    // A stored text that matches no entry shows the first one without storing it; the key changes
    // only when the user picks an item.
    auto apply = [h, key, &box, list]
    { box.setSelectedId (choiceIdForText (list, key, h->settings().get (key).toString()), juce::dontSendNotification); };
    apply();
    host.rows().addRefresher (apply);
    box.onChange = [h, key, &box, list]
    { storeChosenText (h->settings(), key, list, box.getSelectedId()); };
}

void SettingsRowBuilder::addSoundRow()
{
    auto* h = &host;
    const auto key = id::metronomeSound;
    const auto list = settingTextChoices (key);
    auto& row = host.rows().addControl (std::make_unique<SoundRow>());
    styleListBox (row.box);
    styleButton (row.loadCustomButton);
    styleButton (row.previewButton);
    // The two buttons need ids of their own, because the key's help id goes to the row as a whole.
    row.loadCustomButton.setComponentID ("settings.metronome.load-custom");
    row.previewButton.setComponentID ("settings.metronome.preview");
    fillTextChoices (row.box, list);

    auto apply = [h, key, &row, list]
    { row.box.setSelectedId (choiceIdForText (list, key, h->settings().get (key).toString()), juce::dontSendNotification); };
    apply();
    host.rows().addRefresher (apply);
    row.box.onChange = [h, key, &row, list]
    { storeChosenText (h->settings(), key, list, row.box.getSelectedId()); };
    // The click only opens the chooser; the key and the box change after a successful import.
    row.loadCustomButton.onClick = [h]
    { launchCustomMetronomeChooser (*h); };
    row.previewButton.onClick = [h]
    { h->processor().getAudioEngine().requestMetronomePreview(); };
}

// Adds a row that belongs to no key, in the same order as a key's row: caption, control, id,
// content. It registers no refresher, so a caller that wants the button to follow some state must
// update it through the returned reference, which is good only as long as the row model keeps the
// button.
juce::TextButton& SettingsRowBuilder::addActionRow (const juce::String& caption, const juce::String& buttonText, const juce::String& helpId, std::function<void()> onClick)
{
    auto& rows = host.rows();
    rows.addCaption (caption, helpId);
    auto& button = rows.addControl (std::make_unique<juce::TextButton> (buttonText));
    button.setComponentID (helpId);
    button.onClick = std::move (onClick);
    rows.addToContent (button);
    return button;
}
} // namespace tulo
