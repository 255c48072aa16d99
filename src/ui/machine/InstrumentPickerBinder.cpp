/*
 * Connects the instrument picker to the processor's plug-in list and to the machine's choice and
 * dismissal callbacks, and describes the picker as a row of the view table.
 */
#include "ui/machine/InstrumentPickerBinder.h"

#include "hosting/EffectPickerModel.h"
#include "hosting/PluginListStore.h"
#include "processor/PluginProcessor.h"
#include "ui/rack/EffectPickerComponent.h"

namespace tulo
{
void InstrumentPickerBinder::bind (EffectPickerComponent& picker, const Machine& machine)
{
    auto& processor = machine.processor;
    picker.showBuiltIns = false;
    // The lambda holds the processor, not the Machine struct, so the struct may be a temporary.
    // The store is read on each call, so a list changed since binding shows in the next model.
    picker.modelProvider = [&processor] (const juce::String& search)
    {
        auto& store = processor.getPluginListStore();
        return buildInstrumentPickerModel (store.knownList, store.getBlacklist(), search);
    };
    // Only the standalone program can scan; in a host an empty list just has no matches.
    picker.isPluginListEmpty = [&processor]
    { return processor.isStandaloneWrapper() && processor.getPluginListStore().knownList.getNumTypes() == 0; };
    picker.onPluginChosen = machine.choose;
    picker.onDismiss = machine.dismiss;
}

ViewRow InstrumentPickerBinder::row (EffectPickerComponent& picker, std::function<void()> dismiss)
{
    return { .component = [&picker]
             { return static_cast<juce::Component*> (&picker); },
             .close = std::move (dismiss),
             .statusNumber = 9 };
}
} // namespace tulo
