/*
 * Keeps one fixed table of entries and ties the click areas, proxies, labels, help ids and
 * assignable controls to it by entry index. A change of enabled state, label mode or layout mode
 * goes through resized(), which fills buttonRect and bandRect and then places the proxies; hit
 * testing, painting and the hotspots read those rectangles afterwards. Mouse moves only set the
 * hovered index and start a timer, whose ticks move hoverGlow towards it and repaint. The sidebar
 * is painted from shared art scaled to the drawn size, with a small darkened patch laid in while
 * the Library is disabled.
 */
#include "ui/face/EditorLauncherComponent.h"

#include "EmbeddedResources.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/face/assets/PngTopRows.h"

#include <cmath>

namespace tulo
{
namespace
{
    // The entry positions below are pixels of a picture of this size. Sizes and positions are
    // turned into fractions of it, so one set of numbers serves both the decoded art and the
    // component at whatever size it has.
    constexpr float pictureWidth = 770.0f;
    constexpr float pictureHeight = 3436.0f;
    constexpr float buttonWidth = 331.0f / pictureWidth;
    constexpr float buttonHeight = 138.0f / pictureHeight;
    // The label band reaches this far above a button's top and below its bottom.
    constexpr float bandAbove = 0.027648428f;
    // As fractions of the picture's height the two reaches come to 95 pixels above and 50 below,
    // which makes a band 95 + 138 + 50 = 283 pixels tall. The closest buttons, at y 2753 and 3042,
    // are 289 apart, so no two bands overlap in the picture.
    constexpr float bandBelow = 0.014551804f;
    constexpr float glowStep = 0.14f;
    // The name above a button, in the picture's pixels: its box ends this far above the
    // button, and its letters are this high (Bebas, capitals at 0.7 of that).
    constexpr float labelLeft = 80.0f;
    constexpr float labelWidth = 625.0f;
    constexpr float labelAbove = 150.0f;
    constexpr float labelGap = 14.0f;
    // With the gap of 14, a line of this height spans about 88 to 14 pixels above the button,
    // which keeps the written name inside the clickable band of 95.
    constexpr float labelHeight = 74.0f;
    constexpr float plainDimFactor = 0.447f;

    struct Entry
    {
        const char* label;
        const char* helpId;
        const char* assignKey;
        int viewIndex;
        const char* icon;
        float x, y; // the button's top left in the sidebar picture
    };

    // The row order must match the Editor enum, because the enum value is used as the index here
    // and in every per-entry array. The view index is a separate numbering: the Waveform Editor is
    // entry 2 but view 9, and the Turntable is entry 5 but view 7.
    constexpr std::array<Entry, EditorLauncherComponent::numEntries> entries { {
        { "Sequencer", "launcher.sequencer", "sideSequencer", 0, "gridseq_png", 219, 888 },
        { "Piano Roll", "launcher.piano-roll", "sidePianoRoll", 1, "pianoroll_png", 219, 1210 },
        { "Waveform Editor", "launcher.waveform", "sideWaveform", 9, "waveformeditor_png", 219, 572 },
        { "Song Timeline", "launcher.song-timeline", "sideTimeline", 2, "timeline_png", 219, 1520 },
        { "Song Tracker", "launcher.song-tracker", "sideTracker", 3, "songtracker_png", 220, 1828 },
        { "Turntable", "launcher.turntable", "sideTurntable", 7, "turntableicon_png", 222, 3042 },
        { "Effects", "launcher.effects", "sideEffects", 4, "effectsrack_png", 220, 2138 },
        { "Plugins", "launcher.plugins", "sidePlugins", 5, "plugins_png", 220, 2444 },
        { "Library", "launcher.library", "sideLibrary", 8, "library_png", 219, 265 },
        { "Mixer", "launcher.mixer", "sideMixer", 6, "mixericon_png", 222, 2753 },
    } };

    constexpr int libraryEntry = static_cast<int> (EditorLauncherComponent::Editor::library);
    constexpr int sequencerEntry = static_cast<int> (EditorLauncherComponent::Editor::sequencer);
    constexpr int turntableEntry = static_cast<int> (EditorLauncherComponent::Editor::turntable);

