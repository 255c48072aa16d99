#pragma once

#include "midi/ControlRegistry.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tulo
{
/** What the face hands the registrar: one hook per key press and release, the song/segment
    state, the knobs, the faders and tap tempo. Any hook may be empty; the action is then not
    published. */
struct MachineActionHooks
{
    static constexpr int keyCount = 29;
    static constexpr int knobCount = 3;
    static constexpr int faderCount = 8;
    static constexpr int songSegmentKey = 20;

    std::array<std::function<void()>, keyCount> press;
    std::array<std::function<void()>, keyCount> release; // the song/segment entry is never read
    std::function<bool()> songSegmentState;
    std::array<std::function<void (float)>, knobCount> knobSet;
    std::array<std::function<float()>, knobCount> knobGet;
    std::array<std::function<void (float)>, faderCount> faderSet;
    std::array<std::function<float()>, faderCount> faderGet;
    std::function<void()> tapPress;
    std::function<void()> tapRelease;
};

/** Publishes the face's keys, knobs, faders and tap tempo as "app" controls of the registry,
    so MIDI reaches them like any other control. Detaching removes exactly what it published
    and puts back any descriptor the publication replaced. Message thread only. */
class MachineActionRegistrar final
{
public:
    MachineActionRegistrar() = default;
    ~MachineActionRegistrar();

    /** Detaches first; the callbacks keep their own copies of the hooks. */
    void attach (ControlRegistry& registry, MachineActionHooks hooks);
    void detach();

    bool isAttached() const noexcept { return registry != nullptr; }

private:
    void registerAction (ControlDescriptor descriptor);

    ControlRegistry* registry = nullptr;
    std::vector<ControlAddress> registered;
    std::vector<ControlDescriptor> replaced;

    JUCE_DECLARE_NON_COPYABLE (MachineActionRegistrar)
};
} // namespace tulo
