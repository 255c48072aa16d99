/*
 * Lays out and paints the on-screen turntable and runs its opening and closing. Geometry is kept
 * in the units of the deck picture: resized picks one scale and offset, and toComponent and
 * designArea turn picture coordinates into component ones for hit areas, lamps and moving parts.
 * openDeck engages the model, shows the deck, starts the timer and attaches the MIDI descriptors;
 * closeDeck hides it, drops all held presses and then calls onClose. Scaled copies of the pictures
 * are kept between paints and remade when the layout or the display scale changes. The view-model
 * is borrowed, and its state changes come back as repaints.
 */
#include "TurntableComponent.h"

#include "EmbeddedResources.h"
#include "sampleproc/FileTypes.h"
#include "state/IPadManager.h"
#include "state/PadParameters.h"
#include "ui/face/PadMenuLookAndFeel.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/face/assets/ScaledImageCache.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr float aspect = TurntableComponent::designWidth / TurntableComponent::designHeight;
    // Widths of the cue strip and the mixer as shares of the deck's height: for a deck 1000 high
    // they are about 235 and 424.
    constexpr float cueShare = 0.23512946f;
    constexpr float mixerShare = 0.42370743f;
    // In design units, like all coordinates given to toComponent: the platter's left edge lies at
    // 871 - 730 = 141.
    constexpr float platterX = 871.0f, platterY = 1223.0f, platterRadius = 730.0f;
    constexpr juce::uint32 deckFill = 0xFF1E1E1E;

    juce::Image decodeOwn (const char* resource)
    {
        // An unknown name or an empty resource gives a null image, and paint then leaves the knob
        // out.
        int size = 0;
        const auto* data = EmbeddedResources::lookupByName (resource, size);
        return data != nullptr && size > 0 ? juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size)) : juce::Image();
    }

    // The five pictures are set together, so callers test only the background to learn whether
    // decoding has been done.
    void decodeDeckArt (juce::Image& background, juce::Image& platter, juce::Image& tonearm, juce::Image& overlay, juce::Image& pitchKnob)
    {
        background = MachineAssets::sharedImage ("ttbase_png");
        platter = MachineAssets::sharedImage ("record_png");
        tonearm = MachineAssets::sharedImage ("tonearm_png");
        overlay = MachineAssets::sharedImage ("tonearmoverlay_png");
        pitchKnob = decodeOwn ("ttfadercap_png");
    }

    juce::Image resampled (const juce::Image& source, float width, float height, float scale)
    {
        // A null result is a normal outcome here: paint checks each scaled copy and skips the
        // layer.
        if (! source.isValid() || width <= 0.0f || height <= 0.0f)
            return {};
        const auto [w, h] = ui::fitImageSize (source, width, height, scale);
        return source.rescaled (w, h, juce::Graphics::highResamplingQuality);
    }
    /** The smallest area of the picture holding every pixel that is not fully clear. */
    juce::Rectangle<int> opaqueBounds (const juce::Image& image)
    {
        if (! image.isValid())
            return {};
        // Without an alpha channel no pixel can be clear, so the scan over the whole picture is
        // spared.
        if (! image.hasAlphaChannel())
            return image.getBounds();
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (pixels.getPixelColour (x, y).getAlpha() != 0)
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                    top = std::min (top, y);
                    bottom = std::max (bottom, y);
                }
        // right still at -1 means that no visible pixel was met. The edges found are inclusive,
        // hence the + 1: a single pixel at (3, 5) gives left 3, right 4 and so a width of 1.
        return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
    }
} // namespace

//==============================================================================
void TurntableComponent::MixerSideArrow::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void TurntableComponent::MixerSideArrow::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void TurntableComponent::MixerSideArrow::enablementChanged()
{
    // Without this, an arrow disabled under the pointer could come back at full opacity after the
    // pointer has left.
    hovered = false;
    repaint();
}

// Acts on the press of any mouse button, without waiting for the release.
void TurntableComponent::MixerSideArrow::mouseDown (const juce::MouseEvent&)
{
    const auto* parent = getParentComponent();
    if (isEnabled() && (parent == nullptr || parent->isEnabled()) && onClick)
        onClick();
}