    // Guards the public per-entry calls, and also filters out the -1 that entryAt returns for "no
    // entry".
    bool isEntry (int entry) noexcept { return entry >= 0 && entry < EditorLauncherComponent::numEntries; }

    float normalisedX (int entry) { return entries[static_cast<size_t> (entry)].x / pictureWidth; }
    float normalisedY (int entry) { return entries[static_cast<size_t> (entry)].y / pictureHeight; }

    // Position and size are rounded separately, so the right edge can land a pixel away from the
    // rounded true edge: x 10.4 with width 20.4 gives 10 and 20, ending at 30 rather than 31.
    juce::Rectangle<int> roundedRect (float x, float y, float w, float h)
    {
        return { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h) };
    }

    // Used with the component's size for the click areas and with the art's size for the
    // darkening, so both stay on the same drawn button. At a height of 1718, half the picture's,
    // the Sequencer's button starts at y 444 and is 69 tall.
    juce::Rectangle<int> pictureButtonRect (int entry, int width, int height)
    {
        return roundedRect (normalisedX (entry) * (float) width, normalisedY (entry) * (float) height, buttonWidth * (float) width,
                            buttonHeight * (float) height);
    }
} // namespace

EditorLauncherComponent::AccessProxy::AccessProxy (EditorLauncherComponent& o, Editor e)
    : juce::Button (entryLabel (static_cast<int> (e))), owner (o), entry (e)
{
    setTitle (getButtonText());
    // Clicks fall through to the launcher, whose mouseDown has to see them first for MIDI
    // assignment. The proxy itself reacts to the keyboard and to accessibility presses only.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

void EditorLauncherComponent::AccessProxy::clicked()
{
    if (owner.onOpenEditor)
        owner.onOpenEditor (entry);
}

void EditorLauncherComponent::AccessProxy::paintButton (juce::Graphics& g, bool, bool)
{
    // The art underneath already shows the button, so the proxy draws nothing but a focus outline,
    // and that only while it holds the focus itself.
    if (! hasKeyboardFocus (false))
        return;
    g.setColour (juce::Colour (0xff2796dd));
    g.drawRect (getLocalBounds(), 2);
}

EditorLauncherComponent::EditorLauncherComponent()
{
    // The array starts out all false, so without this every entry would begin disabled and get no
    // click area.
    enabled.fill (true);
    decodedSidebar = MachineAssets::sharedImage ("sidebar_png");
    litButton = MachineAssets::sharedImage ("sidebarbuttonlit_png");
    for (int i = 0; i < numEntries; ++i)
    {
        // Proxies are pushed in entry order, so the vector index is the entry number. They are
        // added hidden, and placeProxies shows them once a layout has given them an area.
        proxies.push_back (std::make_unique<AccessProxy> (*this, static_cast<Editor> (i)));
        addChildComponent (*proxies.back());
    }
}

EditorLauncherComponent::~EditorLauncherComponent()
{
    // The timer base class is destroyed after this class's members, so the ticking ends here while
    // the arrays it works on still exist.
    stopTimer();
}

juce::String EditorLauncherComponent::entryLabel (int entry)
{
    return isEntry (entry) ? juce::String (entries[static_cast<size_t> (entry)].label) : juce::String();
}

// The 0 for an entry out of range is also the Sequencer's view index, so a caller that must tell
// the two apart has to check the entry first.
int EditorLauncherComponent::viewIndexForEntry (int entry)
{
    return isEntry (entry) ? entries[static_cast<size_t> (entry)].viewIndex : 0;
}

juce::String EditorLauncherComponent::helpIdForEntry (int entry)
{
    return isEntry (entry) ? juce::String (entries[static_cast<size_t> (entry)].helpId) : juce::String();
}

juce::String EditorLauncherComponent::assignKeyForEntry (int entry)
{
    return isEntry (entry) ? juce::String (entries[static_cast<size_t> (entry)].assignKey) : juce::String();
}

const std::array<int, EditorLauncherComponent::numEntries>& EditorLauncherComponent::stripOrder()
{
    // The values are entry indices: Library, Sequencer, Piano Roll and so on, ending with
    // Turntable and Mixer. Each index must appear exactly once, since layoutStrip only updates the
    // rectangles of the entries it meets here. The order differs from the sidebar's top to bottom
    // order.
    static constexpr std::array<int, numEntries> order { 8, 0, 1, 2, 3, 4, 6, 7, 5, 9 };
    return order;
}

juce::Image EditorLauncherComponent::dimLibraryArt (const juce::Image& full, const juce::Image& plain)
{
    if (! full.isValid())
        return {};

    auto result = full.createCopy();
    dimLibraryButtonInto (result, {}, full, plain);
    return result;
}

// The target may be the whole picture or a cut-out of it; origin is where the target's top left
// lies in the full picture. Coordinates stay in full-picture pixels throughout and origin is
// subtracted only when writing. Pixels are read from full, not from target, so the result does not
// depend on what target held inside the button.
void EditorLauncherComponent::dimLibraryButtonInto (juce::Image& target, juce::Point<int> origin, const juce::Image& full, const juce::Image& plain)
{
    const auto width = full.getWidth();
    const auto height = full.getHeight();
    const auto library = pictureButtonRect (libraryEntry, width, height);
    const auto sequencer = pictureButtonRect (sequencerEntry, width, height);
    // The plain picture is read at the Sequencer's button only: its top rows down to there do.
    const auto usePlain = plain.isValid() && plain.getWidth() == width && plain.getHeight() >= juce::jmin (height, sequencer.getBottom());
    const auto targetArea = target.getBounds() + origin;

    // Gives the factor that turns a full channel into the plain one, for instance 60 over 120
    // gives 0.5, so a Library channel of 200 becomes 100. A zero channel would divide by zero and
    // counts as unchanged, and the cap at 1 means that a pixel is never brightened.
    const auto ratio = [] (juce::uint8 plainChannel, juce::uint8 fullChannel)
    {
        return fullChannel == 0 ? 1.0f : juce::jlimit (0.0f, 1.0f, (float) plainChannel / (float) fullChannel);
    };
    const auto scaled = [] (juce::uint8 channel, float factor)
    { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) channel * factor)); };

    // The two buttons are paired pixel by pixel from their top left corners. Rounding can make
    // their sizes differ by a pixel, so only the common part is walked.
    const auto overlapWidth = juce::jmin (library.getWidth(), sequencer.getWidth());
    const auto overlapHeight = juce::jmin (library.getHeight(), sequencer.getHeight());
    for (int dy = 0; dy < overlapHeight; ++dy)
    {
        for (int dx = 0; dx < overlapWidth; ++dx)
        {
            const auto lx = library.getX() + dx, ly = library.getY() + dy;
            const auto sx = sequencer.getX() + dx, sy = sequencer.getY() + dy;
            if (! full.getBounds().contains (lx, ly) || ! full.getBounds().contains (sx, sy) || ! targetArea.contains (lx, ly))
                continue;

            auto red = plainDimFactor, green = plainDimFactor, blue = plainDimFactor;
            if (usePlain)
            {
                const auto p = plain.getPixelAt (sx, sy);
                const auto f = full.getPixelAt (sx, sy);
                red = ratio (p.getRed(), f.getRed());
                green = ratio (p.getGreen(), f.getGreen());
                blue = ratio (p.getBlue(), f.getBlue());
            }
            const auto pixel = full.getPixelAt (lx, ly);
            target.setPixelAt (lx - origin.x, ly - origin.y,
                               juce::Colour (scaled (pixel.getRed(), red), scaled (pixel.getGreen(), green),
                                             scaled (pixel.getBlue(), blue), pixel.getAlpha()));
        }
    }
}

