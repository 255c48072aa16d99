/*
 * Turns drags on a narrow strip into x positions for its callback and draws the strip; it holds no
 * width itself.
 */
#include "ui/library/LibraryResizeHandle.h"

#include "ui/library/LibraryPalette.h"

namespace tulo
{
LibraryResizeHandle::LibraryResizeHandle (std::function<void (int)> reportX) : onDraggedTo (std::move (reportX))
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

void LibraryResizeHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (! onDraggedTo)
        return;
    auto* panel = getParentComponent();
    // The strip moves with the edge it drags, so its own coordinates would shift under the
    // pointer; the parent's do not. With no parent, its own x is reported.
    onDraggedTo ((panel != nullptr ? e.getEventRelativeTo (panel) : e).getPosition().x);
}

void LibraryResizeHandle::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    // A 2 px edge line and a 1 px grip at the middle.
    const auto e = std::min (w, 2);
    g.setColour (juce::Colour (libraryPalette::fieldFill));
    g.fillRect (w - e, 0, e, h);
    const auto grip = std::min (h / 3, 24);
    g.setColour (libraryPalette::withAlphaByte (libraryPalette::secondary, 0x99));
    g.fillRect ((w - e) / 2, h / 2 - grip / 2, 1, grip);
}
} // namespace tulo
