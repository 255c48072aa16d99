#pragma once

#include "midi/ControlAddress.h"
#include "state/ChannelStripSettings.h"

namespace tulo
{
class MidiAssignController;

/** The addresses of the mixer's assignable controls: channel strips, channel buttons, pads,
    the transport, effect parameters and the desk's positional slots. Plain functions of their
    arguments; message thread only where a controller is read. */
namespace assignTargets
{
    /** The channel of a desk button or desk slot. */
    enum class DeskTier
    {
        pad = 0,
        group = 1
    };

    enum class DeskButton
    {
        mute = 0,
        solo = 1,
        groupDown = 2,
        groupUp = 3
    };

    inline constexpr int numDeskSlots = 32;
    inline constexpr int numDeskButtons = 4;

    /** "mute", "solo", "groupDown", "groupUp". */
    juce::String buttonKey (DeskButton button);
    /** "Mute", "Solo", "Group Down", "Group Up". */
    juce::String buttonLabel (DeskButton button);
    /** The field's state identifier; any number outside the fields gives `stripGain`. */
    juce::String fieldKey (StripField field);
    /** "Gain", "EQ Hi", "EQ Hi-Mid", "EQ Lo-Mid", "EQ Low", "Comp", "Fader". */
    juce::String fieldLabel (StripField field);

    /** "desk." and the slot. */
    juce::String deskInstanceId (int slot);
    /** Empty unless the slot is 0..31. */
    ControlAddress deskButtonTarget (int slot, DeskButton button);
    ControlAddress deskParamTarget (int slot, StripField field);

    /** The strip parameter of a pad, group or master (scope as `StripParamCommand`'s
        targets); an unknown scope gives an empty instance id. */
    ControlAddress stripParamTarget (int scope, int index, StripField field);
    /** As `stripParamTarget`, except that a pad's gain is its `volume`. */
    ControlAddress stripTarget (int scope, int index, StripField field);
    /** A pad's four buttons, a group's mute and solo; empty otherwise. */
    ControlAddress stripButtonTarget (DeskTier tier, int index, DeskButton button);

    ControlAddress padVolumeTarget (int pad);
    ControlAddress padTriggerTarget (int pad);
    ControlAddress runStopTarget();
    /** Empty when the key is empty. */
    ControlAddress effectParamTarget (juce::int64 effectInstanceId, const juce::String& paramKey);
    ControlAddress padSlotTarget (int slot);

    /** What an on-screen pad binds to: the surface's pad slot while that slot drives this
        very pad (so the binding follows bank switches) or while nothing is known of the
        slot, the pad's own identity otherwise. */
    ControlAddress padAssignTarget (const MidiAssignController* controller, int slot, int pad);
} // namespace assignTargets
} // namespace tulo