void EditorLauncherComponent::renderSidebarPicture()
{
    // The plain picture is wanted for this one pass only, and of the darkened art only the
    // Library's button with a margin of the picture around it is kept: a whole copy would hold
    // a second sidebar's worth of memory.
    dimmedLibraryButton = {};
    dimmedLibraryArea = {};
    if (! enabled[libraryEntry] && decodedSidebar.isValid())
    {
        const auto area = pictureButtonRect (libraryEntry, decodedSidebar.getWidth(), decodedSidebar.getHeight())
                              .expanded (dimmedMargin)
                              .getIntersection (decodedSidebar.getBounds());
        if (! area.isEmpty())
        {
            // getClippedImage shares its pixels with the source. The copy is what keeps the
            // darkening from being written into the shared sidebar art.
            dimmedLibraryButton = decodedSidebar.getClippedImage (area).createCopy();
            dimLibraryButtonInto (dimmedLibraryButton, area.getPosition(), decodedSidebar, plainSidebarDownTo (sequencerBottom (decodedSidebar)));
            dimmedLibraryArea = area;
        }
    }
    // The scaled sidebar was made from the previous state, so it has to be dropped here for the
    // next paint to ask drawnSidebar for a new one.
    sidebarImage.forgetCopy();
}

// For a picture 3436 pixels high this is 888 + 138 = 1026, so less than a third of the plain
// picture's rows is needed.
int EditorLauncherComponent::sequencerBottom (const juce::Image& full)
{
    return pictureButtonRect (sequencerEntry, full.getWidth(), full.getHeight()).getBottom();
}

