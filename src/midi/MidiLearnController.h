#pragma once

#include "midi/BindingEngine.h"
#include "midi/ControlRegistry.h"
#include "midi/MidiLearnSink.h"
#include "midi/RoutingSnapshot.h"

#include <functional>
#include <optional>
#include <vector>

namespace tulo
{
class MidiRouter;

/** Turns the next message the user sends into a binding for a chosen control: picks the
    mode from the control's kind, recognises endless encoders, binds a touch note to a
    control's companion and holds a commit back when the message already drives another
    control. It stores nothing: commits go to the commit callback. Message thread only. */
class MidiLearnController final : public MidiLearnSink
{
public:
    struct LearnCommit
    {
        LearnMessage message;
        ControlAddress target;
        BindingEntry newEntry;
        BindingEntry previousEntry;
        std::vector<LearnMessage> otherBindings;
        bool removeOthers = false;
    };

    struct LearnConflict
    {
        LearnMessage message;
        ControlAddress existingTarget;
        ControlAddress newTarget;
        LearnCommit commit;
    };

    enum class State : std::int32_t
    {
        idle = 0,
        learning = 1,
        conflictPending = 2
    };

    MidiLearnController (MidiRouter& router, ControlRegistry& registry);

    /** False, and no change, for an invalid target; while learning it switches targets. */
    bool beginLearn (const ControlAddress& target);
    void cancelLearn();
    /** Applies the pending conflict's commit; false when none is pending. */
    bool acceptConflict();

    bool handleLearnMessage (const LearnMessage& message) override;

    /** Every present binding whose handle names the target, in port, class, channel, number
        order. */
    std::vector<LearnMessage> bindingsForTarget (const ControlAddress& target) const;

    State getState() const noexcept { return state; }
    const ControlAddress& getTarget() const noexcept { return target; }
    const std::optional<LearnConflict>& getPendingConflict() const noexcept { return conflict; }

    std::function<void (const LearnCommit&)> onCommit;
    std::function<void (const LearnConflict&)> onConflict;

private:
    const ControlDescriptor* findTargetControl (const ControlAddress& address) const;
    std::optional<LearnCommit> buildCommit (const LearnMessage& message, const ControlAddress& forTarget);
    bool commitLearned (const LearnMessage& message, std::optional<RelativeEncoding> encoding);
    void clearDetection();
    void finishIdle();

    MidiRouter& router;
    ControlRegistry& registry;

    bool detectionPending = false;
    LearnMessage detectionMessage;
    std::int32_t lastValue = -1;
    std::int32_t distinctValues = 0;
    std::uint8_t encodingHint = 0;

    State state = State::idle;
    ControlAddress target;
    bool removeOthers = false;
    std::optional<LearnConflict> conflict;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnController)
};
} // namespace tulo
