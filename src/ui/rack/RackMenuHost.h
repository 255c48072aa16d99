#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
struct FaceplateSpec;

/** What the rack's menus read of the rack and ask of it. */
class RackMenuHost
{
public:
    virtual ~RackMenuHost() = default;

    /** The bays the rack shows: the chain's first eight slots. */
    static constexpr int numBays = 8;

    /** The chain shown: kind 0 pad, 1 group, 2 master, and its index. */
    virtual int shownKind() const = 0;
    virtual int shownIndex() const = 0;
    virtual juce::ValueTree shownSlotTree (int slot) const = 0;
    /** Switches the rack to another chain, clearing the selection. */
    virtual void retarget (int kind, int index) = 0;
    /** The faceplate the bay shows, or null. */
    virtual const FaceplateSpec* faceplateSpecOf (int bay) const = 0;
    /** Shows a new choice on the bay's faceplate LCD. */
    virtual void showFaceplateChoice (int bay, const juce::String& text) = 0;
    virtual void repaintFaceplate (int bay) = 0;
    /** The control a bay's preset menu opens below. */
    virtual juce::Component& presetMenuAnchor (int bay) = 0;
};
} // namespace tulo