juce::Image EditorLauncherComponent::plainSidebarDownTo (int rows)
{
    // Only the rows above the Sequencer's button's bottom are read: the rest are never inflated.
    int size = 0;
    const auto* data = EmbeddedResources::lookupByName ("sidebarbase_png", size);
    if (data == nullptr || size <= 0)
        return {};
    if (auto top = ui::decodePngTopRows (data, static_cast<size_t> (size), rows); top.isValid())
        return top;
    // When the row decoder yields no valid image the whole picture is decoded instead. The
    // darkening can use either one, because it asks only for an equal width and enough rows.
    return MachineAssets::decodedPicture ("sidebarbase_png");
}

juce::Image EditorLauncherComponent::sidebarPicture() const
{
    if (dimmedLibraryButton.isNull())
        return decodedSidebar;
    auto picture = decodedSidebar.createCopy();
    // Drawing blends with what is already there. Clearing the area first makes the patch replace
    // the button, so the bright one cannot show through pixels that are not fully opaque.
    picture.clear (dimmedLibraryArea);
    juce::Graphics g (picture);
    g.drawImageAt (dimmedLibraryButton, dimmedLibraryArea.getX(), dimmedLibraryArea.getY());
    return picture;
}

juce::Image EditorLauncherComponent::drawnSidebar (int width, int height) const
{
    const auto fullWidth = decodedSidebar.getWidth(), fullHeight = decodedSidebar.getHeight();
    const auto sx = (float) width / (float) fullWidth, sy = (float) height / (float) fullHeight;
    // Each drawn pixel reads the two by two picture pixels around its point: the Library's
    // button, one drawn pixel around it, resamples from the darkened part alone while its margin
    // holds every pixel those points read (with a drawn pixel to spare).
    const auto reach = 2.0f * juce::jmax (1.0f / sx, 1.0f / sy) + 2.0f;
    if (dimmedLibraryButton.isNull() || (float) dimmedMargin < reach)
        return sidebarPicture().rescaled (width, height, juce::Graphics::highResamplingQuality);

    auto drawn = decodedSidebar.rescaled (width, height, juce::Graphics::highResamplingQuality);
    const auto button = pictureButtonRect (libraryEntry, fullWidth, fullHeight).toFloat();
    // The button's scaled bounds are rounded outwards and widened by one pixel, so that edge
    // pixels which mix button and surroundings are redrawn as well.
    const auto redrawn = juce::Rectangle<float> (button.getX() * sx, button.getY() * sy, button.getWidth() * sx, button.getHeight() * sy)
                             .getSmallestIntegerContainer()
                             .expanded (1)
                             .getIntersection (drawn.getBounds());
    drawn.clear (redrawn);
    juce::Graphics g (drawn);
    // The patch carries its margin with it. The clip stops that margin from being drawn a second
    // time over the already finished picture around the button.
    g.reduceClipRegion (redrawn);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The order matters: the patch is first moved to its place in picture pixels and then scaled
    // about the picture's origin. Scaling first would leave the offset unscaled and put the patch
    // in the wrong place.
    g.drawImageTransformed (dimmedLibraryButton, juce::AffineTransform::translation ((float) dimmedLibraryArea.getX(), (float) dimmedLibraryArea.getY()).scaled (sx, sy));
    return drawn;
}

