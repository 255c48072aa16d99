/*
 * Turns pointer movement in the editor window into a help bubble. A mouse event goes through
 * trackPointer, which filters it, to scheduleHover, which resolves the entry under the pointer and
 * starts a timer; when that fires, showBubble places and announces the entry and asks for a
 * repaint. An entry moves from pending to shown, and at most one of the two is set. cancelHover is
 * the common way out: it stops the timer and clears both. refresh resolves the last pointer
 * position again without a new event, and the intro shares the placement code but keeps its own
 * geometry.
 */
#include "ui/face/help/HelpBubbleOverlay.h"

#include "ui/face/HelpTextCatalogue.h"
#include "ui/face/ScreenReaderAnnouncements.h"
#include "ui/face/help/HelpBubblePainting.h"
#include "ui/face/help/HelpIntroBubble.h"

#include <array>

namespace tulo::help
{
namespace
{
    constexpr int hoverDelayMs = 300;
    // Must stay wider than targetGap: the arrow reaches 9 pixels beyond the bubble's rectangle and
    // has to be repainted with it.
    constexpr int repaintMargin = 12;
    constexpr int containerMargin = 6;
    constexpr int targetGap = 9;
    constexpr int arrowInset = 14;
    constexpr int maxBubbleWidth = 340;

    // The bounds of a left-justified label shrink to its words, so that the arrow points at
    // them and not at the empty end of a wide label.
    juce::Rectangle<int> targetBoundsOf (const juce::Component& component)
    {
        auto bounds = component.getLocalBounds();
        if (const auto* label = dynamic_cast<const juce::Label*> (&component))
        {
            // The flag test also accepts centredLeft, which contains the left flag.
            if (label->getJustificationType().testFlags (juce::Justification::left))
            {
                const auto border = label->getBorderSize();
                const auto textWidth = static_cast<int> (std::ceil (label->getFont().getStringWidthFloat (label->getText())));
                // A label 200 wide with 61.2 pixels of text and borders of 5 and 5 becomes 62 + 10
                // = 72 wide. Longer text is capped at the label's own width, and the result is at
                // least 1.
                bounds.setWidth (juce::jlimit (1, juce::jmax (1, bounds.getWidth()), textWidth + border.getLeft() + border.getRight()));
            }
        }
        return bounds;
    }
} // namespace

// Does not start global listening itself; helpModeChanged or parentHierarchyChanged does that.
HelpBubbleOverlay::HelpBubbleOverlay (HelpModeViewModel& modelToUse)
    : model (modelToUse)
{
    setComponentID ("helpBubbleOverlay");
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    model.addListener (this);
}

// Both registrations hold a raw pointer to this object, so they are undone before it goes.
// IntroBubble must be a complete type here for the unique_ptr to delete it.
HelpBubbleOverlay::~HelpBubbleOverlay()
{
    stopTimer();
    if (listeningGlobally)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
    model.removeListener (this);
    intro = nullptr;
}

bool HelpBubbleOverlay::isActive() const noexcept
{
    return model.isEnabled() && ! suspended;
}

void HelpBubbleOverlay::setSuspended (bool shouldBeSuspended)
{
    if (suspended == shouldBeSuspended)
        return;
    // Set before cancelHover, so isActive is already false while the bubble closes. Resuming shows
    // nothing by itself; the next pointer move does.
    suspended = shouldBeSuspended;
    if (suspended)
        cancelHover();
}

void HelpBubbleOverlay::cancelHover()
{
    stopTimer();
    pending.reset();
    hideBubble();
}

void HelpBubbleOverlay::updateGlobalMouseListening()
{
    // Depends on help mode alone: a suspended overlay stays registered, and trackPointer drops its
    // events.
    const auto want = model.isEnabled();
    // The flag pairs each add with one remove, however often this is called.
    if (want == listeningGlobally)
        return;
    listeningGlobally = want;
    if (want)
        juce::Desktop::getInstance().addGlobalMouseListener (this);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void HelpBubbleOverlay::helpModeChanged (bool enabled)
{
    if (! enabled)
        cancelHover();
    updateGlobalMouseListening();
}

// Picks up a help mode that was already on when the overlay was created, for which no change is
// reported.
void HelpBubbleOverlay::parentHierarchyChanged()
{
    updateGlobalMouseListening();
}

void HelpBubbleOverlay::trackPointer (const juce::MouseEvent& e, bool isClick)
{
    if (! isActive() || e.source.isTouch())
        return;

    const auto* top = getTopLevelComponent();
    const auto sameWindow = e.eventComponent != nullptr && e.eventComponent->getTopLevelComponent() == top;
    // Another window or a modal component owns the pointer now. Clearing hasPointer also keeps
    // refresh from resolving a position that no longer counts.
    if (! sameWindow || juce::Component::getCurrentlyModalComponent() != nullptr)
    {
        hasPointer = false;
        cancelHover();
        return;
    }

    if (isClick)
    {
        cancelHover();
        return;
    }
    if (e.mods.isAnyMouseButtonDown())
        return;

    // The event's position is relative to the component that received it, so it is converted to
    // overlay coordinates first.
    scheduleHover (e.getEventRelativeTo (this).getPosition());
}

void HelpBubbleOverlay::scheduleHover (juce::Point<int> point)
{
    lastPointer = point;
    hasPointer = true;

    const auto target = getLocalBounds().contains (point) ? resolveTargetAt (point) : std::nullopt;
    if (! target)
    {
        cancelHover();
        return;
    }
    // The timer is not restarted while the pointer moves within one target, so the delay counts
    // from entering it and a moving pointer still gets its bubble.
    if (target == shown || target == pending)
        return;

    hideBubble();
    pending = target;
    startTimer (hoverDelayMs);
}

// JUCE timers repeat, so the first tick stops this one and makes it a single delay.
void HelpBubbleOverlay::timerCallback()
{
    stopTimer();
    if (! pending)
        return;
    if (! isActive())
    {
        pending.reset();
        return;
    }
    // Copied out, because the reset destroys the entry that pending holds.
    const auto entry = *pending;
    pending.reset();
    showBubble (entry);
}

std::optional<HelpBubbleOverlay::HelpEntry> HelpBubbleOverlay::resolveTargetAt (juce::Point<int> point)
{
    auto* root = getParentComponent();
    if (! isActive() || root == nullptr)
        return std::nullopt;

    // Asked once, so that all lookups on the way up use the same machine state.
    const auto context = contextProvider ? contextProvider() : HelpContext {};

    // While this is set hitTest refuses every point, so the search passes through the overlay and
    // its intro to the controls below.
    probing = true;
    auto* found = root->getComponentAt (root->getLocalPoint (this, point));
    probing = false;

    for (auto* c = found; c != nullptr; c = c->getParentComponent())
    {
        // A provider can name a part of itself, so it is asked before the component's own id. When
        // its id is empty or has no text, the component id is tried, then the parent.
        if (auto* provider = dynamic_cast<HelpTargetProvider*> (c))
        {
            const auto target = provider->helpTargetAt (c->getLocalPoint (this, point));
            if (target.id.isNotEmpty())
                if (const auto text = lookupHelpText (target.id, context))
                    return HelpEntry { target.id, getLocalArea (c, target.bounds), text->first, text->second };
        }

        const auto id = c->getComponentID();
        if (id.isNotEmpty())
            if (const auto text = lookupHelpText (id, context))
                return HelpEntry { id, getLocalArea (c, targetBoundsOf (*c)), text->first, text->second };

        if (c == root)
            break;
    }
    return std::nullopt;
}

void HelpBubbleOverlay::hideBubble()
{
    if (! shown)
        return;
    shown.reset();
    model.setCurrentTarget ({}, {});
    // geometry is still that of the bubble just hidden, so this clears the right area.
    repaint (geometry.rect.expanded (repaintMargin));
}

void HelpBubbleOverlay::showBubble (const HelpEntry& entry)
{
    const auto hadBubble = shown.has_value();
    if (hadBubble)
        repaint (geometry.rect.expanded (repaintMargin));

    const auto width = juce::jmin (getWidth() - 2 * containerMargin, maxBubbleWidth);
    // Measures the body as paint will draw it, with the line break added; the raw text could come
    // out a line short.
    const auto height = bubble::bodyHeightAt (formatBubbleBody (entry.body), bubble::measureWidth)
                        + 27 + static_cast<int> (std::ceil (bubble::titleFont().getHeight()));

    const auto container = getLocalBounds();
    geometry = placeBubble (container, entry.bounds, width, height, 0);
    // Tries a 28 × 28 square centred on the pointer. If that fits on no side either, the first,
    // unplaced geometry stays.
    if (hasPointer && ! geometry.placed)
    {
        // A target too large for any side: point at the pointer instead.
        const auto nearPointer = placeBubble (container, { lastPointer.x - 14, lastPointer.y - 14, 28, 28 }, width, height, 0);
        if (nearPointer.placed)
            geometry = nearPointer;
    }

    model.setCurrentTarget (entry.id, entry.bounds);

    const auto announcement = entry.title + ". " + entry.body;
    // refresh also comes here when only the target's bounds moved; a visible bubble with unchanged
    // text is then not announced again.
    if (announcement != lastAnnouncement || ! hadBubble)
    {
        lastAnnouncement = announcement;
        ui::ScreenReaderAnnouncements::post (announcement);
    }

    shown = entry;
    repaint (geometry.rect.expanded (repaintMargin));
}

void HelpBubbleOverlay::refresh()
{
    // Without a shown or waiting entry there is nothing to update, so a bubble closed by a click
    // stays closed until the pointer moves.
    if (! hasPointer || ! (shown || pending))
        return;
    if (! isActive())
    {
        cancelHover();
        return;
    }

    const auto entry = getLocalBounds().contains (lastPointer) ? resolveTargetAt (lastPointer) : std::nullopt;
    if (! entry)
    {
        cancelHover();
        return;
    }

    if (shown)
    {
        // Entry equality covers only id and bounds, so title and body are compared too, to catch a
        // text variant that changed with the machine state.
        if (*shown != *entry || shown->title != entry->title || shown->body != entry->body)
            showBubble (*entry);
    }
    else
    {
        // Takes the newer bounds and text but leaves the timer running, so repeated refreshes
        // cannot put the bubble off.
        pending = entry;
    }
}

// Example: in an 800 × 600 container, a 340 × 100 bubble for a target at (10, 20) of 40 × 20, side
// 0 preferred. Above would need y = 20 - 100 - 9 = -89, so below is taken with y = 49. Centring
// gives x = 30 - 170 = -140, moved to the margin at 6; the tip stays on the target's centre, (30,
// 40).
HelpBubbleOverlay::BubbleGeometry HelpBubbleOverlay::placeBubble (juce::Rectangle<int> container, juce::Rectangle<int> target,
                                                                  int width, int height, int preferredSide)
{
    const auto left = container.getX() + containerMargin;
    const auto top = container.getY() + containerMargin;
    const auto usableWidth = juce::jmax (0, container.getWidth() - 2 * containerMargin);
    const auto usableHeight = juce::jmax (0, container.getHeight() - 2 * containerMargin);

    // A target partly outside the container is pointed at by its visible part; one wholly outside
    // keeps its own bounds.
    const auto clipped = target.getIntersection (container);
    const auto anchor = (clipped.getWidth() >= 1 && clipped.getHeight() >= 1) ? clipped : target;

    std::array<int, 4> order { 0, 1, 3, 2 };
    if (preferredSide == 2)
        order = { 2, 3, 0, 1 };
    else if (preferredSide == 3)
        order = { 3, 2, 0, 1 };
    else if (preferredSide == 1)
        order = { 1, 0, 3, 2 };

    const auto fits = [&] (int side)
    {
        switch (side)
        {
            case 0: return anchor.getY() - height - targetGap >= top;
            case 1: return anchor.getBottom() + targetGap + height <= top + usableHeight;
            case 2: return anchor.getX() - width - targetGap >= left;
            default: return anchor.getRight() + targetGap + width <= left + usableWidth;
        }
    };

    BubbleGeometry g;
    g.side = preferredSide;
    g.placed = false;
    if (width <= usableWidth && height <= usableHeight)
    {
        for (const auto side : order)
        {
            if (fits (side))
            {
                g.side = side;
                g.placed = true;
                break;
            }
        }
    }

    const auto vertical = g.side == 0 || g.side == 1;
    int x = 0, y = 0;
    switch (g.side)
    {
        case 0:
            x = anchor.getX() + anchor.getWidth() / 2 - width / 2;
            y = anchor.getY() - height - targetGap;
            break;
        case 1:
            x = anchor.getX() + anchor.getWidth() / 2 - width / 2;
            y = anchor.getBottom() + targetGap;
            break;
        case 2:
            x = anchor.getX() - width - targetGap;
            y = anchor.getY() + anchor.getHeight() / 2 - height / 2;
            break;
        default:
            x = anchor.getRight() + targetGap;
            y = anchor.getY() + anchor.getHeight() / 2 - height / 2;
            break;
    }

    // A placed bubble slides only along the target's edge, which keeps the gap for the arrow. An
    // unplaced one is clamped on both axes and may cover the target. The inner jmax keeps the
    // upper limit from falling below the lower one when the bubble is larger than the space.
    if (vertical || ! g.placed)
        x = juce::jlimit (left, juce::jmax (left, left + usableWidth - width), x);
    if (! vertical || ! g.placed)
        y = juce::jlimit (top, juce::jmax (top, top + usableHeight - height), y);
    g.rect = { x, y, width, height };

    if (vertical)
    {
        const auto lo = x + arrowInset, hi = x + width - arrowInset;
        // Stops the tip 14 pixels short of the bubble's ends; a bubble under 28 wide leaves no
        // such range and uses its middle.
        g.tip.x = hi < lo ? x + width / 2 : juce::jlimit (lo, hi, anchor.getX() + anchor.getWidth() / 2);
        g.tip.y = g.side == 0 ? anchor.getY() : anchor.getBottom();
    }
    else
    {
        const auto lo = y + arrowInset, hi = y + height - arrowInset;
        g.tip.y = hi < lo ? y + height / 2 : juce::jlimit (lo, hi, anchor.getY() + anchor.getHeight() / 2);
        g.tip.x = g.side == 2 ? anchor.getX() : anchor.getRight();
    }
    return g;
}

juce::String HelpBubbleOverlay::formatBubbleBody (const juce::String& body)
{
    const auto length = body.length();
    // Stopping two short requires a character after the space, so a body's final full stop never
    // adds an empty line.
    for (int i = 0; i < length - 2; ++i)
    {
        const auto c = body[i];
        if (body[i + 1] != ' ')
            continue;
        // A colon needs no word check: "Opens the Settings view: audio device" breaks after
        // "view:", and the space is dropped.
        if (c == ':')
            return body.substring (0, i + 1) + "\n" + body.substring (i + 2);
        if (c != '.')
            continue;

        // Walks back to the start of the word before the full stop. "(e.g. " gives "e.g", because
        // the bracket ends the walk, and is skipped as an abbreviation; "12. " is skipped as a
        // number.
        auto start = i;
        while (start > 0 && body[start - 1] != ' ' && body[start - 1] != '(')
            --start;
        const auto word = body.substring (start, i).toLowerCase();
        const auto hasNonDigit = ! word.containsOnly ("0123456789");
        const auto isAbbreviation = word == "e.g" || word == "i.e" || word == "vs" || word == "etc" || word == "approx";
        if (word.length() > 1 && hasNonDigit && ! isAbbreviation)
            return body.substring (0, i + 1) + "\n" + body.substring (i + 2);
    }
    return body;
}

void HelpBubbleOverlay::paint (juce::Graphics& g)
{
    // The overlay draws the intro's frame, since the arrow extends outside the intro component's
    // bounds, where its own painting would be clipped.
    if (intro != nullptr)
        bubble::drawBubbleFrame (g, introGeometry);

    if (shown)
    {
        bubble::drawBubbleFrame (g, geometry);
        const auto& r = geometry.rect;
        const juce::Rectangle<int> area (r.getX() + 14, r.getY() + 11, juce::jmax (0, r.getWidth() - 28), juce::jmax (0, r.getHeight() - 22));
        bubble::drawBubbleText (g, area, shown->title, formatBubbleBody (shown->body));
    }
}

void HelpBubbleOverlay::resized()
{
    // The bubble was placed for the old size, so it is dropped; the intro is placed again instead.
    cancelHover();
    positionIntro();
}

bool HelpBubbleOverlay::hitTest (int x, int y)
{
    if (probing)
        return false;
    // JUCE asks a parent's hitTest before it looks at the children, so the intro's buttons get
    // clicks only if this accepts their area.
    return intro != nullptr && intro->getBounds().contains (x, y);
}

void HelpBubbleOverlay::mouseMove (const juce::MouseEvent& e)
{
    trackPointer (e, false);
}

void HelpBubbleOverlay::mouseEnter (const juce::MouseEvent& e)
{
    trackPointer (e, false);
}

void HelpBubbleOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        trackPointer (e, true);
}

void HelpBubbleOverlay::mouseExit (const juce::MouseEvent& e)
{
    if (! model.isEnabled() || e.source.isTouch())
        return;
    // Leaving one component for another in the same window is left to the move or enter that
    // follows.
    if (! getTopLevelComponent()->getScreenBounds().contains (e.getScreenPosition()))
        cancelHover();
}

void HelpBubbleOverlay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent == this)
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
    // Scrolling can move the target away from under its bubble.
    cancelHover();
}

