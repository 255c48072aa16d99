#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** Which chain an operation names: a pad's (0..31), a group's (1..32) or the master's (the
    index is ignored). The numbers are stored in trees and overlay records. */
enum class EffectChainTarget : int
{
    pad = 0,
    group = 1,
    master = 2
};

namespace effectChainTarget
{
    inline constexpr int numPads = 32;
    inline constexpr int numGroups = 32;

    /** The index every operation resolves a target to: pads 0..31, groups 1..32, master 0. */
    inline int clampIndex (EffectChainTarget target, int index) noexcept
    {
        switch (target)
        {
            case EffectChainTarget::pad:
                return juce::jlimit (0, numPads - 1, index);
            case EffectChainTarget::group:
                return juce::jlimit (1, numGroups, index);
            case EffectChainTarget::master:
                break;
        }
        return 0;
    }

    /** A stored kind number as a target; anything but 0 and 1 is the master. */
    inline EffectChainTarget fromKind (int kind) noexcept
    {
        return kind == 0 ? EffectChainTarget::pad : kind == 1 ? EffectChainTarget::group
                                                              : EffectChainTarget::master;
    }
} // namespace effectChainTarget
} // namespace tulo