void EditorLauncherComponent::setEntryEnabled (int entry, bool shouldBeEnabled)
{
    if (! isEntry (entry) || enabled[static_cast<size_t> (entry)] == shouldBeEnabled)
        return;
    // The flag must be stored before the calls below, since both the sidebar rendering and the
    // layout read it. The layout is run by hand because the component's own bounds have not
    // changed.
    enabled[static_cast<size_t> (entry)] = shouldBeEnabled;
    if (entry == libraryEntry)
        renderSidebarPicture();
    resized();
    repaint();
}

bool EditorLauncherComponent::isEntryEnabled (int entry) const
{
    return isEntry (entry) && enabled[static_cast<size_t> (entry)];
}

bool EditorLauncherComponent::isEntryLit (int entry) const
{
    return isEntry (entry) && lit[static_cast<size_t> (entry)];
}

int EditorLauncherComponent::enabledEntryCount() const
{
    return (int) std::count (enabled.begin(), enabled.end(), true);
}

void EditorLauncherComponent::setTurntableLit (bool shouldBeLit)
{
    if (lit[turntableEntry] == shouldBeLit)
        return;
    lit[turntableEntry] = shouldBeLit;
    // Only the button and 6 pixels around it are redrawn. While the Turntable has no rectangle,
    // before a layout or when disabled, the whole component is repainted.
    const auto area = buttonRect[turntableEntry];
    if (area.isEmpty())
        repaint();
    else
        repaint (area.expanded (6));
}

void EditorLauncherComponent::setLayoutMode (int mode)
{
    if (layoutMode == mode)
        return;
    layoutMode = mode;
    resized();
    repaint();
}

void EditorLauncherComponent::setShowLabels (bool shouldShowLabels)
{
    if (showLabels == shouldShowLabels)
        return;
    showLabels = shouldShowLabels;
    resized();
    repaint();
}

juce::Rectangle<int> EditorLauncherComponent::buttonRectFor (int entry) const
{
    return isEntry (entry) ? buttonRect[static_cast<size_t> (entry)] : juce::Rectangle<int>();
}

juce::Rectangle<int> EditorLauncherComponent::bandRectFor (int entry) const
{
    return isEntry (entry) ? bandRect[static_cast<size_t> (entry)] : juce::Rectangle<int>();
}

float EditorLauncherComponent::glowFor (int entry) const
{
    return isEntry (entry) ? hoverGlow[static_cast<size_t> (entry)] : 0.0f;
}

// An entry out of range asserts in debug builds and is otherwise clamped, so 12 gives the proxy of
// entry 9. The proxies exist from construction on, so the reference holds for the launcher's
// lifetime.
EditorLauncherComponent::AccessProxy& EditorLauncherComponent::proxyFor (int entry)
{
    jassert (isEntry (entry));
    return *proxies[static_cast<size_t> (juce::jlimit (0, numEntries - 1, entry))];
}

void EditorLauncherComponent::resized()
{
    if (layoutMode == stripLayout)
        layoutStrip();
    else
        layoutSidebar();
    placeProxies();
}

void EditorLauncherComponent::layoutSidebar()
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    for (int i = 0; i < numEntries; ++i)
    {
        const auto y = normalisedY (i);
        const auto top = y - bandAbove;
        // Bands are laid out for disabled entries too, which is why entryAt checks the enabled
        // flag before it accepts a band. A disabled entry's button rectangle is left empty, and
        // that alone takes it out of hit testing and glow painting.
        bandRect[static_cast<size_t> (i)] = roundedRect (0.0f, top * height, width, (y + buttonHeight + bandBelow - top) * height);
        buttonRect[static_cast<size_t> (i)] = enabled[static_cast<size_t> (i)] ? pictureButtonRect (i, getWidth(), getHeight())
                                                                               : juce::Rectangle<int>();
    }
}

