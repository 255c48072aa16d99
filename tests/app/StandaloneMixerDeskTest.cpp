// The mixer desk as a new user first meets it: the standalone program's window at its default
// size, the desk opened from the Views, painted offscreen and driven by simulated mouse events.
#include "app/PluginEditor.h"

#include "PluginEditorTestSupport.h"
#include "WindowFixture.h"
#include "engine/AudioEngine.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/machine/MachineView.h"
#include "ui/mixer/MixerDeskComponent.h"
#include "ui/mixer/StripGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace tulo::test
{
namespace
{
    using Strip = MixerStripComponent;

    // Installs the function that builds editors and clears it again on destruction. The factory
    // belongs to the class and not to one processor, so it applies to the whole process. The
    // destructor sets an empty factory and does not put back an earlier one, so two of these
    // scopes must not overlap.
    struct EditorFactoryScope
    {
        EditorFactoryScope()
        {
            PluginProcessor::setEditorFactory ([] (PluginProcessor& owner) -> juce::AudioProcessorEditor*
                                               { return new PluginEditor (owner); });
        }
        ~EditorFactoryScope() { PluginProcessor::setEditorFactory ({}); }
    };

    /** The standalone program's window as it first opens, four pads with sound, the desk open
        on them. */
    struct StandaloneDesk
    {
        // The members are built before this body runs, so the wrapper kind and the editor factory
        // are already in place when the fixture comes up. The body then sets the settings,
        // prepares the processor, stores the tone, gives it to the pads and opens the desk last,
        // on pads that already have sound.
        StandaloneDesk()
        {
            f.p().getSettingsStore().set (ids::loadStockSamplesOnStartup, false);
            f.p().getSettingsStore().set (ids::outputStageEnabled, false);
            f.p().prepareToPlay (rate, block);
            // Three seconds at 26040 Hz are 78120 samples. The meter test plays 16 blocks of 512,
            // which is 8192 samples, so the tone cannot run out before that test stops it.
            const auto samples = makeSine (300.0, rate, static_cast<int> (rate * 3.0), 0.3f);
            auto tone = std::make_unique<juce::AudioBuffer<float>> (1, static_cast<int> (samples.size()));
            tone->copyFrom (0, 0, samples.data(), static_cast<int> (samples.size()));
            // The cache takes over the buffer, so tone is empty after this line. The four pads
            // below share the one sample through its id.
            f.engine().getSampleCache().store ("test:tone", std::move (tone), rate);
            for (int pad = 0; pad < 4; ++pad)
                f.p().getPadManager().getPadParametersByIndex (pad)->assignSampleId ("test:tone");
            view().openView (MachineView::ViewId::mixer);
        }

        // The window is let go before the processor releases its resources, so the desk is not
        // left on a processor that has shut down. After this body the members go in reverse order:
        // the fixture first, then the editor factory, then the wrapper kind.
        ~StandaloneDesk()
        {
            f.window = nullptr;
            f.p().releaseResources();
        }

        // The cast is dereferenced at once, so this needs a live window whose content is a
        // PluginEditor, which is what the installed factory makes. The accessors below go through
        // here and share that condition.
        MachineView& view() { return dynamic_cast<PluginEditor*> (f.window->getContentComponent())->getMachineView(); }
        MixerDeskComponent& desk() { return *view().getMixerDesk(); }
        Strip& padStrip() { return *desk().getPoolStrip (0); }
        Strip& master() { return desk().getMasterStrip(); }
        /** Screen pixels per desk pixel: the desk is laid out at least 894 x 671 and scaled into
            the window's content. */
        float screenScale() { return juce::Component::getApproximateScaleFactorForComponent (&desk()); }

        /** A rectangle of a strip in the desk's coordinates, where its snapshot is taken. */
        juce::Rectangle<int> inDesk (Strip& strip, juce::Rectangle<float> area)
        {
            // Rounds outwards, so a partly covered pixel counts: an area from x 10.3 to 14.3
            // becomes 10 to 15. The cut to the desk's bounds keeps the pixel loops inside the
            // snapshot; an area wholly outside becomes empty.
            return desk().getLocalArea (&strip, area).getSmallestIntegerContainer().getIntersection (desk().getLocalBounds());
        }

        static constexpr double rate = 26040.0; // the engine's own rate
        static constexpr int block = 512;
        // This and the factory must stay declared above the fixture: members are built in the
        // order of declaration, and the fixture has to find both in force.
        WrapperKindScope standalone { juce::AudioProcessor::wrapperType_Standalone };
        EditorFactoryScope factory;
        WindowFixture f;
    };

    /** How many pixels of the area hold the colour, within a few steps. */
    int pixelsOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // The three channel differences are added up, and alpha is ignored. Against the
                // read-out colour (69, 154, 144), a pixel of (75, 160, 150) differs by 18 and
                // counts, while (77, 162, 152) differs by 24 and does not.
                if (std::abs (c.getRed() - colour.getRed()) + std::abs (c.getGreen() - colour.getGreen()) + std::abs (c.getBlue() - colour.getBlue()) < 24)
                    ++count;
            }
        return count;
    }

    // Brightness here is that of the HSB model, the strongest channel over 255, so a saturated
    // colour reads as bright: the read-out colour gives 154 / 255, about 0.6. An empty area gives
    // 0 instead of dividing by zero.
    float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
    {
        double sum = 0.0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += image.getPixelAt (x, y).getBrightness();
        return area.isEmpty() ? 0.0f : static_cast<float> (sum / (area.getWidth() * area.getHeight()));
    }

    // The standard deviation of brightness over the area: near 0 for an even surface, higher where
    // something is drawn on it. With half the pixels at 0.6 and half at 0.8, the mean is 0.7 and
    // the result 0.1.
    float brightnessSpread (const juce::Image& image, juce::Rectangle<int> area)
    {
        const auto mean = meanBrightness (image, area);
        double sum = 0.0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += std::pow (image.getPixelAt (x, y).getBrightness() - mean, 2.0f);
        return area.isEmpty() ? 0.0f : static_cast<float> (std::sqrt (sum / (area.getWidth() * area.getHeight())));
    }

    /** Pixels much darker than the strip's metal: lettering in the light theme. */
    int inkPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;
        return count;
    }

    // Its presence in a caption's place tells a read-out from a plain caption. At a brightness of
    // about 0.6 it is not counted by inkPixels.
    const juce::Colour readoutBox (0xff459a90);

    juce::Point<float> centreOf (const juce::Component& c) { return c.getLocalBounds().toFloat().getCentre(); }
} // namespace

