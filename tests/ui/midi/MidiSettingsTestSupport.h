#pragma once

#include "edit/EditHistory.h"
#include "midi/FakeMidiDeviceBackend.h"
#include "midi/MidiDeviceManager.h"
#include "midi/MidiMappingStore.h"
#include "processor/ProcessorTestSupport.h"
#include "ui/midi/MidiSettingsViewModel.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace tulo::test
{
/** Makes the processors made in its life the standalone kind. */
struct StandaloneProcessorScope
{
    StandaloneProcessorScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone); }
    ~StandaloneProcessorScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

/** Why the platform's sequencer cannot give this test virtual ports, or empty when it can. */
inline juce::String alsaSequencerUnavailableReason()
{
    const auto fd = ::open ("/dev/snd/seq", O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return "no ALSA sequencer (/dev/snd/seq cannot be opened); the fake device backend's cases cover these rows";
    ::close (fd);
    return {};
}

/** A real processor under a temporary HOME whose inputs are scripted devices (this machine
    may lack the ALSA sequencer, so the fake backend stands in for the hardware), and the
    view-model over it. The devices are plugged before the processor looks. */
struct MidiSettingsFixture
{
    explicit MidiSettingsFixture (std::initializer_list<std::pair<const char*, const char*>> plugged, bool standalone = false)
    {
        for (const auto& [identifier, name] : plugged)
            devices.plug (identifier, name);
        {
            const auto scope = standalone ? std::make_unique<StandaloneProcessorScope>() : nullptr;
            processor = std::make_unique<ProcessorFixture>();
        }
        p().useMidiDeviceBackend (std::make_unique<FakeMidiDeviceBackend> (devices));
        p().getMidiDeviceManager().syncDevices();
        model = std::make_unique<MidiSettingsViewModel> (p());
    }

    ~MidiSettingsFixture()
    {
        model.reset();
        processor.reset();
    }

    PluginProcessor& p() { return processor->p(); }
    TemporaryHome& home() { return processor->home; }
    MidiMappingStore& store() { return p().getMidiMappingStore(); }
    juce::File folder() { return store().mapsFolder(); }
    juce::StringArray undoNames() { return p().getEditHistory().getUndoManager().getUndoDescriptions(); }

    /** The slot the device of that name holds; −1 when none. */
    int slotOf (const juce::String& name)
    {
        for (const auto& row : model->getDevices())
            if (row.name == name)
                return row.slot;
        return -1;
    }

    FakeMidiDevices devices;
    std::unique_ptr<ProcessorFixture> processor;
    std::unique_ptr<MidiSettingsViewModel> model;
};
} // namespace tulo::test