void EditorLauncherComponent::layoutStrip()
{
    const auto width = getWidth();
    const auto count = juce::jmax (1, enabledEntryCount());
    // The width left after 4 pixel gaps between the cells is shared out evenly. For ten entries in
    // 436 pixels that is (436 - 40 + 4) / 10 = 40, and ten cells plus nine gaps fill the strip
    // exactly. A remainder of the division stays unused at the right end.
    const auto cell = juce::jmax (1, (width - 4 * count + 4) / count);
    auto x = 0;
    auto first = true;
    for (const auto entry : stripOrder())
    {
        const auto index = static_cast<size_t> (entry);
        bandRect[index] = {};
        if (! enabled[index])
        {
            buttonRect[index] = {};
            continue;
        }
        if (! first)
            x += juce::jmin (4, juce::jmax (0, width - x));
        // Keeps cells inside the component when the strip is too narrow. At width 20 with ten
        // entries the cell size is held at 1: four cells land at x 0, 5, 10 and 15, and the rest
        // get zero width, so they are neither painted nor given a visible proxy.
        const auto cellWidth = juce::jmin (cell, juce::jmax (0, width - x));
        buttonRect[index] = { x, 0, cellWidth, getHeight() };
        x += cellWidth;
        first = false;
    }
}

void EditorLauncherComponent::placeProxies()
{
    for (int i = 0; i < numEntries; ++i)
    {
        auto& proxy = *proxies[static_cast<size_t> (i)];
        const auto area = buttonRect[static_cast<size_t> (i)];
        proxy.setBounds (area);
        // Hiding the proxy takes a disabled or zero-sized entry out of the keyboard's and the
        // screen reader's reach.
        proxy.setVisible (enabled[static_cast<size_t> (i)] && area.getWidth() > 0 && area.getHeight() > 0);
        const auto label = entryLabel (i);
        if (proxy.getButtonText() != label)
        {
            proxy.setButtonText (label);
            proxy.repaint();
        }
        proxy.setTitle (label);
    }
}

int EditorLauncherComponent::entryAt (juce::Point<int> point) const
{
    // Bands count only in the sidebar with labels switched on; otherwise a click on a name does
    // nothing.
    const auto withBands = layoutMode == sidebarLayout && showLabels;
    for (int i = 0; i < numEntries; ++i)
    {
        const auto index = static_cast<size_t> (i);
        if (buttonRect[index].contains (point))
            return i;
        if (withBands && enabled[index] && bandRect[index].contains (point))
            return i;
    }
    return -1;
}

void EditorLauncherComponent::open (int entry)
{
    if (isEntry (entry) && onOpenEditor)
        onOpenEditor (static_cast<Editor> (entry));
}

void EditorLauncherComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto entry = entryAt (event.getPosition());
    // The timer is started only when the hovered entry changes. Restarting it on every mouse move
    // would keep putting off the next tick and stall the glow.
    if (entry == hovered)
        return;
    hovered = entry;
    startTimer (glowTickMs);
}

void EditorLauncherComponent::mouseExit (const juce::MouseEvent&)
{
    if (hovered == -1)
        return;
    hovered = -1;
    startTimer (glowTickMs);
}

void EditorLauncherComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    // The order decides who gets the click: learning an assignment comes first, then removing one,
    // and only a click that neither has taken opens an entry. A click beside all entries passes -1
    // to open, which ignores it.
    if (hotspots.isAssignModeOn() && event.mods.isRightButtonDown())
    {
        hotspots.learnAt (position);
        repaint();
        return;
    }
    if (hotspots.unbindAt (position))
    {
        repaint();
        return;
    }
    open (entryAt (position));
}

juce::MouseCursor EditorLauncherComponent::getMouseCursor()
{
    return entryAt (getMouseXYRelative()) >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
}

void EditorLauncherComponent::timerCallback()
{
    auto settled = true;
    for (int i = 0; i < numEntries; ++i)
    {
        auto& glow = hoverGlow[static_cast<size_t> (i)];
        const auto target = i == hovered ? 1.0f : 0.0f;
        // Snapping within one step ends the fade; without it the value would swing around the
        // target for good. From 0 to 1 the glow reaches 0.98 after seven ticks and 1 on the
        // eighth, about 128 ms at 16 ms a tick.
        if (std::abs (glow - target) <= glowStep)
            glow = target;
        else
        {
            glow += glow < target ? glowStep : -glowStep;
            settled = false;
        }
    }
    // The repaint comes before the timer is stopped, so the final glow values are drawn too.
    repaint();
    if (settled)
        stopTimer();
}

help::HelpTarget EditorLauncherComponent::helpTargetAt (juce::Point<int> position)
{
    const auto entry = entryAt (position);
    if (entry < 0)
        return {};
    const auto index = static_cast<size_t> (entry);
    // Reports the rectangle that was actually hit, so pointing at a name gives its band and
    // pointing at the button gives the button.
    return { helpIdForEntry (entry), buttonRect[index].contains (position) ? buttonRect[index] : bandRect[index] };
}