bool HelpBubbleOverlay::showIntro (juce::Component* anchor, bool showManualLink, IntroWording wording)
{
    if (anchor == nullptr || ! anchor->isVisible() || anchor->getWidth() <= 0 || anchor->getHeight() <= 0 || getWidth() <= 0)
        return false;

    introAnchor = anchor;
    intro = std::make_unique<IntroBubble> (wording, showManualLink);
    // The callback is read when the button is used, so it may be assigned after the intro is
    // shown.
    intro->onGotIt = [this]
    {
        if (onIntroDismissed)
            onIntroDismissed();
    };
    intro->onOpenManual = [this]
    {
        if (onOpenManual)
            onOpenManual();
    };
    addAndMakeVisible (*intro);
    positionIntro();
    return true;
}

void HelpBubbleOverlay::dismissIntro()
{
    if (intro == nullptr)
        return;
    intro = nullptr;
    introAnchor = nullptr;
    // Repaints the whole overlay, because the frame's arrow lies outside the area of the removed
    // child.
    repaint();
}

void HelpBubbleOverlay::positionIntro()
{
    // introAnchor is a SafePointer and turns null when the anchor is deleted; the intro then stays
    // where it was.
    if (intro == nullptr || introAnchor == nullptr)
        return;

    const auto anchorRect = getLocalArea (introAnchor.getComponent(), introAnchor->getLocalBounds());
    const auto height = bubble::bodyHeightAt (intro->getText(), bubble::measureWidth)
                        + static_cast<int> (std::ceil (bubble::titleFont().getHeight())) + 69;
    const auto placed = placeBubble (getLocalBounds(), anchorRect, juce::jmin (getWidth() - 2 * containerMargin, maxBubbleWidth), height, 2);
    // The bounds are compared as well, because a newly created intro has none yet even when the
    // geometry equals that of the previous one.
    if (placed.rect == introGeometry.rect && placed.tip == introGeometry.tip && intro->getBounds() == placed.rect)
        return;

    introGeometry = placed;
    intro->setBounds (placed.rect);
    repaint();
}
} // namespace tulo::help
