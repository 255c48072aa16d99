#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo::library
{
class LibraryBrowserViewModel;
}

namespace tulo
{
class LibraryListPointer;
class LibraryPrompts;
class LibrarySampleList;

/** A transparent strip over the right of the library list whose left 30 px of each sample row
    toggle its favourite star; everywhere else the pointer passes through to the list, and the
    wheel scrolls it. Message thread. */
class LibraryStarOverlay : public juce::Component
{
public:
    static constexpr int starWidth = 30;

    LibraryStarOverlay (juce::ListBox& list, library::LibraryBrowserViewModel& viewModel, const LibraryListPointer& pointer, LibrarySampleList& sampleList,
                        LibraryPrompts& prompts);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;

private:
    /** The sample row under a point of this overlay; -1 for any other row or none. */
    int sampleRowAt (juce::Point<int> position) const;

    juce::ListBox& list;
    library::LibraryBrowserViewModel& viewModel;
    const LibraryListPointer& pointer;
    LibrarySampleList& sampleList;
    LibraryPrompts& prompts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryStarOverlay)
};
} // namespace tulo