void EditorLauncherComponent::paint (juce::Graphics& g)
{
    if (layoutMode == stripLayout)
        paintStrip (g);
    else if (decodedSidebar.isValid())
    {
        // The lambda supplies the sidebar at the pixel size it is handed. The physical scale
        // factor goes along so that this size can follow the display's real pixels and not the
        // logical ones.
        sidebarImage.drawMade (
            g, decodedSidebar.getBounds(), [this] (int width, int height)
            { return drawnSidebar (width, height); },
            getLocalBounds().toFloat(), g.getInternalContext().getPhysicalPixelScaleFactor());
        paintSidebarLabels (g);
    }

    if (layoutMode != stripLayout && litButton.isValid())
    {
        for (int i = 0; i < numEntries; ++i)
        {
            const auto index = static_cast<size_t> (i);
            if (buttonRect[index].isEmpty())
                continue;
            // A lit entry stays at full strength whatever the hover fade is doing; the others show
            // their fade value, from 0 to 1.
            const auto glow = juce::jmin (1.0f, juce::jmax (lit[index] ? 1.0f : 0.0f, hoverGlow[index]));
            if (glow <= 0.0f)
                continue;
            g.setOpacity (glow);
            g.drawImage (litButton, buttonRect[index].toFloat());
            g.setOpacity (1.0f);
        }
    }

    // Drawn last in both layouts, so the assignment overlays lie on top of the buttons and labels.
    hotspots.paintOverlays (g);
}

juce::Rectangle<int> EditorLauncherComponent::labelRectFor (int entry) const
{
    if (! isEntry (entry) || layoutMode == stripLayout)
        return {};
    const auto sx = (float) getWidth() / pictureWidth;
    const auto sy = (float) getHeight() / pictureHeight;
    const auto top = normalisedY (entry) * pictureHeight;
    // In picture pixels the Sequencer's box runs from y 888 - 150 = 738 to 874 and from x 80 to
    // 705. The text sits at the bottom of this box, so the spare height is above it.
    return roundedRect (labelLeft * sx, (top - labelAbove) * sy, labelWidth * sx, (labelAbove - labelGap) * sy);
}

juce::Font EditorLauncherComponent::labelFont() const
{
    // The size follows the component's height alone, so a sidebar 1718 high gets letters of 37.
    // Width is dealt with while drawing, where the text may be squeezed to 0.7 of its normal
    // width.
    return MachineAssets::bebasFont (labelHeight * (float) getHeight() / pictureHeight);
}

void EditorLauncherComponent::paintSidebarLabels (juce::Graphics& g)
{
    // Live text over the picture: drawn at the size it is seen, never scaled down from art.
    g.setFont (labelFont());
    for (int i = 0; i < numEntries; ++i)
    {
        const auto index = static_cast<size_t> (i);
        // Names are drawn for all entries, whatever showLabels says, as that flag only affects
        // clicks. A disabled entry's name is darkened to 0.45 of its brightness.
        g.setColour (juce::Colour (0xffe8e6e0).withMultipliedBrightness (enabled[index] ? 1.0f : 0.45f));
        g.drawFittedText (entryLabel (i).toUpperCase(), labelRectFor (i), juce::Justification::centredBottom, 1, 0.7f);
    }
}

const juce::Image& EditorLauncherComponent::stripIcon (int entry)
{
    // Only the strip draws the icons: a sidebar never decodes them.
    auto& icon = stripIcons[static_cast<size_t> (entry)];
    // The entry is used as an index unchecked, so it must be in range. An icon that comes back
    // null is asked for again at the next paint.
    if (icon.isNull())
        icon = MachineAssets::sharedTintedIcon (entries[static_cast<size_t> (entry)].icon, juce::Colour (0xff333333));
    return icon;
}

