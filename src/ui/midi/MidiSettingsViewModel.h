#pragma once

#include "midi/ControlRegistry.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class PluginProcessor;

namespace tulo
{
struct RoutingSnapshot;

/** The answer of an editing operation of the MIDI settings: the message is shown to the user
    as it is, and may be empty. */
struct ActionResult
{
    bool ok = false;
    juce::String message;
};

/** "Off", "Pads", "Instrument", "Controls", "Pads + Controls"; any other kind reads "Off". */
juce::String routeKindLabel (int kind);
/** "Note", "CC", "Program", "Pressure", "Pitch Bend"; any other class reads "Unknown". */
juce::String messageClassLabel (int messageClass);
/** "Ch 10 Note 36", "Ch 1 CC 7"; the classes without a number end at the class: "Ch 5 Program". */
juce::String bindingSourceLabel (int messageClass, int channel, int number);

/** The MIDI services of the processor as plain rows and the user's messages, for the MIDI page
    of Settings and the machine view's MIDI prompts. It caches the device rows, the binding rows
    of each input slot and the route table it last saw; routes are read live. Every edit answers
    with an `ActionResult`. The mapping-file operations of a device are in
    MidiSettingsMappingFiles.cpp. Message thread only. */
class MidiSettingsViewModel final : private ControlRegistry::Listener
{
public:
    static constexpr int numSlots = 8;
    static constexpr int numChannels = 16;

    struct DeviceRow
    {
        juce::String identifier;
        juce::String name;
        std::int32_t slot = 0; ///< 0 the host input, 1..7 hardware
        bool connected = false;
        bool isHost = false;
    };

    struct RouteRow
    {
        std::int32_t channel = 1;
        std::uint8_t kind = 0; ///< a `RouteKind`
        std::uint8_t thru = 0; ///< a `ThruMask` set
        std::int32_t targetPad = -1; ///< 0..31, or −1 for none (stored as 255)
    };

    struct BindingRow
    {
        std::uint32_t slot = 0;
        std::uint8_t messageClass = 0;
        std::int32_t channel = 1;
        std::int32_t number = 0; ///< 0 for the classes without a number
        juce::String classLabel;
        juce::String sourceLabel;
        juce::String targetLabel;
        bool targetFound = false;
        std::uint8_t mode = 0; ///< a `BindingMode`
        std::uint8_t relativeEncoding = 0; ///< 0 two's complement, 1 sign magnitude, 2 binary offset
        bool invert = false;
        bool softTakeover = false;
        bool isLsbHalf = false;
        bool singleValueClass = false;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void midiSettingsChanged() = 0;
    };

    enum class MappingSource
    {
        none = 0,
        builtIn = 1,
        saved = 2
    };

    explicit MidiSettingsViewModel (PluginProcessor& processor);
    ~MidiSettingsViewModel() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    const std::vector<DeviceRow>& getDevices() const noexcept { return devices; }
    /** 16 rows, channels 1..16, read from the live table; none for a slot outside 0..7. */
    std::vector<RouteRow> routeRows (int slot) const;
    std::vector<BindingRow> bindingRows (int slot) const;
    /** Slot 7 also takes the messages of devices it does not know, so it never echoes. */
    static bool isThruAvailable (int slot) noexcept;
    static juce::String thruUnavailableReason (int slot);

    //==============================================================================
    /** The plug-in has no device output port: its host carries MIDI in and out. */
    bool hasOutputPort() const noexcept;
    bool isPluginBuild() const noexcept { return ! hasOutputPort(); }
    juce::String outputHostNote() const;
    juce::String hostInputNote() const;
    int unusableDeviceCount() const;
    juce::String unusableDevicesWarning() const;
    juce::String duplicateDeviceWarning() const;

    //==============================================================================
    /** (identifier, name) of the system's MIDI outputs; none in the plug-in. */
    std::vector<std::pair<juce::String, juce::String>> availableOutputs() const;
    juce::String outputNameForId (const juce::String& identifier) const;
    juce::String currentOutputId() const;
    juce::String currentOutputName() const;
    bool isOutputOpen() const;
    ActionResult closeOutput();
    ActionResult setOutputDevice (const juce::String& identifier);
    juce::String feedbackLoopWarning (const juce::String& identifier) const;
    static juce::String feedbackLoopWarningFor (const juce::String& name, const juce::StringArray& inputNames);

    //==============================================================================
    ActionResult setRouteThru (int slot, int channel, int thruMask);
    ActionResult setRouteKind (int slot, int channel, int kind);
    ActionResult setRouteTargetPad (int slot, int channel, int pad);
    /** All edits as one undo step; the slot-7 thru bits stay as stored whatever the edits say. */
    ActionResult applyRouteEdit (int slot, const std::vector<RouteRow>& edits);

    ActionResult updateBinding (const BindingRow& row, std::uint8_t mode, std::uint8_t relativeEncoding, bool invert, bool softTakeover);
    ActionResult removeBinding (const BindingRow& row);

    //==============================================================================
    static juce::String mappingFileExtension() { return ".tulomap.json"; }
    juce::String mappingFilePath (const juce::String& name) const;
    bool hasSavedMappingFile (const juce::String& name) const;
    bool hasBuiltInMapping (const juce::String& name) const;
    MappingSource mappingSource (const juce::String& name) const;
    juce::String mappingSourceLabel (const juce::String& name) const;
    ActionResult loadMapping (const juce::String& name);
    /** A failed write leaves the older file as it was. */
    ActionResult saveMapping (const juce::String& name);
    ActionResult clearMapping (const juce::String& name);
    ActionResult resetToBuiltIn (const juce::String& name);
    /** Adopts a mapping file the user picked as the device's own; when it cannot be loaded
        the device's folder is left as it was before. */
    ActionResult loadMappingFromFile (const juce::String& fileText, const juce::String& name);
    juce::String resetConfirmText (const juce::String& name) const;
    ActionResult findConnectedDevice (const juce::String& name);

    //==============================================================================
    void refresh();
    /** The owners' timers poll this: nothing happens, and nothing is allocated, while the
        route table and the device list are as last seen. */
    void refreshIfRoutingChanged();

private:
    void notifyListeners();
    std::vector<BindingRow> buildBindingRows (int slot) const;
    ActionResult checkedRouteEdit (int slot, int channel, RouteRow& row) const;
    juce::File mappingFile (const juce::String& name) const;

    void controlRegistered (const ControlAddress&) override { refresh(); }
    void controlUnregistered (const ControlAddress&) override { refresh(); }
    void positionalTargetsChanged() override { refresh(); }

    PluginProcessor& processor;
    std::vector<DeviceRow> devices;
    std::array<std::vector<BindingRow>, numSlots> bindingRowsBySlot;
    std::vector<Listener*> listeners;
    bool refreshing = false;
    const RoutingSnapshot* lastRouteTable = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MidiSettingsViewModel)
};
} // namespace tulo