TEST (StandaloneMixerDesk, OpensInTheDefaultWindowWithEveryTextNinePixelsOrMore)
{
    StandaloneDesk d;
    EXPECT_EQ (d.f.window->getWidth(), StandaloneWindow::defaultWidth);
    EXPECT_EQ (d.f.window->getHeight(), StandaloneWindow::defaultHeight);
    ASSERT_TRUE (d.desk().isVisible());
    ASSERT_EQ (d.desk().getVisibleStripCount(), 4);
    // Caption fonts and areas are in the strip's own units, so a height must be multiplied by this
    // to give pixels on the screen. At a scale of 0.9 a font needs a height of 10 to reach the
    // nine pixels asked for.
    const auto scale = d.screenScale();
    EXPECT_LE (scale, 1.0f) << "the menu bar leaves the desk less than its least height";
    EXPECT_GT (scale, 0.9f);

    // Every text of the master and the channel strips, captions and read-outs alike: with a
    // knob and the fader pointed at, their read-outs count too.
    std::vector<Strip*> strips { &d.master() };
    for (int i = 0; i < d.desk().getVisibleStripCount(); ++i)
        strips.push_back (d.desk().getPoolStrip (i));
    for (auto* strip : strips)
    {
        auto& knob = *strip->getKnob (0);
        // A knob pointed at shows its value in place of its caption, so the number of texts stays
        // the same. The fader has no caption at rest, so its read-out adds one entry.
        knob.mouseEnter (pointerEvent (knob));
        strip->getFader().mouseEnter (pointerEvent (strip->getFader()));
        const auto captions = strip->captions();
        const auto fixedTexts = strip->getLook() == Strip::masterLook ? 1 : strip->getLook() == Strip::groupLook ? 2
                                                                                                                 : 3;
        // The exact count keeps the loop below from passing because a text is missing from the
        // list. A pad strip has its three fixed texts, one per knob and the fader's read-out.
        ASSERT_EQ (captions.size(), static_cast<size_t> (fixedTexts + strip->getNumKnobs() + 1)) << "with the fader's read-out";
        for (const auto& caption : captions)
        {
            EXPECT_GE (caption.font.getHeight() * scale, 9.0f) << caption.text << " on " << strip->getTarget().kind;
            // Both heights are in the strip's units, so the scale plays no part here.
            EXPECT_GT (caption.area.getHeight(), caption.font.getHeight() * 0.9f) << caption.text << ": the text fits its place";
        }
        knob.mouseExit (pointerEvent (knob));
        strip->getFader().mouseExit (pointerEvent (strip->getFader()));
    }
}

