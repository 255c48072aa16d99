/*
 * Carries out pad edits: copying and swapping pads, loading library samples onto them, changing
 * their MIDI values and assigning a hosted instrument. Copies, swaps and MIDI changes become
 * commands handed to the processor's edit history, while library drops go through the undoable
 * sample loader and finish in a callback. The instrument picker keeps one piece of state between
 * calls, the pad it was opened for: openEffectPicker sets it, chooseInstrument uses it and
 * dismissInstrumentPicker resets it.
 */
#include "ui/machine/MachinePads.h"

#include "edit/EditHistory.h"
#include "edit/InstrumentController.h"
#include "edit/PadLookup.h"
#include "edit/PadMidiCommand.h"
#include "edit/PadTransferCommand.h"
#include "edit/UndoableSampleLoader.h"
#include "hosting/PluginListStore.h"
#include "processor/PluginProcessor.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/face/DropOntoPads.h"
#include "ui/lcd/ISampleLoadUI.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/rack/EffectPickerComponent.h"

#include <map>

namespace tulo
{
MachinePads::MachinePads (PluginProcessor& processorToUse, Host& hostToUse) : processor (processorToUse), host (hostToUse) {}

// Defined here because the header only forward-declares EffectPickerComponent, and the unique_ptr
// needs the complete type to delete it.
MachinePads::~MachinePads() = default;

void MachinePads::copyPad (int fromPad, int toPad) { transferPads (fromPad, toPad, PadTransferCommand::copy); }

void MachinePads::swapPads (int fromPad, int toPad) { transferPads (fromPad, toPad, PadTransferCommand::swap); }

void MachinePads::transferPads (int fromPad, int toPad, int mode)
{
    const auto swapping = mode == PadTransferCommand::swap;
    // The checkpoint is taken whether or not the pads can move, before anything changes.
    processor.captureCheckpoint ((swapping ? "Swap " : "Copy ") + padLabel (toPad));

    auto* pads = &processor.getPadManager();
    auto command = swapping ? PadTransferCommand::createSwap (pads, fromPad, toPad)
                            : PadTransferCommand::createCopy (pads, fromPad, toPad);
    // With a null command the history gets no step. release() hands the command over, and the step
    // is filed under the destination pad.
    if (command != nullptr)
        processor.getEditHistory().perform (command.release(), toPad, PadTransferCommand::labelFor (mode));
}

//==============================================================================
bool MachinePads::loadLibrarySamplesOntoPads (int pad, const std::vector<juce::int64>& sampleIds)
{
    auto* store = processor.getLibraryStore();
    if (store == nullptr || sampleIds.empty())
        return false;

    std::vector<library::LibraryStore::Record> rows;
    // Ids without a record in the store drop out and the others keep their order. If none is left,
    // the empty list makes the next method return false.
    for (const auto id : sampleIds)
        if (auto row = store->getRecord (id))
            rows.push_back (std::move (*row));
    return loadLibraryRowsOntoPads (pad, rows);
}

bool MachinePads::loadLibraryRowsOntoPads (int pad, const std::vector<library::LibraryStore::Record>& rows)
{
    // The two lists grow together, so kept[i] is the record behind urls[i]. For rows A, one
    // without a path, and B, both hold A at 0 and B at 1; the loop after the drop needs this to
    // match pads with records.
    std::vector<library::LibraryStore::Record> kept;
    std::vector<juce::URL> urls;
    for (const auto& row : rows)
    {
        if (row.path.isEmpty())
            continue;
        kept.push_back (row);
        urls.emplace_back (juce::File (row.path));
    }
    if (kept.empty())
        return false;

    // Filled before the loads report back (they do so on the message loop), and kept alive
    // by the callback until the last of them has.
    using DropMap = std::map<int, library::LibraryStore::Record>;
    auto map = std::make_shared<DropMap>();
    auto& pads = processor.getPadManager();
    // The preview would sound over the loaded pads; a sample not yet analysed gets its content
    // hash from the library panel once the analysis knows it.
    juce::Component::SafePointer<LibraryBrowserComponent> browser (host.getLibraryBrowser());
    if (browser != nullptr)
        browser->stopPreview();
    // A failed load, a pad missing from the map or one without parameters is left untouched. The
    // browser is tested again here because the panel may have been deleted while the loads were
    // running.
    auto onLoaded = [map, &pads, browser] (int loadedPad, const LoadResult& result)
    {
        if (! result.ok)
            return;
        const auto entry = map->find (loadedPad);
        if (entry == map->end())
            return;
        auto* parameters = pads.getPadParametersByIndex (loadedPad);
        if (parameters == nullptr)
            return;
        if (entry->second.hash.has_value())
            parameters->setPadContentHash (entry->second.hash);
        else if (browser != nullptr)
            browser->onPadSampleAssigned (loadedPad, entry->second.id, parameters->getSampleId());
    };

    const auto planned = machine::authorDropOntoPads (pad, urls, processor.getUndoableSampleLoader(), pads, sampleLoadUI,
                                                      std::move (onLoaded));
    // Bounded by both sizes, as the plan may be shorter than the rows. With pads 4 and 5 planned
    // for three rows, the map gets 4 with kept[0] and 5 with kept[1].
    for (size_t i = 0; i < planned.size() && i < kept.size(); ++i)
        (*map)[planned[i].first] = kept[i];
    if (! planned.empty() && browser != nullptr)
        browser->stopAudition();
    return ! planned.empty();
}

//==============================================================================
void MachinePads::applyPadMidiValues (int pad, const PadMidiValues& before, const PadMidiValues& values)
{
    // If only the channel differs, say 1 before and 2 now, one step is added: the note and
    // velocity calls return early.
    performPadMidiChange (pad, PadMidiCommand::note, before.note, values.note);
    performPadMidiChange (pad, PadMidiCommand::channel, before.channel, values.channel);
    performPadMidiChange (pad, PadMidiCommand::velocity, before.velocity, values.velocity);
}

void MachinePads::performPadMidiChange (int pad, int kind, int oldValue, int newValue)
{
    if (oldValue == newValue)
        return;
    auto command = std::make_unique<PadMidiCommand> (&processor.getPadManager(), pad, kind, oldValue, newValue);
    processor.getEditHistory().perform (command.release(), pad, PadMidiCommand::labelFor (kind));
}

void MachinePads::setSampleLoadUI (ISampleLoadUI* ui) noexcept { sampleLoadUI = ui; }

ISampleLoadUI* MachinePads::getSampleLoadUI() const noexcept { return sampleLoadUI.get(); }

//==============================================================================
EffectPickerComponent& MachinePads::makeInstrumentPicker()
{
    // One call only: a second would destroy the picker that earlier callers hold a reference to.
    jassert (instrumentPicker == nullptr);
    instrumentPicker = std::make_unique<EffectPickerComponent>();
    return *instrumentPicker;
}

void MachinePads::openEffectPicker (int pad)
{
    if (! validPad (pad) || instrumentPicker == nullptr)
        return;
    host.showPicker (*instrumentPicker);
    // Kept for chooseInstrument, which is given the identifier but no pad.
    effectPickerPad = pad;
    instrumentPicker->show();
}

void MachinePads::chooseInstrument (const juce::String& identifier)
{
    auto* instruments = processor.getInstrumentController();
    const auto assigned = instruments != nullptr && validPad (effectPickerPad)
                          && instruments->assignInstrumentById (processor.getPluginListStore().knownList, effectPickerPad, identifier);
    // On failure the picker stays open and keeps its pad, so another instrument can be chosen
    // straight away.
    if (! assigned)
    {
        if (instrumentPicker != nullptr)
            instrumentPicker->setNote ("Could not load that instrument.");
        return;
    }
    dismissInstrumentPicker();
}

void MachinePads::dismissInstrumentPicker()
{
    if (instrumentPicker != nullptr)
        instrumentPicker->setVisible (false);
    effectPickerPad = -1;
}
} // namespace tulo
