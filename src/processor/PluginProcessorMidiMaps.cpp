/*
 * Connects MIDI input ports with their control mappings: what is learned or assigned is edited
 * through the history, then saved under the name of the device on that port. The assign controller
 * also reaches the host macros, through a small adapter that asks for the parameter bridge on each
 * call. The router, the device manager, the learn controller and the settings store must exist
 * before the mappings are created.
 */
#include "processor/PluginProcessor.h"

#include "edit/MidiAssignController.h"
#include "edit/MidiMappingEditor.h"
#include "midi/MidiConnectAck.h"
#include "midi/MidiDeviceManager.h"
#include "midi/MidiLearnController.h"
#include "midi/MidiMappingStore.h"
#include "midi/MidiRouter.h"
#include "processor/HostParamBridge.h"
#include "processor/SettingsStore.h"

namespace
{
/** The host macro slots as MIDI assign sees them. */
class BridgeMacroSlots final : public tulo::MidiAssignController::MacroSlots
{
public:
    explicit BridgeMacroSlots (std::function<tulo::HostParamBridge*()> bridgeToUse) : bridge (std::move (bridgeToUse)) {}

    bool isAcceptableTarget (const juce::String& instanceId, const juce::String& paramKey) const override
    {
        // Without a bridge no target is acceptable, so an assign that comes too early is refused
        // instead of reaching a null pointer.
        return bridge() != nullptr && tulo::HostParamBridge::isAcceptableTarget (instanceId, paramKey);
    }

    int slotHoldingTarget (const juce::String& instanceId, const juce::String& paramKey) const override
    {
        const auto* b = bridge();
        // Macros count from 1, which leaves 0 free to mean that no macro holds the target.
        return b != nullptr ? b->slotHoldingTarget (instanceId, paramKey) : 0;
    }

private:
    std::function<tulo::HostParamBridge*()> bridge;
};
} // namespace

void PluginProcessor::createMidiMappings()
{
    const auto settingsFile = settingsStore->getSettingsFile();
    // The slot entries are read through the member at each call, so the store keeps working after
    // useMidiDeviceBackend has put another device manager in its place.
    midiMappingStore = std::make_unique<tulo::MidiMappingStore> (
        *midiRouter, controlRegistry, [this]
        { return midiDevices->getSlotEntries(); },
        tulo::MidiMappingStore::mapsFolderBeside (settingsFile));
    midiConnectAck = std::make_unique<tulo::MidiConnectAck> (settingsFile.getParentDirectory());
    midiMappingEditor = std::make_unique<tulo::MidiMappingEditor> (editHistory, *midiRouter, *midiMappingStore, controlRegistry, *midiLearn);
    midiMappingEditor->onMappingChanged = [this] (int port)
    { saveMidiMappingOfPort (port); };

    midiAssign = std::make_unique<tulo::MidiAssignController> (*midiLearn, *midiMappingEditor, controlRegistry);
    midiAssign->setPortLabelProvider ([this] (int port)
                                      { return port == tulo::MidiDeviceManager::hostSlot ? juce::String (tulo::MidiDeviceManager::hostName)
                                                                                         : midiPortName (port); });
    // The bridge comes later in construction; the slots reach it when asked.
    midiMacroSlots = std::make_unique<BridgeMacroSlots> ([this]
                                                         { return hostParamBridge.get(); });
    midiAssign->setMacroMapper (midiMacroSlots.get(), [this] (int macro, const juce::String& instanceId, const juce::String& paramKey)
                                { return mapMacro (macro, instanceId, paramKey); });
}

juce::String PluginProcessor::midiPortName (int port) const
{
    // A slot without a named device gives an empty string, which saveMidiMappingOfPort takes as
    // nothing to save.
    for (const auto& entry : midiDevices->getSlotEntries())
        if (entry.slot == port && entry.name.isNotEmpty())
            return entry.name;
    return {};
}

void PluginProcessor::saveMidiMappingOfPort (int port)
{
    // The host's input has no device of its own to keep a mapping for.
    if (port == tulo::MidiDeviceManager::hostSlot)
        return;
    // Mappings are filed by device name, not by port number, so a port without a name has no place
    // to save to.
    if (const auto name = midiPortName (port); name.isNotEmpty())
        midiMappingStore->saveForDevice (name, port);
}

void PluginProcessor::useMidiDeviceBackend (std::unique_ptr<tulo::MidiDeviceBackend> backend)
{
    // The order matters: the input drain lets go of the old manager before that is closed and
    // destroyed, and gets the new one only after its slot callback is set. The callback belongs to
    // the manager, so each replacement needs it again.
    JUCE_ASSERT_MESSAGE_THREAD
    setMidiInputDrain (nullptr);
    midiDevices->closeAll();
    midiDevices = std::make_unique<tulo::MidiDeviceManager> (std::move (backend));
    midiDevices->setSlotChangedCallback ([this] (int slot)
                                         { midiRouter->handleSlotChanged (slot); });
    setMidiInputDrain (midiDevices.get());
}
