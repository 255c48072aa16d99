#pragma once

#include "processor/HostControlLookup.h"
#include "processor/HostParamState.h"
#include "processor/HostSlotParameter.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>

namespace tulo
{
/** Owns the 66 host parameters (master volume, swing, 64 macros) and keeps each in step with
    the control it drives: host automation moves the control, and moving the control moves the
    parameter inside a host gesture. Slot 0 drives ("master", "stripFader"), slot 1
    ("app", "swing"); each macro can be mapped to any assignable control. Macros are numbered
    1..64 (slot = macro + 1). Message thread, unless a method says otherwise. */
class HostParamBridge
{
public:
    static constexpr int numSlots = HostSlotParameter::numSlots;
    static constexpr int numMacros = HostSlotParameter::numMacros;
    static constexpr double gestureHoldSeconds = 0.15;

    /** Creates the parameters and adds them to the processor, which owns them. */
    HostParamBridge (juce::AudioProcessor& processor, HostControlLookup& controls);
    ~HostParamBridge();

    /** Macros 1..32: pad n − 1's pitch at 64/127; 33..64: pad n − 33's volume at 1. */
    static HostSlotMappings defaultSlotMappings();
    /** Both parts set, and "app" only with "swing". */
    static bool isAcceptableTarget (const juce::String& instanceId, const juce::String& paramKey);
    /** Acceptable and registered with a setter and a getter. */
    bool isValidTarget (const juce::String& instanceId, const juce::String& paramKey);

    HostSlotParameter& parameter (int slot) const { return *parameters[(size_t) juce::jlimit (0, numSlots - 1, slot)]; }

    /** After every control tick: host changes to the controls, control changes to the host. */
    void sync();

    /** Maps, remaps or (both parts empty) unmaps a macro; `value` is what it holds while no
        control qualifies (its stored value when absent). */
    bool mapSlot (int macro, const juce::String& instanceId, const juce::String& paramKey, std::optional<float> value = {});

    /** The first mapped macro holding exactly that target; 0 when none or a part is empty. */
    int slotHoldingTarget (const juce::String& instanceId, const juce::String& paramKey) const;
    /** 0 unmapped, 1 mapped to a qualifying control, 2 mapped to a missing one. */
    int slotState (int macro);
    juce::String controlNameForSlot (int macro);
    juce::String mappingTextForSlot (int macro) const;
    /** The qualifying control of slot 0..65, or null. */
    const HostControl* controlForSlot (int slot);
    bool isBound (int slot) const;

    HostSlotMappings snapshotSlots() const;
    std::array<float, numMacros> macroValues() const;

    /** Binds every macro to its entry (unbinds a half-empty one); values are not pushed. */
    void rebindAll (const HostSlotMappings& mappings);
    /** Every parameter takes its control's value (or its rest value); a change is announced
        at once or held for `flushDeferredNotifications`. */
    void refreshValues (bool notifyNow);
    /** Any thread (a host thread that waited for a restore): announces what was held back. */
    void flushDeferredNotifications();

    /** A bulk load (a project read) runs between these: the parameters stop taking host
        values as edits, and what the host set meanwhile is dropped at the end. Nested pairs
        act as the outermost one. */
    void beginRestore();
    void endRestore();
    /** Called when a bulk load begins; may be empty. */
    void setBulkLoadBeginCallback (std::function<void()> callback) { bulkLoadBegin = std::move (callback); }

    /** `beginRestore` for its lifetime. */
    class ScopedRestore
    {
    public:
        explicit ScopedRestore (HostParamBridge& b) : bridge (b) { bridge.beginRestore(); }
        ~ScopedRestore() { bridge.endRestore(); }

    private:
        HostParamBridge& bridge;
        JUCE_DECLARE_NON_COPYABLE (ScopedRestore)
    };

    void refreshNames();
    bool namesChanged() const noexcept { return namesDirty; }
    void clearNamesChanged() noexcept { namesDirty = false; }

    /** Raised for the whole of each host-state operation: no parameter-info update meanwhile. */
    std::atomic<int> stateOperationDepth { 0 };

    /** Seconds; the high-resolution counter unless a test injects its own. */
    void setClock (std::function<double()> secondsNow) { clock = std::move (secondsNow); }
    juce::uint32 getChangeCount() const noexcept { return changeCount.load(); }

private:
    struct Slot
    {
        bool bound = false;
        juce::String instanceId, paramKey;
        float lastSent = 0.0f;
        float lastHost = 0.0f;
        bool live = false;
        bool gestureActive = false;
        double gestureTime = 0.0;
        float restValue = 0.0f;
        float storedValue = 0.0f;
        std::atomic<bool> deferredNotify { false };
    };

    static bool isMacroSlot (int slot) noexcept { return slot >= 2; }
    void setFromMachine (int slot, float x, bool announce);
    void setStoredValue (int slot, float x);
    void endGesture (int slot);
    double now() const { return clock(); }

    juce::AudioProcessor& processor;
    HostControlLookup& controls;
    std::array<HostSlotParameter*, numSlots> parameters {};
    std::array<Slot, numSlots> slots;
    std::array<bool, numSlots> namesBuiltForLive {};
    bool suspended = false;
    int restoreDepth = 0;
    std::function<void()> bulkLoadBegin;
    bool namesDirty = false;
    std::atomic<juce::uint32> changeCount { 0 };
    std::function<double()> clock;

    JUCE_DECLARE_NON_COPYABLE (HostParamBridge)
};
} // namespace tulo
