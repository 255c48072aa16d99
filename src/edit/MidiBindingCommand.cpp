/*
 * Writes one slot of the router's binding table and then reports its port; perform and undo share
 * the same write and differ only in the entry they pass.
 */
#include "edit/MidiBindingCommand.h"

#include "midi/MidiRouter.h"

namespace tulo
{
MidiBindingCommand::MidiBindingCommand (MidiRouter* routerToUse, int portToUse, std::uint8_t cls, int channelToUse, int numberToUse,
                                        BindingEntry before, BindingEntry after)
    : router (routerToUse), port (portToUse), messageClass (cls), channel (channelToUse), number (numberToUse), oldEntry (before), newEntry (after)
{
}

bool MidiBindingCommand::write (const BindingEntry& entry)
{
    if (router == nullptr || messageClass >= midiPorts::numMessageClasses)
        return false;
    // Any entry that is not present becomes a default one, so undoing a first assignment stores a
    // plain empty slot.
    const auto stored = entry.isPresent() ? entry : BindingEntry {};
    if (! router->setBinding (static_cast<MessageClass> (messageClass), channel, number, stored, port))
        return false;
    if (onPortChanged)
        onPortChanged (port);
    return true;
}
} // namespace tulo
