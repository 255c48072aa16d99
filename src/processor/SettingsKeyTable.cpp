/*
 * Describes the machine-wide settings as rows of one constant table and answers lookups in it by
 * key or by section. The rows are listed in buildTable, kept by settingsKeyTable, and scanned by
 * the two lookup functions. SettingsStore takes a key's kind, default and instance-local flag from
 * here to check, convert, fill in and strip values, so editing a row changes how settings files
 * already on disk are read. The table holds no current values; those stay in the store or with the
 * owner bound to a key.
 */
#include "processor/SettingsKeyTable.h"

#include "state/Identifiers.h"

namespace tulo
{
namespace
{
    // A float default is the single-precision value of its literal, held as a double.
    juce::var singlePrecision (double value) { return static_cast<double> (static_cast<float> (value)); }

    // Each row is a plain aggregate filled by position: key, kind, default, section,
    // embedInProject, availability, instanceLocal. Two of these are bare bools, so swapping them
    // compiles without a complaint and changes where the value is kept. A key without a row still
    // passes through the store, but unchecked and unconverted, and its default is a void var.
    std::vector<SettingsKeySpec> buildTable()
    {
        using K = SettingKind;
        using S = SettingsSection;
        // With isOfferedIn, a row marked both shows everywhere, a standalone row shows only when
        // the argument is true, and a plugin row only when it is false: for pluginOnly the inner
        // comparison gives false, which equals standalone only if that is false too.
        constexpr auto both = SettingAvailability::both;
        constexpr auto standalone = SettingAvailability::standaloneOnly;
        constexpr auto plugin = SettingAvailability::pluginOnly;
        // This and the next constant are both plain true; the two names only tell the fifth column
        // from the last one when reading a row.
        constexpr bool embed = true;
        // Marks a row whose value belongs to one running instance. The store strips such a key
        // from whatever it writes, and for an unbound key ignores a value found in the file.
        constexpr bool local = true;
        // Wraps a juce::String rather than being a void var, so that the default has the type its
        // string rows declare; coerceStoredValue accepts a string setting only if isString()
        // holds.
        const juce::var empty { juce::String() };

        namespace id = tulo::ids;
        // The default's type has to match the kind. Floating rows go through singlePrecision
        // because convertToKind rounds stored values the same way: 0.122994 and 1.02 have no exact
        // float form, so the unrounded double would differ from the same number read back from the
        // file. The values 1.0 and 0.5 are exact either way, and countInBars, being
        // doublePrecision, is not rounded. As a full example, the sp1200Mode row reads: integer,
        // default 0, engine section, embedded in a project, offered in both, and instance-local.
        return {
            { id::selectedInputDevice, K::string, empty, S::audio, false, standalone, false },
            { id::selectedOutputDevice, K::string, empty, S::audio, false, standalone, false },
            { id::mainOutputChannel, K::integer, 0, S::audio, false, standalone, false },
            { id::inputStageEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::inputSaturationEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::inputSlewEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::inputPreampNoiseEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::inputHfDroopEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::inputPhaseInversionEnabled, K::boolean, false, S::engine, embed, both, false },
            { id::inputAntiAliasEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::sampleHoldEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::dacInlEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::carryGlitchEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::comparatorDitherEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::settlingEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::noiseFloorEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::clockBleedEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::dcRemovalEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::outputStageEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::outputSaturationEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::outputSlewEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::outputDacInlEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::outputVcaZipperEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::outputMixPhaseInvertEnabled, K::boolean, false, S::engine, embed, both, false },
            { id::outputLowMidVoicingEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::outputPresenceDipEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::routedChannelsStayInMain, K::boolean, true, S::engine, embed, both, false },
            { id::sp1200SampleRate, K::integer, 26040, S::engine, embed, both, false },
            { id::sp1200SevenBitPitch, K::boolean, true, S::engine, embed, both, false },
            { id::engineBitDepth, K::integer, 12, S::engine, embed, both, false },
            { id::zeroCrossingSnapEnabled, K::boolean, true, S::engine, embed, both, false },
            { id::ppqResolution, K::integer, 960, S::engine, embed, both, false },
            { id::sequencerGridPpq, K::integer, 24, S::engine, embed, both, false },
            { id::loadStockSamplesOnStartup, K::boolean, true, S::engine, false, both, false },
            { id::autoPreviewOnSelect, K::boolean, true, S::library, false, both, false },
            { id::previewGain, K::floating, singlePrecision (1.0), S::library, embed, both, false },
            { id::metronomeMode, K::integer, 1, S::metronome, embed, both, false },
            { id::metronomeRate, K::integer, 1, S::metronome, embed, both, false },
            { id::metronomeGain, K::floating, singlePrecision (0.5), S::metronome, embed, both, false },
            { id::countInBars, K::doublePrecision, 1.0, S::metronome, embed, both, false },
            { id::metronomeSound, K::string, juce::String ("default"), S::metronome, embed, both, false },
            { id::midiTriggerMode, K::string, juce::String ("bankRelative"), S::midi, embed, both, false },
            { id::midiOutputPadMapping, K::string, juce::String ("absolute"), S::midi, false, both, false },
            { id::midiOutputDevice, K::string, empty, S::midi, false, both, false },
            { id::midiClockSendEnabled, K::boolean, false, S::midi, false, both, false },
            { id::midiClockSyncSource, K::string, juce::String ("internal"), S::midi, false, both, false },
            { id::midiBacklightMappedButtons, K::boolean, true, S::midi, false, both, false },
            { id::apcLedColor, K::string, juce::String ("green"), S::midi, false, both, false },
            { id::theme, K::string, juce::String ("dark"), S::appearance, embed, both, false },
            { id::uiScale, K::floating, singlePrecision (1.0), S::appearance, embed, both, false },
            { id::lcdGlare, K::boolean, true, S::appearance, false, both, false },
            { id::lcdBgHue, K::floating, singlePrecision (0.122994), S::appearance, false, both, false },
            { id::lcdBgSat, K::floating, singlePrecision (1.02), S::appearance, false, both, false },
            { id::lcdTextColor, K::string, juce::String ("ff020202"), S::appearance, false, both, false },
            { id::lcdInvert, K::boolean, false, S::appearance, false, both, false },
            { id::machineBackground, K::string, juce::String ("wood"), S::appearance, false, both, false },
            { id::machineTexture, K::string, juce::String ("stock"), S::appearance, false, both, false },
            { id::buttonColor, K::string, empty, S::appearance, false, both, false },
            { id::redButtonColor, K::string, empty, S::appearance, false, both, false },
            { id::padColor, K::string, empty, S::appearance, false, both, false },
            { id::lastOpenedProject, K::string, empty, S::general, false, standalone, false },
            { id::reopenLastProjectOnLaunch, K::boolean, true, S::general, false, standalone, false },
            { id::autosaveEnabled, K::boolean, true, S::general, false, both, false },
            { id::autosaveIntervalMinutes, K::integer, 2, S::general, false, both, false },
            { id::legacyScanDone, K::boolean, false, S::general, false, standalone, false },
            { id::exportSampleRate, K::integer, 44100, S::general, false, both, false },
            { id::exportBitDepth, K::integer, 24, S::general, false, both, false },
            { id::exportRealtimeCapture, K::boolean, true, S::general, false, both, false },
            { id::sp1200Mode, K::integer, 0, S::engine, embed, both, local },
            { id::swingResolution, K::integer, 0, S::engine, false, both, local },
            { id::lockPitchOnRecord, K::boolean, false, S::engine, false, both, false },
            { id::reverseCrossfader, K::boolean, false, S::turntable, false, both, false },
            { id::loopRepeats, K::integer, 7, S::engine, false, both, false },
            { id::mixerDarkMode, K::boolean, false, S::appearance, false, both, false },
            { id::stemsExportMode, K::integer, 0, S::general, false, both, false },
            { id::mixerStripOrder, K::integer, 0, S::engine, false, both, false },
            { id::updateDismissedVersion, K::string, empty, S::general, false, both, false },
            { id::hideLockedViews, K::boolean, false, S::appearance, false, both, false },
            { id::showShortcutHints, K::boolean, true, S::appearance, false, both, false },
            { id::helpIntroSeen, K::boolean, false, S::general, false, both, false },
            { id::tuloFolderLocation, K::string, empty, S::general, false, both, false },
            { id::selectedInputChannels, K::string, empty, S::audio, false, standalone, false },
            { id::pluginEditorWidth, K::integer, 0, S::general, false, plugin, false },
            { id::pluginEditorHeight, K::integer, 0, S::general, false, plugin, false },
            // The maker's web site, below which the manual and download pages live; none by default.
            { id::serviceBaseAddress, K::string, empty, S::general, false, both, false },
            // The bases of the maker's feeds (updates, news) and of its catalogue; none by
            // default, so nothing is fetched.
            { id::serviceFeedBase, K::string, empty, S::general, false, both, false },
            { id::serviceFunctionsBase, K::string, empty, S::general, false, both, false },
        };
    }
} // namespace

// Callers get a reference to the one shared vector. It is const and never grows after
// construction, which is what keeps the pointers handed out by findSettingsKeySpec valid.
const std::vector<SettingsKeySpec>& settingsKeyTable()
{
    // A function-local static is initialised at the first call, and the language makes threads
    // that arrive meanwhile wait until it is complete. It also avoids depending on the unspecified
    // order in which globals of different source files are set up.
    static const std::vector<SettingsKeySpec> table = buildTable();
    return table;
}

// Searches linearly, and the first match wins, so a second row with the same key would never be
// found. The store may call this several times for one read or write, once per property when
// stripping a tree, which stays cheap while the table is about a hundred rows and an Identifier
// comparison is only a pointer comparison.
const SettingsKeySpec* findSettingsKeySpec (const juce::Identifier& key)
{
    for (const auto& row : settingsKeyTable())
        if (row.key == key)
            return &row;
    // Null means the key is unknown, not that its value is missing; callers test for it before
    // they touch the row.
    return nullptr;
}

// Returns copies, so the caller may reorder or drop rows without touching the shared table. A
// section without rows gives an empty vector.
std::vector<SettingsKeySpec> settingsKeysInSection (SettingsSection section)
{
    std::vector<SettingsKeySpec> rows;
    // The whole table is scanned because the rows of a section need not be adjacent: audio has its
    // first three rows at the top and selectedInputChannels near the end.
    for (const auto& row : settingsKeyTable())
        if (row.section == section)
            rows.push_back (row);
    return rows;
}
} // namespace tulo
