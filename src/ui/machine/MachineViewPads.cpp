#include "ui/machine/MachineView.h"

#include "ui/library/LibraryBrowserComponent.h"

#include "edit/EditHistory.h"
#include "edit/PadLookup.h"
#include "edit/PadMidiCommand.h"
#include "edit/PadTransferCommand.h"
#include "edit/UndoableSampleLoader.h"
#include "processor/PluginProcessor.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/face/DropOntoPads.h"

#include <map>

void MachineView::copyPad (int fromPad, int toPad) { transferPads (fromPad, toPad, tulo::PadTransferCommand::copy); }

void MachineView::swapPads (int fromPad, int toPad) { transferPads (fromPad, toPad, tulo::PadTransferCommand::swap); }

void MachineView::transferPads (int fromPad, int toPad, int mode)
{
    const auto swapping = mode == tulo::PadTransferCommand::swap;
    // The checkpoint is taken whether or not the pads can move, before anything changes.
    processor.captureCheckpoint ((swapping ? "Swap " : "Copy ") + tulo::padLabel (toPad));

    auto* pads = &processor.getPadManager();
    auto command = swapping ? tulo::PadTransferCommand::createSwap (pads, fromPad, toPad)
                            : tulo::PadTransferCommand::createCopy (pads, fromPad, toPad);
    if (command != nullptr)
        processor.getEditHistory().perform (command.release(), toPad, tulo::PadTransferCommand::labelFor (mode));
}

//==============================================================================
bool MachineView::loadLibrarySamplesOntoPads (int pad, const std::vector<juce::int64>& sampleIds)
{
    auto* store = processor.getLibraryStore();
    if (store == nullptr || sampleIds.empty())
        return false;

    std::vector<tulo::library::LibraryStore::Record> rows;
    for (const auto id : sampleIds)
        if (auto row = store->getRecord (id))
            rows.push_back (std::move (*row));
    return loadLibraryRowsOntoPads (pad, rows);
}

bool MachineView::loadLibraryRowsOntoPads (int pad, const std::vector<tulo::library::LibraryStore::Record>& rows)
{
    std::vector<tulo::library::LibraryStore::Record> kept;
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
    using DropMap = std::map<int, tulo::library::LibraryStore::Record>;
    auto map = std::make_shared<DropMap>();
    auto& pads = processor.getPadManager();
    // The preview would sound over the loaded pads; a sample not yet analysed gets its content
    // hash from the library panel once the analysis knows it.
    juce::Component::SafePointer<tulo::LibraryBrowserComponent> browser (libraryBrowser.get());
    if (browser != nullptr)
        browser->stopPreview();
    auto onLoaded = [map, &pads, browser] (int loadedPad, const tulo::LoadResult& result)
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

    const auto planned = tulo::machine::authorDropOntoPads (pad, urls, processor.getUndoableSampleLoader(), pads, sampleLoadUI,
                                                            std::move (onLoaded));
    for (size_t i = 0; i < planned.size() && i < kept.size(); ++i)
        (*map)[planned[i].first] = kept[i];
    if (! planned.empty() && browser != nullptr)
        browser->stopAudition();
    return ! planned.empty();
}

//==============================================================================
void MachineView::applyPadMidiValues (int pad, const tulo::PadMidiValues& before, const tulo::PadMidiValues& values)
{
    performPadMidiChange (pad, tulo::PadMidiCommand::note, before.note, values.note);
    performPadMidiChange (pad, tulo::PadMidiCommand::channel, before.channel, values.channel);
    performPadMidiChange (pad, tulo::PadMidiCommand::velocity, before.velocity, values.velocity);
}

void MachineView::performPadMidiChange (int pad, int kind, int oldValue, int newValue)
{
    if (oldValue == newValue)
        return;
    auto command = std::make_unique<tulo::PadMidiCommand> (&processor.getPadManager(), pad, kind, oldValue, newValue);
    processor.getEditHistory().perform (command.release(), pad, tulo::PadMidiCommand::labelFor (kind));
}
