/*
 * Clears banks and sequences as undoable steps, switches the SP-1200 mode and feeds the memory
 * readout. The clear methods build a command and a label and share runClear. A mode request is
 * refused, sent to the fresh project prompt or written to the settings. updateRemReadout is meant
 * to be called repeatedly: it gathers the pads' sounds, measures the sequence region now and then,
 * and hands text, colour and fill to the sink, keeping its last results so that it recalculates
 * only after a change.
 */
#include "ui/machine/MachineMemory.h"

#include "edit/ClearBankCommand.h"
#include "edit/ClearSequencerCommand.h"
#include "edit/EditHistory.h"
#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/ProjectDocument.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

namespace
{
namespace budget = tulo::project::SpModeBudget;

constexpr int segmentWords = 65530;
constexpr int sequenceRefreshes = 12;
constexpr juce::uint32 readoutRed = 0xffe53935;
constexpr juce::uint32 readoutAmber = 0xffffb300;
constexpr juce::uint32 readoutGreen = 0xff43a047;

/** The loaded length of each pad's sample in the engine's cache, at the rate read now. */
budget::LengthFunction padLengths (PluginProcessor& processor)
{
    // Read once, so all pads measured through one function share a rate, while the buffers are
    // looked up at each call.
    const auto rate = processor.getEngineRate();
    return [&processor, rate] (int pad)
    {
        budget::PadLengthInfo info;
        const auto* parameters = processor.getPadManager().getPadParametersByIndex (pad);
        // The tree's id, not the live snapshot's: that one is spelled out anew on each read.
        const auto sampleId = parameters != nullptr ? parameters->getTree()[tulo::ids::sampleId].toString() : juce::String();
        // A pad without a sample returns the untouched record. One whose sample is not in the
        // cache gets the rate but keeps the default length.
        if (sampleId.isEmpty())
            return info;
        info.sampleRate = rate;
        if (const auto* buffer = processor.getAudioEngine().getSampleCache().findPlaying (sampleId))
            info.lengthSamples = buffer->getNumSamples();
        return info;
    };
}
} // namespace