TEST (StandaloneMixerDesk, KnobsWearTheMachinesKnobWithTheirCaptionBelow)
{
    StandaloneDesk d;
    const auto shot = snapshotOf (d.desk());
    for (auto* strip : { &d.padStrip(), &d.master() })
        for (int i = 0; i < strip->getNumKnobs(); ++i)
        {
            auto& knob = *strip->getKnob (i);
            // knobArea() is relative to the knob; adding the knob's position brings it into the
            // strip's coordinates, which inDesk() and the caption areas use.
            const auto drawn = knob.knobArea() + knob.getPosition().toFloat();
            // The knob's face is the dark knob picture, its surround the light metal.
            const auto face = d.inDesk (*strip, drawn.withSizeKeepingCentre (drawn.getWidth() * 0.5f, drawn.getHeight() * 0.5f));
            // A patch four units wide, centred 1.2 knob widths to the right of the knob's centre,
            // which is 0.7 widths past its edge.
            const auto beside = d.inDesk (*strip, drawn.translated (drawn.getWidth() * 1.2f, 0.0f).withSizeKeepingCentre (4.0f, drawn.getHeight() * 0.5f));
            EXPECT_LT (meanBrightness (shot, face), 0.45f) << i;
            EXPECT_GT (meanBrightness (shot, beside), meanBrightness (shot, face) + 0.15f) << i;
            EXPECT_NEAR (drawn.getWidth(), 2.0f * strip->getWidth() * (strip->getLook() == Strip::masterLook ? 0.103896f : 0.105705f), 1.5f)
                << "drawn at the knob's own size";

            // Its caption lies under it, lettered.
            const auto caption = strip->captions()[static_cast<size_t> (strip->getLook() == Strip::masterLook ? 1 + i : 3 + i)];
            // Captions list the fixed texts first and then the knobs in order, so knob i is at 1 +
            // i on the master and at 3 + i on a pad strip. With no pointer on the knob, the entry
            // must be its caption and not a value.
            EXPECT_FALSE (caption.readout);
            EXPECT_GE (caption.area.getY(), drawn.getBottom());
            EXPECT_GT (inkPixels (shot, d.inDesk (*strip, caption.area)), 12) << caption.text;
        }
}

