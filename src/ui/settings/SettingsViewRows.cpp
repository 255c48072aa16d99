/*
 * Builds the rows of a settings tab from the settings key table and keeps them in step with the
 * stored settings. renderDescriptorRow makes a caption, then hands the key to an add method that
 * creates one control, reads the current value into it and hooks up its edits. Those methods also
 * leave a closure in rowRefreshers, so a row can be read again when another setting changes what
 * it shows or allows. User edits travel the other way, from the control's callback into the
 * settings. Refreshes set controls without notification, so reading a value never writes it back.
 */
#include "ui/settings/SettingsView.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsKeyTable.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "ui/settings/SettingLabels.h"
#include "ui/settings/SettingsCompositeRows.h"

#include <algorithm>
#include <array>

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
        // Both lists take the stage's new state: before is written ahead of turnedOff, after
        // behind it.
        std::vector<juce::Identifier> before, after;
        juce::Identifier turnedOff;
    };

    // Returns null for a key that leads no group. The groups are function-local statics, so the
    // returned pointer stays valid and must not be deleted.
    const StageFollowers* followersOf (const juce::Identifier& key)
    {
        // Some of these followers, such as sampleHoldEnabled, are also in the 12-bit list.
        // Switching the input stage at another depth still stores them, although their own toggles
        // stay dimmed and show off until the depth is 12.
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
        // Item ids are the list index plus one, because a ComboBox reserves id 0 for "nothing
        // selected". Entry 0 gets id 1, and the change handlers subtract one again.
        for (size_t i = 0; i < list.size(); ++i)
            box.addItem (list[i].label, static_cast<int> (i) + 1);
    }
} // namespace

// Appearance and engine have builders of their own. Any other category gets one row per matching
// table entry, in table order, so reordering the table reorders the tab.
void SettingsView::buildDescriptorTab (int category)
{
    if (category == static_cast<int> (SettingsSection::appearance))
    {
        buildAppearanceSection();
        return;
    }
    if (category == static_cast<int> (SettingsSection::engine))
    {
        buildEngineSections();
        return;
    }
    for (const auto& spec : settingsKeyTable())
        if (static_cast<int> (spec.section) == category)
            renderDescriptorRow (spec);
}