void EditorLauncherComponent::paintStrip (juce::Graphics& g)
{
    g.setFont (MachineAssets::kirtBoldFont (14.72f));
    for (int i = 0; i < numEntries; ++i)
    {
        const auto index = static_cast<size_t> (i);
        if (buttonRect[index].isEmpty())
            continue;
        const auto cell = buttonRect[index].toFloat();
        // The outline sits 3 pixels inside the cell. A cell 6 pixels or less in width or height
        // has no inside left and is skipped.
        const juce::Rectangle<float> inner (cell.getX() + 3.0f, cell.getY() + 3.0f, juce::jmax (0.0f, cell.getWidth() - 6.0f),
                                            juce::jmax (0.0f, cell.getHeight() - 6.0f));
        if (inner.isEmpty())
            continue;

        const auto outline = lit[index] ? juce::Colour (0xff27ae60) : juce::Colour (0xff333333);
        if (lit[index])
        {
            g.setColour (juce::Colour (0x2927ae60));
            g.fillRoundedRectangle (inner, 4.0f);
        }
        g.setColour (outline);
        g.drawRoundedRectangle (inner, 4.0f, 1.2f);

        const auto contentHeight = juce::jmax (0.0f, inner.getHeight() - 6.0f);
        const auto contentWidth = juce::jmax (0.0f, inner.getWidth() - 10.0f);
        // The icon takes at most 0.42 of the content width and is never wider than the content is
        // high. A cell of 106 by 40 leaves 90 by 28 of content, so the icon gets min(37.8, 28) =
        // 28, the gap 4 and the name the remaining 58.
        const auto icon = juce::jmin (0.42f * contentWidth, contentHeight);
        const auto iconWidth = juce::jmin (contentWidth, icon);
        const auto gap = juce::jmin (4.0f, contentWidth - iconWidth);
        const auto& iconImage = stripIcon (i);
        if (iconImage.isValid() && icon > 0.0f)
            g.drawImageWithin (iconImage, juce::roundToInt (inner.getX() + 5.0f), juce::roundToInt (inner.getY() + 3.0f),
                               juce::roundToInt (iconWidth), juce::roundToInt (contentHeight),
                               juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);

        g.setColour (outline);
        g.drawFittedText (entryLabel (i).toUpperCase(),
                          roundedRect (inner.getX() + 5.0f + iconWidth + gap, inner.getY() + 3.0f, contentWidth - iconWidth - gap,
                                       contentHeight),
                          juce::Justification::centredLeft, 2, 0.6f);
    }
}

std::vector<ControlDescriptor> EditorLauncherComponent::buildAssignDescriptors()
{
    std::vector<ControlDescriptor> descriptors;
    for (int i = 0; i < numEntries; ++i)
    {
        ControlDescriptor descriptor;
        descriptor.address = ControlAddress::makeNamed ("app", assignKeyForEntry (i));
        descriptor.name = entryLabel (i);
        descriptor.kind = ControlKind::trigger;
        descriptor.setValue = [this, i] (float value)
        {
            // Only a value above zero opens the view, so the zero a control sends on release does
            // not open it again. The trigger holds no state, hence the constant 0 it reports as
            // its value.
            if (value > 0.0f)
                open (i);
        };
        descriptor.getValue = []
        { return 0.0f; };
        descriptors.push_back (std::move (descriptor));
    }
    return descriptors;
}

void EditorLauncherComponent::buildAssignHotspots()
{
    // The hotspots are added once, however often a controller is set; a second pass would register
    // each entry twice.
    if (std::exchange (hotspotsBuilt, true))
        return;
    for (int i = 0; i < numEntries; ++i)
    {
        const auto index = static_cast<size_t> (i);
        hotspots.addHotspot (
            ControlAddress::makeNamed ("app", assignKeyForEntry (i)), [this, index]
            { return buttonRect[index]; },
            [this, index]
            { return enabled[index]; });
    }
}

void EditorLauncherComponent::setControlRegistry (ControlRegistry* newRegistry)
{
    registry = newRegistry;
    if (registry != nullptr)
        registration.attach (registry, buildAssignDescriptors());
    else
        registration.detach();
}

void EditorLauncherComponent::setMidiAssignController (MidiAssignController* controller)
{
    // The hotspots are in place before the controller is handed over, and they do not depend on
    // the registry, so the two setters can be called in either order.
    buildAssignHotspots();
    hotspots.setController (controller, [this]
                            { repaint(); });
    if (registry != nullptr)
        registration.attach (registry, buildAssignDescriptors());
}
} // namespace tulo