namespace tulo
{
MachineMemory::MachineMemory (PluginProcessor& owner, Host& machine) : processor (owner), host (machine) {}

//==============================================================================
bool MachineMemory::runClear (const juce::String& checkpointLabel, const juce::String& stepName, std::unique_ptr<juce::UndoableAction> command)
{
    auto* doc = host.document();
    if (doc == nullptr)
        return false;
    // Refused before the checkpoint and before sampling stops, so a refusal leaves everything as
    // it was.
    if (doc->isExporting())
    {
        host.showLcdLines ({ "Export in progress" }, 1500);
        return false;
    }
    // The checkpoint comes first, so that it holds the project as it was before the clear.
    processor.captureCheckpoint (checkpointLabel);
    processor.stopSamplingInput();
    if (command == nullptr)
        return false;
    // release() gives up the command here; it must not be touched afterwards.
    processor.getEditHistory().perform (command.release(), -1, stepName);
    return true;
}

bool MachineMemory::clearBank (int bank)
{
    static const juce::String letters ("ABCD");
    // The clamp keeps the index within the four letters. Bank 2 gives "Clear Bank C" as both
    // checkpoint label and step name.
    const auto letter = juce::String::charToString (letters[juce::jlimit (0, 3, bank)]);
    const auto stepName = bank >= 0 && bank <= 3 ? "Clear Bank " + letter : juce::String ("Clear Bank");
    return runClear ("Clear Bank " + letter, stepName, std::make_unique<ClearBankCommand> (processor, std::vector<int> { bank }));
}

bool MachineMemory::clearAllBanks()
{
    // One command carries all four banks, so the history gets a single step.
    return runClear ("Clear All Banks", "Clear All Banks", std::make_unique<ClearBankCommand> (processor, std::vector<int> { 0, 1, 2, 3 }));
}

bool MachineMemory::clearSegmentsAndSongs()
{
    return runClear ("Clear Seg+Songs", "Clear Seg+Songs", std::make_unique<ClearSequencerCommand> (processor));
}

//==============================================================================
void MachineMemory::requestSp1200Mode (int wanted)
{
    // Clamped before the comparison, so a request for 5 counts as 2. Asking for the current mode,
    // or asking while the prompt runs, is ignored without a message.
    const auto mode = juce::jlimit (0, 2, wanted);
    const auto current = processor.getAudioEngine().getSp1200Mode();
    if (mode == current || host.isFreshProjectPromptRunning())
        return;
    auto* doc = host.document();
    if (doc != nullptr && (doc->isExporting() || doc->isSaving() || doc->isSavingQuietly() || doc->isLoading()))
    {
        host.showLcdLines ({ "Cannot switch now", "Busy - try again" }, 2000);
        return;
    }
    // Leaving mode 0 goes through the fresh project prompt, and the setting is not written here.
    if (current == 0)
    {
        host.beginFreshProjectWithPrompt (mode);
        return;
    }
    // Only a change from 2 to 1 has to pass the fit test, which the `||` skips for the other
    // modes. If the kit does not fit, the mode stays as it is.
    if (mode == 2 || mode == 0 || sp1200KitFitsOriginal())
        processor.getSettingsStore().set (ids::sp1200Mode, mode);
    else
        host.showLcdLines ({ "WONT FIT ORIGINAL", "Free space too low" }, 2500);
}

bool MachineMemory::sp1200KitFitsOriginal()
{
    // Only the pads' sounds are weighed; the sequence region plays no part in this test.
    const auto kit = sp1200::collectPadFiles (processor.getProjectState(), padLengths (processor), -1);
    return sp1200::fitSoundsToSegments (kit.sounds, false).ok;
}

void MachineMemory::updateRemReadout()
{
    if (! remReadoutSink)
        return;
    const auto mode = processor.getAudioEngine().getSp1200Mode();
    // Hides the readout and forgets what was measured, so that turning the mode on again starts
    // with a full measurement.
    if (mode == 0)
    {
        remReadoutSink ({}, juce::Colour(), false, 0.0f);
        lastReadout = {};
        readoutKits.mode = 0;
        sequenceMeasure = {};
        sequenceCountdown = 0;
        return;
    }

    const auto lengths = padLengths (processor);
    // The kit is gathered into lists kept between ticks, and the fit is worked out again only
    // when the kit, the mode or the sequence measure changed: a steady tick allocates nothing.
    auto& kit = readoutKits.current;
    if (kit.sounds.capacity() < static_cast<size_t> (numPads))
        kit.sounds.reserve (static_cast<size_t> (numPads));
    sp1200::collectPadFilesInto (kit, processor.getProjectState(), lengths, -1);

    // The sizes are compared first because std::equal, given only the start of the second list,
    // would read past its end if that were shorter.
    const auto sameKit = [] (const sp1200::KitSoundList& a, const sp1200::KitSoundList& b)
    {
        return a.sounds.size() == b.sounds.size()
               && std::equal (a.sounds.begin(), a.sounds.end(), b.sounds.begin(), [] (const auto& x, const auto& y)
                              { return x.spSamples == y.spSamples && x.label == y.label; });
    };
    const auto kitChanged = ! sameKit (kit, readoutKits.measured);

    // Encoding the sequence region is the dear part: it runs again only after the project, its
    // tempo or the kit changed, and then at most on every 12th refresh.
    sequenceInputs.watch (processor.getProjectState());
    // A tempo change is raised by hand, and the tempo kept here is the one the budget is worked
    // out with.
    if (const auto tempo = processor.getProjectBpm(); tempo != sequenceTempo)
    {
        sequenceTempo = tempo;
        sequenceInputs.raise();
    }
    // The pads' lengths go into the sequence budget too, so a new kit makes the old measure stale.
    if (kitChanged)
        sequenceInputs.raise();
    auto sequenceChanged = false;
    // The countdown is tested before takeChange: a change arriving during the wait is not taken
    // and stays pending until the wait is over.
    if (! sequenceMeasure.valid || (sequenceCountdown < 1 && sequenceInputs.takeChange()))
    {
        // A first measurement gets here without asking takeChange, so the pending change is taken
        // now; otherwise it would cause a second encoding later.
        sequenceInputs.takeChange();
        const auto measured = budget::sequenceBudget (processor.getProjectState(), sequenceTempo, lengths);
        // Only a different result counts: an edit that leaves the region's limits and its fit
        // alone does not start a new calculation.
        sequenceChanged = ! sequenceMeasure.valid || measured.segmentsEnd != sequenceMeasure.segmentsEnd
                          || measured.songsStart != sequenceMeasure.songsStart || measured.fits != sequenceMeasure.fits;
        sequenceMeasure = { measured.segmentsEnd, measured.songsStart, measured.fits, true };
        sequenceCountdown = sequenceRefreshes;
    }
    // Set to 12 and lowered to 11 in the same refresh; eleven more bring it to 0, and the twelfth
    // may encode again.
    if (sequenceCountdown > 0)
        --sequenceCountdown;

    // With a length unknown no new figure is worked out: the last readout stays, or the display is
    // hidden if there is none. The measured kit is left alone, so the comparison is made again
    // next time.
    if (kit.anyUnknown)
    {
        if (lastReadout.showing)
            remReadoutSink (lastReadout.text, juce::Colour (lastReadout.colour), true, lastReadout.fraction);
        else
            remReadoutSink ({}, juce::Colour(), false, 0.0f);
        return;
    }

    if (! lastReadout.showing || sequenceChanged || mode != readoutKits.mode || kitChanged)
    {
        const budget::SequenceBudget sequence { sequenceMeasure.segmentsEnd, sequenceMeasure.songsStart, sequenceMeasure.fits, sequenceMeasure.valid };
        const auto eight = mode != 1;
        const auto status = budget::memoryStatus (eight, kit, sequence);
        const auto colour = status.status == 2 ? readoutRed : status.status == 1 ? readoutAmber
                                                                                 : readoutGreen;
        // The whole memory in seconds, from 8 segments or, in mode 1, from 4. The bar shows the
        // used share: a quarter remaining gives 0.75, and the clamp keeps it between 0 and 1.
        const auto capacity = (eight ? 8 : 4) * segmentWords / budget::spRate;
        const auto fraction = capacity > 0.0 ? static_cast<float> (juce::jlimit (0.0, 1.0, 1.0 - status.remainingSeconds / capacity)) : 0.0f;
        lastReadout = { budget::memoryReadoutText (status.remainingSeconds, status.longestSeconds), colour, fraction, true };
        if (readoutKits.measured.sounds.capacity() < static_cast<size_t> (numPads))
            readoutKits.measured.sounds.reserve (static_cast<size_t> (numPads));
        // Stored only after the fit was worked out, so the next comparison is with the kit the
        // shown figures belong to.
        readoutKits.measured.sounds.assign (kit.sounds.begin(), kit.sounds.end());
        readoutKits.mode = mode;
    }
    // Sent at every refresh, even when nothing changed, from the stored values.
    remReadoutSink (lastReadout.text, juce::Colour (lastReadout.colour), true, lastReadout.fraction);
}

juce::StringArray MachineMemory::sp1200ModeAppliedLines (int padsDecayReset)
{
    juce::StringArray lines { "SP1200 MODE ON", "VALUES SNAPPED" };
    // 1 gives "1 PAD: DECAY RESET", 3 gives "3 PADS: DECAY RESET", and 0 adds no line.
    if (padsDecayReset > 0)
        lines.add (juce::String (padsDecayReset) + (padsDecayReset == 1 ? " PAD: DECAY RESET" : " PADS: DECAY RESET"));
    return lines;
}

} // namespace tulo