void TurntableComponent::MixerSideArrow::paint (juce::Graphics& g)
{
    if (image.isNull())
        image = MachineAssets::sharedImage ("leftarrow_png");
    if (! image.isValid())
        return;
    const auto* parent = getParentComponent();
    const auto enabled = isEnabled() && (parent == nullptr || parent->isEnabled());
    g.setOpacity (! enabled ? 0.2f : hovered ? 1.0f
                                             : 0.8f);
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // The margin is 15 % of the width on all four sides: a 44 by 44 arrow is drawn in a 30.8
    // square at (6.6, 6.6). The max keeps a very flat component from giving a negative height.
    const juce::Rectangle<float> box (0.15f * w, 0.15f * w, 0.7f * w, std::max (0.0f, h - 0.3f * w));
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::centred);
    auto transform = placement.getTransformToFit (image.getBounds().toFloat(), box);
    // A half turn about the box's centre lets one picture serve both arrows and keeps it inside
    // the box.
    if (flipped)
        transform = transform.rotated (juce::MathConstants<float>::pi, box.getCentreX(), box.getCentreY());
    g.drawImageTransformed (image, transform);
}

//==============================================================================
TurntableComponent::TurntableComponent()
{
    setVisible (false);
    setWantsKeyboardFocus (true);
    tonearmAngle = tonearmRestAngle;

    // The deck's pictures wait for its first showing (rebuildScaledImages, the arrows' first
    // paint): most sessions never open it.

    addAndMakeVisible (cueStrip);
    addAndMakeVisible (mixer);
    addAndMakeVisible (helpButton);
    addAndMakeVisible (closeButton);
    closeButton.setComponentID ("view.close");
    closeButton.onClick = [this]
    { closeDeck(); };

    for (auto* side : { &moveMixerLeftArrow, &moveMixerRightArrow })
    {
        side->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (*side);
    }
    moveMixerLeftArrow.setComponentID ("turntable.mixer-left");
    moveMixerLeftArrow.onClick = [this]
    { setMixerOnLeft (true); };
    moveMixerRightArrow.setComponentID ("turntable.mixer-right");
    moveMixerRightArrow.flipped = true;
    moveMixerRightArrow.onClick = [this]
    { setMixerOnLeft (false); };
    // Only the arrow for the move that is still possible shows; setMixerOnLeft swaps the two.
    moveMixerLeftArrow.setVisible (! mixerOnLeft);
    moveMixerRightArrow.setVisible (mixerOnLeft);

    menuLookAndFeel = std::make_unique<PadMenuLookAndFeel> (false);
}

TurntableComponent::~TurntableComponent()
{
    // The descriptors' callbacks and the model's listener list both point at this component, so
    // both ties are cut before its members go.
    stopTimer();
    registration.detach();
    if (viewModel != nullptr)
        viewModel->removeListener (this);
}

juce::uint32 TurntableComponent::now() const
{
    // A clock that has been set replaces the system counter for everything timed through here. The
    // value is 32 bits of milliseconds and wraps after about 49.7 days, so measure spans by
    // unsigned subtraction.
    return clock ? clock() : juce::Time::getMillisecondCounter();
}

//==============================================================================
void TurntableComponent::setViewModel (TurntableViewModel* model)
{
    if (model == viewModel)
        return;
    // The old model is called here, so it must still be alive: its owner has to pass null or
    // another model before destroying it.
    if (viewModel != nullptr)
        viewModel->removeListener (this);
    viewModel = model;
    if (viewModel != nullptr)
        viewModel->addListener (this);
    // The children keep pointers of their own, so they are told about a null model as well.
    mixer.setViewModel (viewModel);
    cueStrip.setViewModel (viewModel);
    repaint();
}

void TurntableComponent::setHelpModeViewModel (help::HelpModeViewModel* model)
{
    helpButton.setHelpModeViewModel (model);
}

void TurntableComponent::setMixerOnLeft (bool onLeft)
{
    if (onLeft == mixerOnLeft)
        return;
    mixerOnLeft = onLeft;
    moveMixerLeftArrow.setVisible (! mixerOnLeft);
    moveMixerRightArrow.setVisible (mixerOnLeft);
    syncCrossfaderHamster();
    // Called by hand, because the component's own bounds have not changed and JUCE would not lay
    // it out again.
    resized();
    repaint();
}

