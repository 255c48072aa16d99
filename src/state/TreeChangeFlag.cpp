#include "state/TreeChangeFlag.h"

#include <utility>

namespace tulo
{
TreeChangeFlag::~TreeChangeFlag()
{
    watched.removeListener (this);
}

void TreeChangeFlag::watch (const juce::ValueTree& tree)
{
    if (tree == watched)
        return;
    watched.removeListener (this);
    watched = tree;
    watched.addListener (this);
    changed = true;
}

bool TreeChangeFlag::takeChange() noexcept
{
    return std::exchange (changed, false);
}
} // namespace tulo