TEST (StandaloneMixerDesk, AKnobAndTheFaderShowTheirValuesWhileTheMouseMovesThem)
{
    StandaloneDesk d;
    auto& strip = d.padStrip();
    auto& knob = *strip.findKnob (StripField::eqHi);
    // The rectangle is taken once, at rest, and used for every snapshot below, because the
    // read-out appears in the caption's own place. Index 5 is the third knob after three fixed
    // texts; the next line checks that it is HI.
    const auto caption = d.inDesk (strip, strip.captions()[5].area);
    ASSERT_EQ (strip.captions()[5].text, "HI");
    EXPECT_EQ (pixelsOf (snapshotOf (d.desk()), caption, readoutBox), 0);

    // A drag up of 30 px turns EQ Hi by a fifth of its 24 dB: the box reads it while held.
    const auto centre = centreOf (knob);
    knob.mouseDown (pointerEvent (knob, centre, centre));
    knob.mouseDrag (pointerEvent (knob, centre.translated (0.0f, -30.0f), centre));
    const auto held = snapshotOf (d.desk());
    // A fifth of the area is enough, since the digits drawn over the box and their smoothed edges
    // do not match its colour.
    EXPECT_GT (pixelsOf (held, caption, readoutBox), caption.getWidth() * caption.getHeight() / 5);
    EXPECT_EQ (strip.captions()[5].text, "+4.8 dB");
    knob.mouseUp (pointerEvent (knob, centre.translated (0.0f, -30.0f), centre));
    EXPECT_EQ (pixelsOf (snapshotOf (d.desk()), caption, readoutBox), 0) << "released, the caption is back";

    // Pointed at, it shows again.
    knob.mouseEnter (pointerEvent (knob));
    EXPECT_GT (pixelsOf (snapshotOf (d.desk()), caption, readoutBox), 0);
    knob.mouseExit (pointerEvent (knob));

    // The fader's box rides above its cap as the mouse moves it.
    auto& fader = strip.getFader();
    const auto grip = fader.capBounds().getCentre();
    fader.mouseDown (pointerEvent (fader, grip, grip));
    fader.mouseDrag (pointerEvent (fader, grip.translated (0.0f, 40.0f), grip));
    // The cap is read again after the drag, because the box follows it. The band checked spans the
    // strip's width and the 3 percent of its height just above the cap: 18 units on a strip 600
    // high.
    const auto cap = fader.capBounds() + fader.getPosition().toFloat();
    const auto above = d.inDesk (strip, { 0.0f, cap.getY() - 0.03f * static_cast<float> (strip.getHeight()), static_cast<float> (strip.getWidth()), 0.03f * static_cast<float> (strip.getHeight()) });
    EXPECT_GT (pixelsOf (snapshotOf (d.desk()), above, readoutBox), 20);
    fader.mouseUp (pointerEvent (fader, grip.translated (0.0f, 40.0f), grip));
    EXPECT_EQ (pixelsOf (snapshotOf (d.desk()), above, readoutBox), 0);
}

