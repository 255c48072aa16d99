#pragma once

#include "ui/machine/MachinePrompts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class PluginProcessor;

namespace tulo
{
class MidiConnectPromptComponent;
class MidiSettingsViewModel;
class ToastComponent;

/** The standalone program's controller watch: newly plugged controllers are offered a mapping
    one at a time on the connect prompt, remembered ones get their saved mapping, and
    disconnections are reported. The device lists live for the machine view only. Message
    thread. */
class ControllerWatch final
{
public:
    /** What the watch asks of the machine view around it. */
    class Host
    {
    public:
        virtual ~Host() = default;
        /** An editor view or a dialog other than the generic confirm box shows: the prompt waits. */
        virtual bool holdsConnectPrompts() const = 0;
        virtual void fitDialogToView (juce::Component& dialog) = 0;
        virtual MachinePrompts& getPrompts() = 0;
        /** Shows a mapping file's outcome on the LCD; nothing without the master control. */
        virtual void showLcdNotice (const juce::String& text) = 0;
        virtual void takeFocusIfShowing() = 0;
    };

    /** `view` is the component the prompt lies over and whose children may hold the keyboard. */
    ControllerWatch (PluginProcessor& processor, juce::Component& view, ToastComponent& toast, Host& host);
    ~ControllerWatch();

    /** About once a second in the standalone program: offers newly plugged controllers a
        mapping, loads the remembered ones' saved mappings and reports disconnections. */
    void pollMidiControllers();
    void showNextConnectPrompt();
    void showConnectPrompt (const juce::String& deviceId, const juce::String& deviceName);
    /** Asks for a mapping file and adopts it as the device's own. */
    void importMidiMappingFromFile (const juce::String& deviceName);
    /** A mapping file's chooser: it holds the connect prompts back while it is open, and gives
        the keyboard back to what had it inside the view (else to the view) once it closes. */
    void chooseMappingFile (const MachinePrompts::Chooser& request, std::function<void (const juce::File&)> onChosen);

    MidiConnectPromptComponent& getPrompt() noexcept { return *prompt; }
    bool isConnectPromptShowing() const noexcept { return promptShowing; }
    const std::vector<std::pair<juce::String, juce::String>>& getPromptQueue() const noexcept { return promptQueue; }

private:
    void ensureMidiSettingsModel();
    bool shouldWatchMidiControllers() const;
    bool isMidiDeviceConnected (const juce::String& deviceId) const;
    juce::String midiDeviceName (const juce::String& deviceId) const;
    void handleConnectOutcome (const juce::String& deviceId, const juce::String& deviceName, int outcome, bool dontAskAgain);

    PluginProcessor& processor;
    juce::Component& view;
    ToastComponent& toast;
    Host& host;
    std::unique_ptr<MidiSettingsViewModel> midiSettingsModel;
    std::unique_ptr<MidiConnectPromptComponent> prompt;
    std::vector<std::pair<juce::String, juce::String>> promptQueue;
    juce::StringArray seenDeviceIds, connectedDeviceIds;
    bool initialScanDone = false;
    bool promptShowing = false;
    juce::String promptDeviceId;
    bool mappingChooserOpen = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerWatch)
    JUCE_DECLARE_NON_COPYABLE (ControllerWatch)
};
} // namespace tulo
