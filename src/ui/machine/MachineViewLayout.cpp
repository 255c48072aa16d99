/*
 * Places and paints the machine view: a face in design units, an optional column at its left, and
 * the editors and dialogs that cover the view. resized() picks the narrow or full-size form,
 * measures the column, and gives contentContainer one scale and offset, so
 * layoutContentContainer() can place header, faceplate and footer without knowing the window's
 * size. It also stores the on-screen result in faceArea, which paint() reads. Background and
 * texture come from faceArt once it exists; until then paint() uses a plain fill.
 */
#include "ui/machine/ControllerWatch.h"
#include "ui/machine/MachineFaceArt.h"
#include "ui/machine/MachineLayout.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/machine/ProjectVerbs.h"

#include "processor/PluginProcessor.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/FooterComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/midi/MidiAssignToggle.h"
#include "ui/midi/MidiConnectPromptComponent.h"
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"
#include "ui/plugins/PluginBrowserComponent.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/turntable/TurntableComponent.h"
#include "ui/waveform/WaveformEditorComponent.h"

namespace
{
using Layout = tulo::MachineLayout;
// In face design units, not pixels; paint() multiplies it by the face's current scale.
constexpr float cornerDesignSize = 16.0f;
} // namespace

juce::Rectangle<float> MachineView::faceAreaWithMargins (juce::Rectangle<float> face) { return tulo::MachineLayout::faceAreaWithMargins (face); }

int MachineView::sidePanelWidth (int preferred, int viewWidth) { return tulo::MachineLayout::sidePanelWidth (preferred, viewWidth); }

