/*
 * Helpers for finding, creating and defaulting nodes and properties in a ValueTree. The creating
 * ones return an existing match unchanged, so they can be called repeatedly, and changes bypass
 * undo.
 */
#include "state/StateTree.h"

namespace tulo::state
{
juce::ValueTree getOrCreateChild (juce::ValueTree& parent, const juce::Identifier& type)
{
    // An invalid parent gives an invalid child, so chained calls pass the failure on instead of
    // creating detached nodes.
    if (! parent.isValid())
        return {};

    auto child = parent.getChildWithName (type);
    if (! child.isValid())
    {
        child = juce::ValueTree (type);
        parent.appendChild (child, nullptr);
    }
    return child;
}

// Returns the first match in child order. A missing key counts as -1, so searching for -1 also
// finds children without the key.
juce::ValueTree findChildWithKey (const juce::ValueTree& parent,
                                  const juce::Identifier& type,
                                  const juce::Identifier& key,
                                  int value)
{
    for (const auto& child : parent)
        if (child.hasType (type) && static_cast<int> (child.getProperty (key, -1)) == value)
            return child;

    return {};
}

juce::ValueTree getOrCreateChildWithKey (juce::ValueTree& parent,
                                         const juce::Identifier& type,
                                         const juce::Identifier& key,
                                         int value)
{
    if (! parent.isValid())
        return {};

    auto child = findChildWithKey (parent, type, key, value);
    if (! child.isValid())
    {
        child = juce::ValueTree (type);
        // The key is set before appending, so listeners never see the child without it.
        child.setProperty (key, value, nullptr);
        parent.appendChild (child, nullptr);
    }
    return child;
}

void removeIfPresent (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node.hasProperty (property))
        node.removeProperty (property, nullptr);
}

void setIfAbsent (juce::ValueTree& node, const juce::Identifier& property, const juce::var& value)
{
    // Only presence matters: a stored 0 or false is kept.
    if (node.isValid() && ! node.hasProperty (property))
        node.setProperty (property, value, nullptr);
}
} // namespace tulo::state