void TurntableComponent::syncCrossfaderHamster()
{
    if (viewModel == nullptr)
        return;
    const auto userDefault = reverseCrossfaderDefault ? reverseCrossfaderDefault() : false;
    // A mixer on the left flips the user's default. A default of false gives true on the left and
    // false on the right, and a default of true gives the opposite. Without a callback the default
    // counts as false.
    const auto reversed = userDefault != mixerOnLeft;
    // This also runs at each opening, so the setter is skipped when the direction is already
    // right.
    if (reversed != viewModel->crossfaderHamster())
        viewModel->setCrossfaderHamster (reversed);
}

void TurntableComponent::openDeck()
{
    if (viewModel != nullptr && ! viewModel->isEngaged())
        viewModel->engage();
    syncCrossfaderHamster();
    // Has to come before isShowing, which is false for a hidden component whatever its parents do.
    setVisible (true);
    // Only a deck on screen can take the keys: the machine view may not be showing yet.
    const auto onScreen = isShowing();
    toFront (onScreen);
    if (onScreen)
        grabKeyboardFocus();
    startTimer (timerMs);
    if (controlRegistry != nullptr)
    {
        // The hotspots are built only once, but the descriptors are built afresh at each opening,
        // since closeDeck detached the last set.
        buildAssignHotspots();
        registration.attach (controlRegistry, buildAssignDescriptors());
    }
    repaint();
}

void TurntableComponent::closeDeck()
{
    stopTimer();
    setVisible (false);
    registration.detach();
    // The hands are lifted without a release: the owner's onClose ends the scratch.
    pointerKinds.clear();
    platterPointer = -1;
    platterHeld = false;
    touchControlHeld = false;
    cueKeyPresses.clear();
    cueKeyDown.fill (false);
    cueStrip.cancelPresses();
    // Runs last, so the owner is called with the deck already hidden and its press state cleared.
    if (onClose)
        onClose();
}

// Flips the model between running and stopped, for the MIDI start/stop row among others. Despite
// the name, isEngaged is not consulted.
void TurntableComponent::toggleEngaged()
{
    if (viewModel == nullptr)
        return;
    if (viewModel->isRunning())
        viewModel->stop();
    else
        viewModel->start();
    repaint();
}

void TurntableComponent::turntableStateChanged()
{
    repaint();
}

//==============================================================================
bool TurntableComponent::selectedPadIsEmpty() const
{
    // No selected pad counts as not empty, since there is nothing to load into. A missing pad
    // manager, missing parameters or a blank sample id all count as empty.
    if (viewModel == nullptr || viewModel->selectedPad() < 0)
        return false;
    auto* pads = viewModel->getPadManager();
    if (pads == nullptr)
        return true;
    const auto* parameters = pads->getPadParametersByIndex (viewModel->selectedPad());
    return parameters == nullptr || parameters->getSampleId().isEmpty();
}

bool TurntableComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (viewModel == nullptr || viewModel->selectedPad() < 0)
        return false;
    if (viewModel->getPadManager() != nullptr && ! selectedPadIsEmpty())
        return false;
    // One usable file is enough: a drag of a.wav and b.txt is accepted. filesDropped hands over
    // the whole list unfiltered, so the receiver has to sort out the rest.
    for (const auto& file : files)
        if (fileTypes::isAudioFile (file) || fileTypes::isVideoFile (file))
            return true;
    return false;
}

void TurntableComponent::filesDropped (const juce::StringArray& files, int, int)
{
    if (onFilesDropped)
        onFilesDropped (files);
}

void TurntableComponent::showLoadMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (menuLookAndFeel.get());
    menu.addItem (1, "Load Sound...");
    // The call returns at once and the choice arrives later, perhaps after the deck has been
    // deleted, hence the SafePointer. Dismissing the menu gives 0, which does nothing.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (platterArea)),
                        [safe = juce::Component::SafePointer<TurntableComponent> (this)] (int result)
                        {
                            if (result == 1 && safe != nullptr && safe->onLoadSound)
                                safe->onLoadSound();
                        });
}

