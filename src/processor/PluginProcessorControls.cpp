/*
 * Builds the layer that lets MIDI controllers operate the machine. Callbacks that read and change
 * the run, record and swing state go into a control registry along with the pad and strip targets;
 * the surface binder, binding engine and learn controller are then built on that same registry.
 */
#include "processor/PluginProcessor.h"

#include "edit/StripTargets.h"
#include "engine/AudioEngine.h"
#include "midi/BindingEngine.h"
#include "midi/ControlSurfaceBinder.h"
#include "midi/MachineTargets.h"
#include "midi/MidiFeedbackPort.h"
#include "midi/MidiLearnController.h"
#include "midi/MidiRouter.h"
#include "state/CallListeners.h"
#include "state/MasterStripModel.h"
#include "state/PadGroupModel.h"
#include "state/PadManager.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"

void PluginProcessor::createControls()
{
    // The pad manager and engine pointers are taken now, so both must exist before this runs; the
    // lambdas look up their members at each call.
    tulo::MachineTargetStores stores;
    stores.pads = padManager.get();
    stores.padTrigger = audioEngine.get();
    stores.setRunning = [this] (bool running)
    {
        // The target asks for a state but the call below flips it: without this test, a repeated
        // "run" would stop a playing machine.
        if (running != audioEngine->getInternalTransport().playing.load())
            toggleRunStop();
    };
    stores.isRunning = [this]
    { return audioEngine->getInternalTransport().playing.load(); };
    stores.setRecordArmed = [this] (bool armed)
    {
        if (armed != isRecordingActive())
            toggleRecord();
    };
    stores.isRecordArmed = [this]
    { return isRecordingActive(); };
    stores.sp1200Mode = [this]
    { return audioEngine->getSp1200Mode(); };
    stores.getSwing = [this]
    {
        auto& sequencer = *sequencerModel;
        return nearestSwingIndex (sequencer.getSegment (tulo::readActiveSegment (sequencer)).getSwing());
    };
    stores.setSwing = [this] (int index)
    {
        auto& sequencer = *sequencerModel;
        auto& segment = sequencer.getSegment (tulo::readActiveSegment (sequencer));
        // An index of 9 becomes 5, which keeps the table lookup below in range.
        const auto wanted = juce::jlimit (0, 5, index);
        // Compares by nearest step, so a swing lying between two table values is kept when its own
        // step is sent again.
        if (wanted == nearestSwingIndex (segment.getSwing()))
            return;
        segment.setSwing (swingValues[wanted]);
        requestRecompile();
        tulo::callListeners (swingListeners, [] (SwingListener& listener)
                             { listener.swingChanged(); });
    };
    tulo::registerMachineTargets (controlRegistry, stores);
    tulo::registerStripTargets (controlRegistry, { padManager.get(), padGroupModel.get(), masterStripModel.get() },
                                [this]
                                { pushMixSnapshot (false); });

    surfaceBinder = std::make_unique<tulo::ControlSurfaceBinder> (controlRegistry);
    midiMappingPusher->push(); // the bank and mapping mode reach the binder too
    surfaceBinder->publish();

    bindingEngine = std::make_unique<tulo::BindingEngine> (*midiRouter, controlRegistry);
    midiLearn = std::make_unique<tulo::MidiLearnController> (*midiRouter, controlRegistry);
    // The engine gets a plain pointer while midiLearn keeps ownership, so replacing the controller
    // means setting this again.
    bindingEngine->learnSink = midiLearn.get();
    // A value that came from the controller is not sent back to it.
    bindingEngine->onValueApplied = [this] (tulo::ControlAddressId handle, float value)
    { midiFeedback->rememberValue (handle, value); };
    createMidiMappings();
}
