#pragma once

#include "edit/MidiDeviceMappingCommand.h"
#include "midi/MappingChangeSet.h"
#include "midi/MidiLearnController.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
class ControlRegistry;
class EditHistory;
class MidiMappingStore;
class MidiRouter;

/** The live state of each listed port in 0..7, in list order; bindings in class, channel,
    number order. */
std::vector<MidiPortState> captureMidiPortStates (const MidiRouter& router, const std::vector<int>& ports);

/** Makes every user change of the live MIDI mapping one undo step (pad −1) and says which
    port changed after every route, binding and learn step, as it is done, undone or redone,
    so that the owner can save that device's file. Loading, clearing and resetting a whole
    device are undoable too but never save; a reset's step carries the file it deleted, so
    undoing it puts the file back. Message thread only. */
class MidiMappingEditor
{
public:
    using LearnResultCallback = std::function<void (const MidiLearnController::LearnCommit&, bool success)>;

    static constexpr const char* loadName = "Load MIDI Mapping";
    static constexpr const char* clearMappingName = "Clear MIDI Mapping";
    static constexpr const char* resetName = "Reset MIDI Mapping";
    static constexpr const char* routingName = "Edit MIDI Routing";
    static constexpr const char* editBindingName = "Edit MIDI Binding";
    static constexpr const char* clearBindingName = "Clear MIDI Binding";
    static constexpr const char* learnName = "Learn MIDI Mapping";

    /** Installs `commitLearn` as MIDI learn's commit callback. */
    MidiMappingEditor (EditHistory& history, MidiRouter& router, MidiMappingStore& store, ControlRegistry& registry,
                       MidiLearnController& learn);
    ~MidiMappingEditor();

    bool loadMapForDevice (const juce::String& name);
    bool clearMappingForDevice (const juce::String& name);
    bool resetToFactoryForDevice (const juce::String& name);

    bool setRoute (int port, const std::vector<MappingChangeSet::RouteEdit>& edits);
    /** Changes how an existing binding acts; its target stays. */
    bool setBinding (int port, std::uint8_t messageClass, int channel, int number, std::uint8_t mode, std::uint8_t relative,
                     std::uint8_t flags);
    bool clearBinding (int port, std::uint8_t messageClass, int channel, int number);
    /** Each removal is its own step; true when at least one was removed. */
    bool clearBindingsForTarget (const ControlAddress& target);

    void commitLearn (const MidiLearnController::LearnCommit& commit);

    int addAssignListener (LearnResultCallback callback);
    void removeAssignListener (int id);

    /** Calls `onMappingChanged` with the port when it is set at that moment, and nothing once
        the editor is gone. */
    std::function<void (int)> autoSaveHook() const;

    /** Called with the port that changed; set by the owner. */
    std::function<void (int)> onMappingChanged;

private:
    struct Listener
    {
        int id = 0;
        LearnResultCallback callback;
    };

    bool applyDeviceChange (const juce::String& name, const juce::String& undoName, const std::function<bool()>& action,
                            std::optional<MappingFileChange> fileChange = {});
    bool performBinding (int port, std::uint8_t messageClass, int channel, int number, BindingEntry before, BindingEntry after,
                         const juce::String& undoName);
    const BindingEntry* liveBinding (int port, std::uint8_t messageClass, int channel, int number) const;
    void notifyLearnResult (const MidiLearnController::LearnCommit& commit, bool success);

    EditHistory& history;
    MidiRouter& router;
    MidiMappingStore& store;
    ControlRegistry& registry;
    MidiLearnController& learn;
    std::vector<Listener> listeners;
    int nextListenerId = 1;
    // Commands outlive the editor on the history; their hook reaches it only through this.
    std::shared_ptr<MidiMappingEditor*> self;

    JUCE_DECLARE_NON_COPYABLE (MidiMappingEditor)
};
} // namespace tulo
