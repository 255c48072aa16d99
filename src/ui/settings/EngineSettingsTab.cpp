/*
 * Fills a settings page from lists of keys. Each key is looked up in the key table and drawn by
 * the row builder, and the index of the drawn row is then registered with the row model along with
 * its indentation and fold group. Headings, rows and buttons are added one after another, so the
 * order of the calls in build matters. Group 0 takes the rows that no button here folds, while
 * groups 1 and 2 each get a button that toggles them.
 */
#include "ui/settings/EngineSettingsTab.h"

#include "processor/SettingsKeyTable.h"
#include "state/Identifiers.h"
#include "ui/settings/SettingsLook.h"
#include "ui/settings/SettingsRowBuilder.h"
#include "ui/settings/SettingsRowModel.h"

namespace tulo
{
namespace
{
    namespace id = tulo::ids;
} // namespace

void EngineSettingsTab::build()
{
    auto& rows = host.rows();
    SettingsRowBuilder builder (host);
    // A key without an entry in the table is skipped and leaves no row, as is one for which the
    // builder returns a negative index.
    const auto addRow = [&rows, &builder] (const juce::Identifier& key, bool indented, int group)
    {
        if (const auto* spec = findSettingsKeySpec (key))
        {
            // Rendering comes first, because the entry below refers to the row by the index
            // returned here.
            const auto index = builder.renderDescriptorRow (*spec);
            if (index >= 0)
                rows.addRowEntry (index, indented, group);
        }
    };
    const auto addRows = [&addRow] (std::initializer_list<juce::Identifier> keys, bool indented, int group)
    {
        for (const auto& key : keys)
            addRow (key, indented, group);
    };
    // Group 1 holds the input stage's details, group 2 the output stage's.
    const auto addAdvancedButton = [this, &rows] (int group)
    {
        auto& button = rows.addActionButton ("Advanced...");
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (settingsColours::button));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (settingsColours::text));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (settingsColours::highlight));
        button.setComponentID ("settings.engine.advanced");
        // The button holds this handler itself, so the reference to it is valid whenever a click
        // runs it.
        button.onClick = [h = &host, &button, group]
        {
            // The answer picks the caption: true means the group is now shown, so the button
            // offers to hide it.
            const auto shown = h->rows().toggleGroup (group);
            button.setButtonText (shown ? "Advanced (hide)" : "Advanced...");
            h->refreshRowValues();
            // Folding changes how much room the rows take, so the page has to be laid out again.
            h->relayout();
        };
    };

    rows.addSectionHeader ("Engine");
    addRows ({ id::sp1200SampleRate, id::sp1200Mode, id::engineBitDepth, id::sequencerGridPpq, id::swingResolution, id::lockPitchOnRecord, id::loadStockSamplesOnStartup,
               id::sp1200SevenBitPitch, id::loopRepeats, id::zeroCrossingSnapEnabled, id::dcRemovalEnabled },
             false, 0);
    rows.addSectionHeader ("Export");
    addRows ({ id::exportSampleRate, id::exportBitDepth, id::exportRealtimeCapture, id::stemsExportMode }, false, 0);

    rows.addSectionHeader ("Input Stage");
    // The stage's own switch goes in group 0, so it stays in place while the details below it are
    // folded.
    addRow (id::inputStageEnabled, false, 0);
    addAdvancedButton (1);
    // A sub-heading carries the group number of its rows, so that both fold together.
    rows.addSubHeading ("TL084 Op-Amp", 1);
    addRows ({ id::inputSaturationEnabled, id::inputSlewEnabled, id::inputPreampNoiseEnabled, id::inputHfDroopEnabled, id::inputPhaseInversionEnabled }, true, 1);
    rows.addSubHeading ("Anti-Alias Filter", 1);
    addRow (id::inputAntiAliasEnabled, true, 1);
    rows.addSubHeading ("Sample & Hold", 1);
    addRow (id::sampleHoldEnabled, true, 1);
    rows.addSubHeading ("AD7541 SAR", 1);
    addRows ({ id::dacInlEnabled, id::carryGlitchEnabled, id::comparatorDitherEnabled, id::settlingEnabled }, true, 1);
    rows.addSubHeading ("Noise Floor", 1);
    addRows ({ id::noiseFloorEnabled, id::clockBleedEnabled }, true, 1);

    rows.addSectionHeader ("Output Stage");
    addRow (id::outputStageEnabled, false, 0);
    addAdvancedButton (2);
    rows.addSubHeading ("TL084 Op-Amp", 2);
    addRows ({ id::outputSaturationEnabled, id::outputSlewEnabled }, true, 2);
    rows.addSubHeading ("Playback DACs", 2);
    addRows ({ id::outputDacInlEnabled, id::outputVcaZipperEnabled }, true, 2);
    rows.addSubHeading ("Mix Bus", 2);
    addRow (id::outputMixPhaseInvertEnabled, true, 2);
    rows.addSubHeading ("Voicing", 2);
    addRows ({ id::outputLowMidVoicingEnabled, id::outputPresenceDipEnabled }, true, 2);

    rows.addSectionHeader ("Routing");
    addRows ({ id::routedChannelsStayInMain, id::mixerStripOrder }, false, 0);
}
} // namespace tulo