//==============================================================================
juce::Point<float> TurntableComponent::toComponent (float x, float y) const noexcept
{
    // With scale 0.5 and offset (100, 20), the platter's centre at (871, 1223) becomes (535.5,
    // 631.5).
    return { designOffset.x + designScale * x, designOffset.y + designScale * y };
}

// Mind the order: both x edges come first, then both y edges. Rounding is left to the end, on the
// scaled rectangle.
juce::Rectangle<int> TurntableComponent::designArea (float left, float right, float top, float bottom) const noexcept
{
    const auto a = toComponent (left, top);
    const auto b = toComponent (right, bottom);
    return juce::Rectangle<float> (a, b).toNearestInt();
}

juce::Rectangle<int> TurntableComponent::getSpeedArea (int rpm) const noexcept
{
    // Any speed other than 45 or 78 falls back to the 33 area.
    return rpm == 45 ? speed45Area : rpm == 78 ? speed78Area
                                               : speed33Area;
}

juce::Point<float> TurntableComponent::platterCentre() const noexcept
{
    // Halves truncated, as the hit test measures from the same point.
    return { static_cast<float> (platterArea.getX() + platterArea.getWidth() / 2), static_cast<float> (platterArea.getY() + platterArea.getHeight() / 2) };
}

void TurntableComponent::resized()
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    // Placed before the size check below, so the deck can still be closed when there is no room to
    // draw it.
    closeButton.setBounds (getWidth() - 44, 0, 44, 44);

    // m is the deck's height. The widths of deck, mixer and cue strip are all shares of it, and
    // the 4 stands for the two gaps of 2 pixels, so the smaller of the two bounds is the largest
    // size that fits. A width below 4 makes m negative, and the scale then becomes 0.
    const auto m = std::min ((width - 4.0f) / (aspect + cueShare + mixerShare), height);
    designScale = m > 0.0f ? m / designHeight : 0.0f;
    if (designScale <= 0.0f)
    {
        // With no room the children are emptied, while the hit areas keep their last values. That
        // is why paint and helpTargetAt check designScale before using them.
        for (juce::Component* child : { static_cast<juce::Component*> (&cueStrip), static_cast<juce::Component*> (&mixer),
                                        static_cast<juce::Component*> (&moveMixerLeftArrow), static_cast<juce::Component*> (&moveMixerRightArrow),
                                        static_cast<juce::Component*> (&helpButton) })
            child->setBounds ({});
        return;
    }

    const auto deckWidth = m * aspect;
    const auto mixerWidth = mixerShare * m;
    const auto cueWidth = cueShare * m;
    const auto left = (width - (deckWidth + 2.0f + mixerWidth + 2.0f + cueWidth)) / 2.0f;
    const auto top = (height - m) / 2.0f;
    float mixerX, deckX, cueX;
    if (mixerOnLeft)
    {
        mixerX = left;
        deckX = left + mixerWidth + 2.0f;
        cueX = deckX + deckWidth + 2.0f;
    }
    else
    {
        cueX = left;
        deckX = left + cueWidth + 2.0f;
        mixerX = deckX + deckWidth + 2.0f;
    }
    const auto s = designScale;
    // Where design point (0, 0) lands; toComponent and everything placed through it depend on this
    // being set first.
    designOffset = { deckX + (deckWidth - designWidth * s) / 2.0f, top + (m - designHeight * s) / 2.0f };

    mixer.setBounds (juce::Rectangle<float> (mixerX, top, mixerWidth, m).toNearestInt());
    cueStrip.setBounds (juce::Rectangle<float> (cueX, top, cueWidth, m).toNearestInt());

    const auto e = std::max (0.03f * mixerWidth, 4.0f);
    // The arrow aims for at least 44 pixels but may not pass 40 % of the mixer's width including
    // its margin, so the left and right places never meet. A mixer 200 wide gives e = 6 and n =
    // 44; one 100 wide gives e = 4 and n = 36.
    const auto n = std::min (0.4f * mixerWidth - e, std::max (0.17f * mixerWidth, 44.0f));
    moveMixerLeftArrow.setBounds (juce::Rectangle<float> (mixerX + e, top + e, n, n).toNearestInt());
    auto rightArrow = juce::Rectangle<float> (mixerX + mixerWidth - e - n, top + e, n, n).toNearestInt();
    // With the mixer on the right its arrow can run into the close button in the corner, so it
    // moves down to just below it.
    if (! rightArrow.isEmpty() && ! closeButton.getBounds().isEmpty() && rightArrow.intersects (closeButton.getBounds()))
        rightArrow.setY (closeButton.getBottom() + juce::roundToInt (e));
    moveMixerRightArrow.setBounds (rightArrow);

    // The button is centred in a square of 116 design units at the deck's top left, at least 3
    // pixels from its edges and at most 44 wide. Scale 0.5 gives k = 58 and b = 44; scale 0.4
    // gives k = 46.4 and b = 40.4.
    const auto k = 116.0f * s;
    const auto b = juce::jlimit (0.0f, 44.0f, k - 6.0f);
    helpButton.setBounds (juce::Rectangle<float> (designOffset.x + (k - b) / 2.0f, designOffset.y + (k - b) / 2.0f, b, b).toNearestInt());

    rebuildScaledImages();

    startStopArea = designArea (1530, 1720, 1860, 2075);
    speed45Area = designArea (1664, 1731, 1608, 1713);
    speed33Area = designArea (1662, 1729, 1732, 1838);
    speed78Area = designArea (1660, 1727, 40, 145);
    pitchRangeArea = designArea (793, 860, 38, 143);
    pitchFaderArea = designArea (935, 1477, 45, 135);
    quartzCentre = { juce::roundToInt (toComponent (1390, 243).x), juce::roundToInt (toComponent (1390, 243).y) };
    quartzRadius = juce::roundToInt (36.0f * s);
    // The side is rounded once and used both ways, so the area stays square: scale 0.5 gives 730.
    const auto side = juce::roundToInt (2.0f * platterRadius * s);
    platterArea = { juce::roundToInt (platterX * s + designOffset.x - platterRadius * s), juce::roundToInt (platterY * s + designOffset.y - platterRadius * s), side, side };
}

