/*
 * Turns a press on a strip laid over the list into a favourite toggle. hitTest claims a point only
 * on the star of a sample row, so other presses reach the list beneath, and mouseDown looks the
 * row up again from its own position.
 */
#include "ui/library/LibraryStarOverlay.h"

#include "ui/library/LibraryBrowserViewModel.h"
#include "ui/library/LibraryListPointer.h"
#include "ui/library/LibraryPrompts.h"
#include "ui/library/LibrarySampleList.h"

namespace tulo
{
LibraryStarOverlay::LibraryStarOverlay (juce::ListBox& rows, library::LibraryBrowserViewModel& model, const LibraryListPointer& listPointer,
                                        LibrarySampleList& samples, LibraryPrompts& questions)
    : list (rows), viewModel (model), pointer (listPointer), sampleList (samples), prompts (questions)
{
    setInterceptsMouseClicks (true, false);
}

int LibraryStarOverlay::sampleRowAt (juce::Point<int> position) const
{
    // Holds while overlay and list share a parent: y 10 in an overlay at y 50, over a list at y
    // 40, is y 20 in the list.
    const auto row = pointer.rowAtListPoint (position + getPosition() - list.getPosition());
    if (row < 0)
        return -1;
    const auto& r = viewModel.rowAt (row);
    return r.kind == library::LibraryBrowserViewModel::sample && ! r.isMessage ? row : -1;
}

bool LibraryStarOverlay::hitTest (int x, int y)
{
    return x < starWidth && sampleRowAt ({ x, y }) >= 0;
}

void LibraryStarOverlay::mouseDown (const juce::MouseEvent& e)
{
    const auto row = sampleRowAt (e.getPosition());
    if (row < 0)
        return;
    const auto& r = viewModel.rowAt (row);
    // Selection changes set off by the toggle neither start nor stop a preview.
    sampleList.runWithoutSelectionSync ([this, &r]
                                        { viewModel.toggleFavorite (r.record.id, r.record.favorite != 0, prompts.makeOrgWriteCompletion()); });
    list.repaint();
}

void LibraryStarOverlay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (auto* viewport = list.getViewport())
        viewport->mouseWheelMove (e.getEventRelativeTo (viewport), wheel);
}
} // namespace tulo