// The steps run in order: layout modes, column, remaining room, face scale, then the children.
// Later steps read the switcher's panel state and the container size set by earlier ones.
void MachineView::resized()
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    // The face takes its narrow forms in a view narrower than it is tall; otherwise the
    // full-size forms. The narrow header's Views button then offers what the launcher would.
    const auto narrow = Layout::isNarrowView (getWidth(), getHeight());
    header->setViewsMode (false);
    header->setNarrowLayout (narrow);
    faceplate->setCompactLayout (false);
    faceplate->setNarrowLayout (narrow);
    updateSidePanels();
    // The mode is compared first, so an ordinary resize does not set it again or cause a needless
    // launcher repaint.
    if (editorLauncher != nullptr && editorLauncher->getLayoutMode() != tulo::EditorLauncherComponent::sidebarLayout)
    {
        editorLauncher->setLayoutMode (tulo::EditorLauncherComponent::sidebarLayout);
        editorLauncher->repaint();
    }

    // The left column: a side panel, else the launcher and its gap (none for the narrow face).
    float column = 0.0f, gap = 0.0f;
    // The library panel wins when both panels report open: its preferred width is used for the
    // column. The plug-in panel counts only while there is a launcher.
    const auto libraryOpen = libraryBrowser != nullptr && switcher->isLibraryPanelOpen();
    const auto panelOpen = libraryOpen || (editorLauncher != nullptr && switcher->isPluginPanelOpen());
    if (panelOpen)
        column = static_cast<float> (sidePanelWidth (libraryOpen ? libraryPanelWidth : pluginPanelWidth, getWidth()));
    else if (editorLauncher != nullptr && ! narrow)
    {
        // The launcher is drawn at its design size scaled by the view's height, so its width
        // follows the height too: a view twice faceHeight tall gives a column twice
        // launcherDesignWidth wide.
        column = Layout::launcherDesignWidth * height / static_cast<float> (Layout::faceHeight);
        gap = static_cast<float> (Layout::launcherGap);
    }
    // The face keeps a margin from the window's edges; beside a column the column's own gap
    // or edge takes the left one.
    const auto margin = static_cast<float> (Layout::faceMargin);
    const auto leftMargin = column > 0.0f ? 0.0f : margin;
    // With a width of 1000, a column of 200, a gap of 10 and a margin of 12, the left margin is 0
    // and the room is 1000 - 200 - 10 - 12 = 778. The clamp stops a column wider than the view
    // from giving a negative room.
    const auto room = std::max (width - column - gap - leftMargin - margin, 0.0f);
    const auto tall = std::max (height - 2.0f * margin, 0.0f);

    // The narrow face is at least its least design size and otherwise takes the room's shape.
    auto designWidth = Layout::faceDesignWidth;
    auto designHeight = static_cast<float> (Layout::faceHeight);
    if (narrow)
    {
        // fit is the scale at which the least narrow size just fits; dividing the room by it
        // stretches the looser axis. If the least size were 400 by 800 and the room 300 by 900,
        // fit would be 0.75 and the design size 400 by 1200, which fills the room exactly before
        // edge margins. A fit of 0 falls back to the least size and avoids a division by zero.
        const auto fit = std::min (room / Layout::narrowDesignWidth, tall / Layout::narrowDesignHeight);
        designWidth = fit > 0.0f ? std::max (room / fit, Layout::narrowDesignWidth) : Layout::narrowDesignWidth;
        designHeight = fit > 0.0f ? std::max (tall / fit, Layout::narrowDesignHeight) : Layout::narrowDesignHeight;
    }

    // The edge margins are in design units like the face, so they count towards the total that
    // must fit and are scaled along with it.
    const auto m = Layout::edgeMargins (designWidth, designHeight);
    const auto totalWidth = m.left + designWidth + m.right;
    const auto totalHeight = designHeight + m.top + m.bottom;
    // One scale for both axes keeps the face's proportions; the tighter axis decides. No room
    // gives 0, which the code below treats as no face.
    const auto scale = room > 0.0f ? std::min (tall / totalHeight, room / totalWidth) : 0.0f;
    // Beside a side panel the face keeps to the panel; beside the launcher it is centred.
    const auto x = (panelOpen ? 0.0f : (room - scale * totalWidth) / 2.0f) + column + gap + leftMargin + scale * m.left;
    // Half of the spare height goes above the face. With a margin of 12, 600 available and 500
    // used, the block starts at 12 + 50 = 62, and the face lies below that by the scaled top
    // margin.
    const auto y = margin + (tall - scale * totalHeight) / 2.0f + scale * m.top;
    // Component bounds are whole numbers, so the narrow size is rounded here. faceArea is built
    // from these rounded sizes, to match what the container covers.
    const auto containerWidth = narrow ? juce::roundToInt (designWidth) : Layout::faceWidth;
    const auto containerHeight = narrow ? juce::roundToInt (designHeight) : Layout::faceHeight;

    // A view without a size has no face: a zero scale would be a transform without inverse.
    contentContainer.setBounds (0, 0, containerWidth, containerHeight);
    contentContainer.setTransform (scale > 0.0f ? juce::AffineTransform::scale (scale).translated (x, y) : juce::AffineTransform());
    // The old area is kept because a moved or shrunken face leaves pixels behind that must be
    // painted over.
    const auto previous = faceArea;
    faceArea = scale > 0.0f ? juce::Rectangle<float> (x, y, static_cast<float> (containerWidth) * scale, static_cast<float> (containerHeight) * scale) : juce::Rectangle<float>();

    const auto before = faceAreaWithMargins (previous);
    const auto after = faceAreaWithMargins (faceArea);
    if (before != after)
    {
        // When one area is empty, as at the first layout, the other alone is repainted; when both
        // are empty there is nothing to repaint.
        const auto changed = before.isEmpty() ? after : after.isEmpty() ? before
                                                                        : before.getUnion (after);
        // The extra two pixels take in the one-pixel border that paint() fills around the face,
        // which can lie outside the margins.
        if (! changed.isEmpty())
            repaint (changed.getSmallestIntegerContainer().expanded (2));
    }

    // Side panel rows are skipped because they take the column's width rather than the whole view.
    for (const auto& row : switcher->getRows())
        if (row.place != tulo::ViewRow::Place::sidePanel)
            fitEditorToView (tulo::MachineViewSwitcher::componentOf (row));

    if (editorLauncher != nullptr)
    {
        // The scale is the one used for the column's width above, so the launcher fills its column
        // at full height. Change both together.
        editorLauncher->setBounds (0, 0, juce::roundToInt (Layout::launcherDesignWidth), Layout::faceHeight);
        editorLauncher->setTransform (height > 0.0f ? juce::AffineTransform::scale (height / static_cast<float> (Layout::faceHeight)) : juce::AffineTransform());
    }

    const auto columnPixels = juce::roundToInt (column);
    if (pluginBrowser != nullptr)
        pluginBrowser->setBounds (0, 0, columnPixels, getHeight());
    // While its panel is closed, the library browser's bounds are left as they were.
    if (libraryBrowser != nullptr && libraryOpen)
        libraryBrowser->setBounds (0, 0, columnPixels, getHeight());

    // The dialogs cover the whole view; the toast places itself as it shows.
    for (auto* dialog : dialogComponents())
        fitDialogToView (dialog);
    if (controllerWatch != nullptr)
        fitDialogToView (&controllerWatch->getPrompt());
    if (midiAssignToggle != nullptr)
        midiAssignToggle->setBounds (getLocalBounds());
    // Must follow the container's setBounds above, since it reads that size.
    layoutContentContainer();

    // Waits for a real size, so a notice is not shown in a view that has none. The flag is set
    // before the calls, so a resize they cause cannot run this twice.
    if (! firstLayoutDone && getWidth() >= 1 && getHeight() >= 1)
    {
        firstLayoutDone = true;
        showPendingProcessorNotice();
        if (projectVerbs != nullptr)
            projectVerbs->noteLayout();
    }
}