// Returns the index of the new caption in rowLabels, or -1 when the key gets no row. Callers must
// check for -1 before using it as an index.
int SettingsView::renderDescriptorRow (const SettingsKeySpec& spec)
{
    if (! spec.isOfferedIn (processor.isStandaloneWrapper()) || hasNoRow (spec.key))
        return -1;

    auto* caption = rowLabels.add (new juce::Label ({}, settingLabel (spec.key)));
    caption->setColour (juce::Label::textColourId, juce::Colour (settingsColours::text));
    caption->setFont (settingsRegularFont (15.0f));
    // The caption and its control carry the same help id, so either one identifies the setting.
    caption->setComponentID (settingHelpId (spec.key));
    addToContent (*caption);

    // A few keys need a composite or special control and are picked out by name before the general
    // one for their kind.
    switch (spec.kind)
    {
        case SettingKind::boolean:
            if (spec.key == id::loadStockSamplesOnStartup)
                addStockSamplesRow (*caption);
            else
                addBooleanRow (spec, *caption);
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

    // The control is found by position, not by a return value. Each add method must therefore
    // append exactly one component to rowControls; with none, this would pick up the previous
    // row's control and overwrite its id.
    auto* control = rowControls.getLast();
    control->setComponentID (settingHelpId (spec.key));
    addToContent (*control);
    // The caption was added last, so with four captions already present the new row returns 4.
    return rowLabels.size() - 1;
}

// The refresher keeps a reference to the caption and a pointer to the toggle, so both must live as
// long as the entry in rowRefreshers.
void SettingsView::addBooleanRow (const SettingsKeySpec& spec, juce::Label& caption)
{
    auto* toggle = new juce::ToggleButton();
    rowControls.add (toggle);
    styleToggle (*toggle);

    const auto key = spec.key;
    const auto twelveBitOnly = isTwelveBitOnly (key);
    // Reads the settings on every call instead of storing the answer, because the mode and the bit
    // depth can change while the row exists.
    const auto isEnabled = [this, key, twelveBitOnly]
    {
        const auto locked = key == id::lockPitchOnRecord && static_cast<int> (settings().get (id::sp1200Mode)) != 0;
        return ! locked && (! twelveBitOnly || static_cast<int> (settings().get (id::engineBitDepth)) == 12);
    };
    auto apply = [this, key, toggle, &caption, isEnabled]
    {
        const auto locked = key == id::lockPitchOnRecord && static_cast<int> (settings().get (id::sp1200Mode)) != 0;
        const auto enabled = isEnabled();
        toggle->setEnabled (enabled);
        toggle->setAlpha (enabled ? 1.0f : 0.4f);
        caption.setColour (juce::Label::textColourId, juce::Colour (enabled ? settingsColours::text : settingsColours::dimmed));
        caption.repaint();
        // What is shown can differ from what is stored. A locked pitch toggle shows on whatever
        // its setting says, and a 12-bit detail stored as true shows off at depth 16. The stored
        // value is left alone, so it reappears once the row is enabled again.
        toggle->setToggleState (locked || (enabled && static_cast<bool> (settings().get (key))), juce::dontSendNotification);
    };
    apply();
    rowRefreshers.push_back (apply);

    // The click, not the state change: the state-change callback also runs when the pointer
    // merely passes over the toggle, and must not rewrite the setting then.
    toggle->onClick = [this, key, toggle, isEnabled]
    {
        // Availability is checked again at the click, since the settings may have changed after
        // the row was last refreshed.
        if (! isEnabled())
            return;
        // The toggle flips itself before onClick runs, so this is already the new state.
        const auto on = toggle->getToggleState();
        settings().set (key, on);
        // Switching the input stage on writes 14 settings: the stage, four followers, the phase
        // inversion as false, then eight more. Switching it off writes false to them all, so
        // individual sub-stage choices are not remembered.
        if (const auto* followers = followersOf (key))
        {
            for (const auto& follower : followers->before)
                settings().set (follower, on);
            settings().set (followers->turnedOff, false);
            for (const auto& follower : followers->after)
                settings().set (follower, on);
        }
        // The followers have rows of their own, which would keep showing the old values without
        // this.
        refreshRowValues();
    };
}

void SettingsView::addStockSamplesRow (juce::Label&)
{
    auto* row = new StockSamplesRow();
    rowControls.add (row);
    row->toggle.setColour (juce::ToggleButton::tickColourId, juce::Colour (settingsColours::accent));
    styleButton (row->loadButton);
    styleButton (row->removeButton);
    // The row as a whole gets its id from renderDescriptorRow, so each button needs a separate
    // one.
    row->loadButton.setComponentID ("settings.stock-samples.load");
    row->removeButton.setComponentID ("settings.stock-samples.remove");

    auto apply = [this, row]
    {
        row->toggle.setToggleState (static_cast<bool> (settings().get (id::loadStockSamplesOnStartup)), juce::dontSendNotification);
        // The mode comes from the engine here, not from the settings as in the other rows. Both
        // buttons are disabled while it is nonzero; the startup toggle stays usable.
        const auto free = processor.getAudioEngine().getSp1200Mode() == 0;
        row->loadButton.setEnabled (free);
        row->removeButton.setEnabled (free);
    };
    apply();
    rowRefreshers.push_back (apply);

    row->toggle.onClick = [this, row]
    { settings().set (id::loadStockSamplesOnStartup, row->toggle.getToggleState()); };
    row->loadButton.onClick = [this]
    {
        askToConfirm ("Load Stock Samples", "Load the 32 stock samples into all empty pads? Pads that already hold a sample are left untouched.", "Load", [this]
                      { processor.getAudioEngine().loadStockKitIntoEmptyPads(); });
    };
    row->removeButton.onClick = [this]
    {
        askToConfirm ("Remove Stock Samples", "Remove every pad currently holding a stock sample? There's no undo, and they'll reload on the next startup unless the 'Stock Samples' toggle is off.", "Remove", [this]
                      { processor.getAudioEngine().clearStockPads(); });
    };
}

void SettingsView::askToConfirm (const juce::String& title, const juce::String& text, const juce::String& confirmText, std::function<void()> action)
{
    // The dialog holds one action at a time, so each call replaces the last. It is set before the
    // dialog is shown, so that a confirmation can't run the previous action.
    confirmDialog.onConfirm = std::move (action);
    confirmDialog.show (title, text, confirmText);
}

void SettingsView::addIntegerRow (const SettingsKeySpec& spec)
{
    const auto key = spec.key;
    const auto list = settingChoices (key);
    // Without a list of named choices, the setting becomes a plain number field.
    if (list.empty())
    {
        auto* slider = new juce::Slider (juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft);
        rowControls.add (slider);
        slider->setRange (0.0, 9999.0, 1.0);
        slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (settingsColours::text));
        // The slider clamps what it shows: a stored 12000 appears as 9999, but the setting keeps
        // 12000 until the user edits the field.
        auto apply = [this, key, slider]
        { slider->setValue (static_cast<int> (settings().get (key)), juce::dontSendNotification); };
        apply();
        rowRefreshers.push_back (apply);
        slider->onValueChange = [this, key, slider]
        { settings().set (key, juce::roundToInt (slider->getValue())); };
        return;
    }

    auto* box = new juce::ComboBox();
    rowControls.add (box);
    styleListBox (*box);
    for (size_t i = 0; i < list.size(); ++i)
        box->addItem (list[i].label, static_cast<int> (i) + 1);

    auto apply = [this, key, box, list]
    {
        box->setSelectedId (choiceIdForValue (list, static_cast<int> (settings().get (key))), juce::dontSendNotification);
        // The SP-1200 has one fixed grid and swing at eighths only.
        const auto free = static_cast<int> (settings().get (id::sp1200Mode)) == 0;
        // In a nonzero sp1200Mode the whole grid box is disabled, while the swing box loses only
        // its entry with value 1 and can still be used.
        if (key == id::sequencerGridPpq)
            box->setEnabled (free);
        if (key == id::swingResolution)
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].value == 1)
                    box->setItemEnabled (static_cast<int> (i) + 1, free);
    };
    apply();
    rowRefreshers.push_back (apply);
    box->onChange = [this, key, box, list]
    {
        const auto chosen = box->getSelectedId();
        // Id 0 means no selection and is ignored. Id 3 commits list[2].value.
        if (chosen >= 1 && chosen <= static_cast<int> (list.size()))
            commitIntegerChoice (key, list[static_cast<size_t> (chosen - 1)].value);
        // Other rows read sp1200Mode and engineBitDepth to decide whether they are enabled, so an
        // integer choice can affect more than its own row.
        refreshRowValues();
    };
}

