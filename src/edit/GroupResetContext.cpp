/*
 * Passes the context's members on to a channel command in one call.
 */
#include "edit/GroupResetContext.h"

#include "edit/ChannelParamCommand.h"

namespace tulo
{
void GroupResetContext::applyTo (ChannelParamCommand& command) const { command.setGroupServices (groups, chains, onReset); }
} // namespace tulo