// Gives the editor the whole view, or, when the view is below the editor's minimum size, lays it
// out at that minimum and shrinks it to fit, centred.
void MachineView::fitEditorToView (juce::Component* editor)
{
    if (editor == nullptr)
        return;
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    // The tighter axis decides. A view of full minimum width but half the minimum height gives
    // 0.5: the editor is drawn at half width, with a quarter of the view's width free on either
    // side.
    const auto e = std::min (height / static_cast<float> (Layout::editorMinimumHeight), width / static_cast<float> (Layout::editorMinimumWidth));
    // A view without a size also lands here, so a zero scale never becomes a transform.
    if (e >= 1.0f || e <= 0.0f)
    {
        editor->setTransform ({});
        editor->setBounds (getLocalBounds());
        return;
    }
    editor->setBounds (0, 0, Layout::editorMinimumWidth, Layout::editorMinimumHeight);
    editor->setTransform (juce::AffineTransform::scale (e).translated ((width - static_cast<float> (Layout::editorMinimumWidth) * e) / 2.0f,
                                                                       (height - static_cast<float> (Layout::editorMinimumHeight) * e) / 2.0f));
}

void MachineView::fitDialogToView (juce::Component* dialog)
{
    if (dialog == nullptr)
        return;
    // Unlike editors, dialogs are not scaled; any earlier transform is cleared so the bounds are
    // in the view's own pixels.
    dialog->setTransform ({});
    dialog->setBounds (getLocalBounds());
}

void MachineView::layoutContentContainer()
{
    const auto w = contentContainer.getWidth();
    const auto h = contentContainer.getHeight();
    // The header takes its height first, the footer what is left, and the faceplate the rest. In a
    // container shorter than the header, the header gets all of it and the others get 0, never a
    // negative height.
    const auto headerPixels = std::min (Layout::headerHeight, h);
    const auto footerPixels = std::min (Layout::footerHeight, h - headerPixels);
    header->setBounds (0, 0, w, headerPixels);
    footer->setBounds (0, h - footerPixels, w, footerPixels);
    faceplate->setBounds (0, headerPixels, w, h - footerPixels - headerPixels);
    helpToggle->setVisible (false);
}

// Until the art is made the faceplate paints its own texture.
bool MachineView::drawTexture (juce::Graphics& g, juce::Rectangle<int> bounds) { return faceArt != nullptr && faceArt->drawTexture (g, bounds); }
// Null until the art is made, so callers must check. The library belongs to faceArt.
tulo::CustomImageLibrary* MachineView::getBackgroundLibrary() noexcept { return faceArt != nullptr ? &faceArt->getBackgroundLibrary() : nullptr; }
tulo::CustomImageLibrary* MachineView::getTextureLibrary() noexcept { return faceArt != nullptr ? &faceArt->getTextureLibrary() : nullptr; }

void MachineView::paint (juce::Graphics& g)
{
    if (faceArt == nullptr)
        g.fillAll (juce::Colour (Layout::backgroundFill));
    else
        faceArt->paintBackground (g, *this, juce::Colour (Layout::backgroundFill));
    if (faceArea.isEmpty())
        return;

    g.setColour (juce::Colour (Layout::faceFill));
    // Reaches one pixel past the face, whose edges can fall between whole pixels.
    g.fillRect (faceArea.expanded (1.0f));

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (faceAreaWithMargins (faceArea).getSmallestIntegerContainer());
    // Face height over container height gives back the scale from resized(). At 0.5, c is 8 and
    // side 10: each square covers 8 pixels of the face's corner and 2 beyond both edges. The max
    // avoids dividing by zero.
    const auto c = faceArea.getHeight() / static_cast<float> (std::max (contentContainer.getHeight(), 1)) * cornerDesignSize;
    const auto side = c + 2.0f;
    for (const auto corner : { juce::Point<float> (faceArea.getX() - 2.0f, faceArea.getY() - 2.0f),
                               juce::Point<float> (faceArea.getRight() - c, faceArea.getY() - 2.0f),
                               juce::Point<float> (faceArea.getX() - 2.0f, faceArea.getBottom() - c),
                               juce::Point<float> (faceArea.getRight() - c, faceArea.getBottom() - c) })
        g.fillRect (juce::Rectangle<float> (corner.x, corner.y, side, side));
}

void MachineView::paintOverChildren (juce::Graphics& g)
{
    // The shading strips are drawn only around a showing face; none are embedded yet, so
    // their margins are 0 and nothing is drawn.
    if (! contentContainer.isVisible() || isAnyEditorShowing() || isOverlayShowing() || faceArea.isEmpty())
        return;
    juce::ignoreUnused (g);
}