void TurntableComponent::rebuildScaledImages()
{
    if (backgroundImage.isNull())
    {
        if (! isVisible())
            return; // the first showing's paint comes back here
        decodeDeckArt (backgroundImage, platterImage, tonearmImage, overlayImage, pitchKnobImage);
    }
    const auto s = designScale;
    const auto w = juce::roundToInt (designWidth * s);
    const auto h = juce::roundToInt (designHeight * s);
    if (s <= 0.0f || w <= 0 || h <= 0)
        return;
    deckImageSize = { static_cast<float> (w), static_cast<float> (h) };
    // Until a paint has measured the display, the copies are made for a scale of 1; paint has them
    // remade once it finds another.
    const auto d = lastDisplayScale > 0.0f ? lastDisplayScale : 1.0f;
    scaledBackground = resampled (backgroundImage, deckImageSize.x, deckImageSize.y, d);
    scaledOverlay = resampled (overlayImage, deckImageSize.x, deckImageSize.y, d);
    // Measured on the scaled copy, so the area is in that copy's pixels and paint has to convert
    // it.
    overlayOpaqueArea = opaqueBounds (scaledOverlay);
    scaledPlatter = resampled (platterImage, 2.0f * platterRadius * s, 2.0f * platterRadius * s, d);
    pitchKnobSize = { 105.0f * s, 93.0f * s };
    scaledPitchKnob = resampled (pitchKnobImage, pitchKnobSize.x, pitchKnobSize.y, d);
}

//==============================================================================
float TurntableComponent::pitchRange() const
{
    // Half the fader's travel: the pitch runs from minus this value to plus this value.
    return viewModel != nullptr && viewModel->pitchWide() ? 32.0f : 16.0f;
}

void TurntableComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (deckFill));
    if (designScale <= 0.0f)
        return;
    if (backgroundImage.isNull())
        decodeDeckArt (backgroundImage, platterImage, tonearmImage, overlayImage, pitchKnobImage);
    // The copies are remade only when the display scale really moved, for instance on another
    // screen, or when none exist yet. The 0.01 keeps rounding noise from causing a costly resample
    // on each frame.
    if (const auto display = ui::effectiveScaleFor (*this); std::abs (display - lastDisplayScale) > 0.01f || scaledBackground.isNull())
    {
        lastDisplayScale = display;
        rebuildScaledImages();
    }
    const auto s = designScale;
    // On whole pixels, at the scaled copies' own size: copied each frame, never resampled.
    const auto deck = juce::Rectangle<float> (designOffset.x, designOffset.y, deckImageSize.x, deckImageSize.y).toNearestInt().toFloat();
    if (scaledBackground.isValid())
        g.drawImage (scaledBackground, deck);

    // The record lies over the deck picture and under the tonearm and the overlay, so the order of
    // these layers has to hold.
    if (viewModel != nullptr && viewModel->selectedPadHasSample())
        paintRecord (g);

    if (tonearmImage.isValid())
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        // The steps must stay in this order: the pivot at picture point (309, 86) goes to the
        // origin, so that scaling and turning happen around it, and only then moves to its place
        // on the deck. The factor turns degrees into radians.
        const auto transform = juce::AffineTransform::translation (-309.0f, -86.0f)
                                   .scaled (s * tonearmScale)
                                   .rotated (tonearmAngle * 0.017453292f)
                                   .translated (toComponent (412.0f, 248.0f));
        g.drawImageTransformed (tonearmImage, transform);
    }
    if (scaledOverlay.isValid() && ! overlayOpaqueArea.isEmpty())
    {
        // Only the part that covers anything: most of the overlay is clear.
        const auto f = deck.getWidth() / static_cast<float> (scaledOverlay.getWidth());
        // f turns the copy's pixels into component units: an overlay 1200 pixels wide on a deck
        // 600 wide gives 0.5. The source area and its target shrink alike, so the part lands where
        // the full overlay would put it.
        const auto part = overlayOpaqueArea.toFloat();
        g.drawImage (scaledOverlay.getClippedImage (overlayOpaqueArea), juce::Rectangle<float> (deck.getX() + part.getX() * f, deck.getY() + part.getY() * f, part.getWidth() * f, part.getHeight() * f));
    }

    if (scaledPitchKnob.isValid())
    {
        const auto range = pitchRange();
        const auto pitch = viewModel != nullptr ? viewModel->pitch() : 0.0f;
        // Maps the pitch to a place in the slot: +4 in a range of 16 gives 20 / 32 = 0.625, so x
        // is 935 + 0.625 × 542 = 1273.75. The clamp holds the knob in the slot when the pitch lies
        // outside the current range.
        const auto f = juce::jlimit (0.0f, 1.0f, (pitch + range) / (2.0f * range));
        const auto centre = toComponent (f * 542.0f + 935.0f, 90.0f);
        g.drawImage (scaledPitchKnob, juce::Rectangle<float> (centre.x - pitchKnobSize.x / 2.0f, centre.y - pitchKnobSize.y / 2.0f, pitchKnobSize.x, pitchKnobSize.y));
    }
    paintLamps (g);
    // Drawn last, so the assignment marks lie over the lamps and the knob.
    hotspots.paintOverlays (g);
}