TEST (StandaloneMixerDesk, TheMastersControlsStandApart)
{
    StandaloneDesk d;
    auto& master = d.master();
    // All rectangles gathered here are in the master strip's coordinates, which is what makes them
    // comparable; the knobs' areas are shifted by their positions for that reason.
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> parts {
        { "fx", master.regionBounds (Strip::fx) },
        { "meter", master.regionBounds (Strip::meter) },
        { "run/stop", master.regionBounds (Strip::runStop) },
        { "fader", master.getFader().getBounds().toFloat() },
    };
    for (int i = 0; i < master.getNumKnobs(); ++i)
    {
        const auto& knob = *master.getKnob (i);
        parts.push_back ({ "knob " + juce::String (i), knob.knobArea() + knob.getPosition().toFloat() });
    }
    // The knobs' captions; the chain's text lies in the FX display it belongs to.
    const auto captions = master.captions();
    for (std::size_t i = 1; i < captions.size(); ++i)
        parts.push_back ({ captions[i].text, captions[i].area });
    const auto w = static_cast<float> (master.getWidth()), h = static_cast<float> (master.getHeight());
    // The lamp's place comes as fractions of the strip's width and height, worked out for its
    // height-to-width ratio, and is scaled back to the strip's units below.
    const auto led = stripGeometry::runStopLed (h / w);
    parts.push_back ({ "run/stop lamp", { led.x * w, led.y * h, led.w * w, led.h * h } });
    // Starting b after a compares each pair once and no part with itself. Rectangles that merely
    // share an edge do not intersect, so parts may touch.
    for (std::size_t a = 0; a < parts.size(); ++a)
        for (std::size_t b = a + 1; b < parts.size(); ++b)
            EXPECT_FALSE (parts[a].second.intersects (parts[b].second)) << parts[a].first << " and " << parts[b].first;

    // Beside the run/stop button the picture is bare metal: no keys the master does not have.
    const auto button = master.regionBounds (Strip::runStop);
    const auto shot = snapshotOf (d.desk());
    for (const auto side : { -1.0f, 1.0f })
    {
        // The patch is a tenth of the strip wide and its centre lies 0.12 of the strip's width
        // past the button's edge, so a gap of 0.07 remains and the button's own rim does not
        // disturb the reading.
        const auto x = button.getCentreX() + side * (button.getWidth() * 0.5f + 0.12f * master.getWidth());
        const auto patch = d.inDesk (master, juce::Rectangle<float> (0.1f * master.getWidth(), button.getHeight()).withCentre ({ x, button.getCentreY() }));
        EXPECT_LT (brightnessSpread (shot, patch), 0.05f) << side;
    }
}

TEST (StandaloneMixerDeskOnScreen, TheMetersMoveWithTheSoundWhileTheDeskShows)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "meters run only while the desk shows: needs a display (runs under Xvfb)";
    StandaloneDesk d;
    auto& editor = *d.f.window->getContentComponent();
    // The editor goes on the desktop by itself, without the window around it. It is still the
    // window's content component, so desk() and padStrip() keep finding it.
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&]
                            { return d.desk().isShowing(); }));
    auto& meter = d.padStrip().getMeter();
    // Shown, the meters start polling; each drops its first reading as it starts.
    pumpFor (200);
    // Silence first: otherwise a level left from before could satisfy the check after the strike.
    ASSERT_LE (meter.getLevelDb(), -100.0f);

    // The pad struck and played through the processor as the audio device plays it.
    const auto play = [&] (bool strike, int blocks)
    {
        if (strike)
            d.f.engine().triggerPad (0, 1.0f);
        for (int i = 0; i < blocks; ++i)
        {
            // A new AudioBuffer holds undefined samples, hence the clear before the processor gets
            // it. Eight blocks are 4096 samples, about 157 ms of sound.
            juce::AudioBuffer<float> buffer (2, StandaloneDesk::block);
            juce::MidiBuffer midi;
            buffer.clear();
            d.f.p().processBlock (buffer, midi);
        }
    };
    play (true, 8);
    // The blocks were processed on this thread, so the meters' polling gets its turn only while
    // messages are pumped here. The limits leave room under the tone, whose peak of 0.3 is about
    // -10.5 dB.
    EXPECT_TRUE (pumpUntil ([&]
                            { return meter.getLevelDb() > -20.0f && d.master().getMeter().getLevelDb() > -26.0f; }))
        << meter.getLevelDb() << " on the pad, " << d.master().getMeter().getLevelDb() << " on the master";

    // Most of the three-second tone is still to come, so it has to be stopped. The blocks that
    // follow carry no new strike and let the silence reach the meters.
    d.f.engine().stopAllVoices();
    play (false, 8);
    EXPECT_TRUE (pumpUntil ([&]
                            { return meter.getLevelDb() < -60.0f; },
                            4000))
        << "silence lets it fall: " << meter.getLevelDb();
    // Taken off the desktop while the fixture is still whole, before its destructor lets the
    // window go.
    editor.removeFromDesktop();
}
} // namespace tulo::test
