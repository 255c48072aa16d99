#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tulo
{
/** Raised by any change of a tree or of anything below it, so that work derived from the whole
    tree runs again only once something changed. Message thread only. */
class TreeChangeFlag final : private juce::ValueTree::Listener
{
public:
    TreeChangeFlag() = default;
    ~TreeChangeFlag() override;

    /** Follows this tree; another tree than the one followed raises the flag. */
    void watch (const juce::ValueTree& tree);
    /** Whether anything changed since the last call (or since another tree was followed);
        lowers the flag. */
    bool takeChange() noexcept;
    /** Raises the flag, for changes the tree does not show. */
    void raise() noexcept { changed = true; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { changed = true; }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { changed = true; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { changed = true; }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { changed = true; }
    void valueTreeRedirected (juce::ValueTree&) override { changed = true; }

    juce::ValueTree watched;
    bool changed = true;

    JUCE_DECLARE_NON_COPYABLE (TreeChangeFlag)
};
} // namespace tulo