// Needs a view-model, which it uses unchecked; paint calls it only when there is one and its pad
// has a sample.
void TurntableComponent::paintRecord (juce::Graphics& g) const
{
    const auto s = designScale;
    const auto radius = platterRadius * s;
    const auto c = toComponent (platterX, platterY);
    juce::Graphics::ScopedSaveState saved (g);
    // Turns all that follows, so the label text and the marker go round with the record. The saved
    // state undoes it on return.
    g.addTransform (juce::AffineTransform::rotation (platterAngle, c.x, c.y));
    if (scaledPlatter.isValid())
    {
        // The record's corners are clear: resampling only the disc (and the pixels its filter
        // reaches past the rim) leaves every pixel as it was and skips a fifth of the square.
        const juce::Graphics::ScopedSaveState disc (g);
        juce::Path rim;
        rim.addEllipse (juce::Rectangle<float> (2.0f * radius + 6.0f, 2.0f * radius + 6.0f).withCentre (c));
        g.reduceClipRegion (rim);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImage (scaledPlatter, juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c));
    }
    // Text and label are laid out as if the radius were 740, while the platter's is 730 design
    // units, so u is about 0.986 at scale 1.
    const auto u = radius / 740.0f;
    const auto ink = juce::Colour (0xFF222222);
    const auto toInt = [] (juce::Rectangle<float> r)
    { return r.toNearestInt(); };
    if (const auto label = viewModel->selectedPadName(); label.isNotEmpty())
    {
        g.setColour (ink);
        // The floor of 9 keeps the name legible on a small deck, where 46 × u could fall to 4 or
        // 5. The fitted text may then use two lines and squeeze to 75 % of its width.
        g.setFont (juce::Font (std::max (46.0f * u, 9.0f), juce::Font::bold));
        g.drawFittedText (label, toInt ({ c.x - 190.0f * u, c.y - 230.0f * u, 380.0f * u, 190.0f * u }), juce::Justification::centred, 2, 0.75f);
    }
    const std::pair<const char*, juce::String> readouts[] = { { "BPM", viewModel->selectedPadBpmText() }, { "KEY", viewModel->selectedPadKeyText() } };
    // Each readout is 150 wide, so they cover -240 to -90 and 90 to 240: mirror images about the
    // centre.
    const float offsets[] = { -240.0f * u, 90.0f * u };
    for (size_t i = 0; i < 2; ++i)
    {
        g.setColour (ink);
        g.setFont (juce::Font (std::max (24.0f * u, 7.0f)));
        g.drawText (readouts[i].first, juce::Rectangle<float> (c.x + offsets[i], c.y - 40.0f * u, 150.0f * u, 28.0f * u), juce::Justification::centred);
        g.setFont (juce::Font (std::max (42.0f * u, 9.0f), juce::Font::bold));
        g.drawFittedText (readouts[i].second, toInt ({ c.x + offsets[i], c.y - 12.0f * u, 150.0f * u, 52.0f * u }), juce::Justification::centred, 1, 0.7f);
    }
    g.setColour (juce::Colour (0xFFFF7A18));
    // The marker shows the platter's angle. At angle 0 it stands straight above the centre, from
    // about 0.42 down to 0.30 of the radius.
    g.fillRoundedRectangle (c.x - 0.022f * radius, c.y - 0.4166892f * radius, 0.044f * radius, 0.11344595f * radius, 0.011f * radius);
}

void TurntableComponent::paintLamps (juce::Graphics& g) const
{
    const auto s = designScale;
    // With no pad selected the 33 lamp is lit; a base speed other than 33, 45 or 78 lights none of
    // the three.
    const auto rpm = viewModel != nullptr && viewModel->selectedPad() >= 0 ? viewModel->baseRpm() : 33;
    const auto wide = viewModel != nullptr && viewModel->pitchWide();
    struct Lamp
    {
        float left, right, top, bottom;
        bool lit;
    };
    // Edges in design units as left, right, top, bottom. Each lamp lies inside its button's area
    // from resized, so moving a button means changing both places.
    const Lamp lamps[] = { { 1673, 1718, 1800, 1828, rpm == 33 }, { 1674, 1720, 1617, 1646, rpm == 45 }, { 1670, 1716, 49, 78, rpm == 78 }, { 803, 849, 47, 76, wide } };
    for (const auto& lamp : lamps)
    {
        if (! lamp.lit)
            continue;
        const auto r = juce::Rectangle<float> (toComponent (lamp.left, lamp.top), toComponent (lamp.right, lamp.bottom));
        g.setColour (juce::Colour (0x59E23B2E));
        // A translucent halo goes first, then the solid lamp over it, then a pale highlight. The
        // highlight loses 28 % on each side, which leaves the middle 44 % of the width and height.
        g.fillRoundedRectangle (r.expanded (7.0f * s), 7.0f * s);
        g.setColour (juce::Colour (0xFFFF3B2E));
        g.fillRoundedRectangle (r, 4.0f * s);
        g.setColour (juce::Colour (0x73FFFFFF));
        g.fillRoundedRectangle (r.reduced (0.28f * r.getWidth(), 0.28f * r.getHeight()), 2.4f * s);
    }
}
} // namespace tulo
