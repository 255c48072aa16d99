#pragma once

namespace tulo::project
{
/** What a project read asks of its caller around the stretch that replaces the live project:
    the caller quiets the audio and holds the render back before it, and lets both go after
    it. Decoding, migration, checks and the storing of the bundle's audio happen before, while
    the old project still plays. Message thread. */
struct ReadSwapGate
{
    virtual ~ReadSwapGate() = default;
    virtual void beginSwap() = 0;
    virtual void endSwap() = 0;
};
} // namespace tulo::project
