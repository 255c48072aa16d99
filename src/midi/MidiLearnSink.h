#pragma once

#include <cstdint>

namespace tulo
{
/** One controller message as MIDI learn sees it; its address is (port, class, channel,
    number). */
struct LearnMessage
{
    std::int32_t port = 0;
    std::uint8_t messageClass = 0; // a MessageClass value
    std::int32_t channel = 1;
    std::int32_t number = 0; // 0 for program change, channel pressure and pitch bend
    bool isNoteOn = false;
    std::int32_t value = -1; // the controller value for a control change, else −1
};
static_assert (sizeof (LearnMessage) == 24);

/** What the binding engine offers every message before it looks up a binding. */
class MidiLearnSink
{
public:
    virtual ~MidiLearnSink() = default;
    /** True when the message is consumed: no binding acts on it. */
    virtual bool handleLearnMessage (const LearnMessage& message) = 0;
};
} // namespace tulo
