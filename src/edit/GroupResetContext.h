#pragma once

#include <functional>

namespace tulo
{
class ChainTrees;
class ChannelParamCommand;
class PadGroupModel;

/** What a channel change needs to tidy the group a pad leaves: the group model, the chain
    trees and what to call once groups changed. Any member may be empty; then that part of
    the tidying is left out. A plain value, copied into every channel change. */
struct GroupResetContext
{
    PadGroupModel* groups = nullptr;
    ChainTrees* chains = nullptr;
    std::function<void()> onReset;

    void applyTo (ChannelParamCommand& command) const;
};
} // namespace tulo
