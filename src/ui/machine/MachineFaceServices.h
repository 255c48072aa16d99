#pragma once

#include "ui/machine/MachinePrompts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class LCDDisplayComponent;
class PadGridComponent;
class PluginProcessor;

namespace tulo
{
class MasterControlComponent;
class ToastComponent;

/** What the face's parts call on the machine: the pad grid's drops and MIDI reach, the LCD's
    look, and the master control's pad menu, MIDI and clock functions. Those that only read or
    set the processor's parts are carried out here; the rest are asked of the view. Message
    thread. */
class MachineFaceServices final
{
public:
    /** What the face's services ask of the machine view around them. */
    class Host
    {
    public:
        virtual ~Host() = default;
        // The pad menu's functions.
        virtual void editPadWaveform (int pad) = 0;
        virtual void openEffectPicker (int pad) = 0;
        virtual void openPadInstrumentEditor (int pad) = 0;
        virtual void renamePad (int pad) = 0;
        virtual void editPadMidi (int pad) = 0;
        virtual void chooseSampleFileForPad (int pad) = 0;
        virtual void requestResample (int pad) = 0;
        // The pad grid's drops and MIDI reach.
        virtual void openEffectsRackFor (int pad, juce::int64 instanceId) = 0;
        virtual void offerPadCopySwap (int fromPad, int toPad) = 0;
        virtual bool loadLibrarySamplesOntoPads (int pad, const std::vector<juce::int64>& sampleIds) = 0;
        virtual bool isPadReachedByMidi (int pad) = 0;
        // The controller watch's mapping files.
        virtual void chooseMappingFile (const MachinePrompts::Chooser& request, std::function<void (const juce::File&)> onChosen) = 0;
        virtual void importMidiMapping (const juce::String& device) = 0;
    };

    MachineFaceServices (PluginProcessor& processor, ToastComponent& toast, Host& host);

    /** Hands the pad grid the SP-1200 mode, its four drops and the pads' MIDI reach. */
    void installPadGridServices (PadGridComponent& grid);
    /** Gives the LCD its look from the machine settings. */
    void installLcdLookProviders (LCDDisplayComponent& lcd);
    /** The panel's pad menu and MIDI records, and the models a recalled mix's step reaches. */
    void installPanelServices (MasterControlComponent& panel);

    int sp1200ModeProvider() const;
    bool onHostedInstrumentDropped (int pad, const juce::String& pluginId);
    /** Puts the plug-in into the pad's effect chain; true when it went in. */
    bool onHostedEffectDropped (int pad, const juce::String& pluginId);
    void showBluetoothMidiNotice();
    /** "lcdTextColor" as a colour, 0xFF020202 while it is empty. */
    juce::Colour lcdTextColour() const;
    void clearPadInstrument (int pad);
    bool isPadInstrumentReady (int pad) const;
    /** The status word of the pad's hosted instrument ("loading", "plugin not found", ...);
        empty when it is ready or the pad hosts none. */
    juce::String padInstrumentStatus (int pad) const;
    /** Starts MIDI learn on the pad: a pending learn is cancelled and assign mode turned on. */
    void assignPadMidi (int pad);
    void toggleMidiAssign();
    juce::String clockSyncSource() const;
    void setClockSyncSource (const juce::String& source);
    bool clockSendEnabled() const;
    void setClockSendEnabled (bool enabled);
    /** The engine follows the host's or an external MIDI clock's tempo, not its own. */
    bool isTempoExternal() const;
    /** The tempo the engine plays at now, in BPM. */
    double currentEngineTempo() const;

private:
    void exportMidiMapping (const juce::String& device, std::function<void (const juce::String&)> lcdNotice);

    PluginProcessor& processor;
    ToastComponent& toast;
    Host& host;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MachineFaceServices)
    JUCE_DECLARE_NON_COPYABLE (MachineFaceServices)
};
} // namespace tulo