// With fraction set, the slider runs from 0 to 1 in steps of 0.01; otherwise it counts from 0 to 8
// in whole steps.
void SettingsView::addNumberRow (const SettingsKeySpec& spec, bool fraction)
{
    const auto key = spec.key;
    auto* slider = fraction ? new juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight)
                            : new juce::Slider (juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft);
    rowControls.add (slider);
    slider->setRange (0.0, fraction ? 1.0 : 8.0, fraction ? 0.01 : 1.0);
    slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (settingsColours::text));
    if (fraction)
    {
        slider->setColour (juce::Slider::thumbColourId, juce::Colour (settingsColours::accent));
        slider->setColour (juce::Slider::trackColourId, juce::Colour (settingsColours::accent));
    }
    // The displayed value snaps to the step, so a stored 0.754 shows as 0.75. Without a
    // notification, that rounding is not saved.
    auto apply = [this, key, slider]
    { slider->setValue (static_cast<double> (settings().get (key)), juce::dontSendNotification); };
    apply();
    rowRefreshers.push_back (apply);
    slider->onValueChange = [this, key, slider]
    { settings().set (key, slider->getValue()); };
}

void SettingsView::addTextRow (const SettingsKeySpec& spec)
{
    const auto key = spec.key;
    const auto list = settingTextChoices (key);
    auto* box = new juce::ComboBox();
    rowControls.add (box);
    styleListBox (*box);
    fillTextChoices (*box, list);
    // The setting holds the choice's value, not its label, so the stored text has to be mapped
    // back to an item id.
    auto apply = [this, key, box, list]
    { box->setSelectedId (choiceIdForText (list, key, settings().get (key).toString()), juce::dontSendNotification); };
    apply();
    rowRefreshers.push_back (apply);
    // No other rows are refreshed here, since none of the rows built above depend on a text
    // setting for their state.
    box->onChange = [this, key, box, list]
    {
        const auto chosen = box->getSelectedId();
        if (chosen >= 1 && chosen <= static_cast<int> (list.size()))
            settings().set (key, list[static_cast<size_t> (chosen - 1)].value);
    };
}

void SettingsView::addSoundRow()
{
    const auto key = id::metronomeSound;
    const auto list = settingTextChoices (key);
    // The list and both buttons sit in one component, which keeps to the one control per row that
    // renderDescriptorRow relies on.
    auto* row = new SoundRow();
    rowControls.add (row);
    styleListBox (row->box);
    styleButton (row->loadCustomButton);
    styleButton (row->previewButton);
    row->loadCustomButton.setComponentID ("settings.metronome.load-custom");
    row->previewButton.setComponentID ("settings.metronome.preview");
    fillTextChoices (row->box, list);

    auto apply = [this, key, row, list]
    { row->box.setSelectedId (choiceIdForText (list, key, settings().get (key).toString()), juce::dontSendNotification); };
    apply();
    rowRefreshers.push_back (apply);
    row->box.onChange = [this, key, row, list]
    {
        const auto chosen = row->box.getSelectedId();
        if (chosen >= 1 && chosen <= static_cast<int> (list.size()))
            settings().set (key, list[static_cast<size_t> (chosen - 1)].value);
    };
    row->loadCustomButton.onClick = [this]
    { launchCustomMetronomeChooser (*this); };
    // The request carries no sound name, so the choice in the box reaches the engine only through
    // the setting saved by onChange.
    row->previewButton.onClick = [this]
    { processor.getAudioEngine().requestMetronomePreview(); };
}
} // namespace tulo
