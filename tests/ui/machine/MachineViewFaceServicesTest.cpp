/*
 * Checks that the machine view connects the parts of its face to the machine, first as a list of
 * filled callbacks and then by their effect. Each part reports its callbacks through
 * forEachService(), and emptyServices() turns the unfilled ones into dotted names that a failing
 * test can print. One test empties callbacks on purpose to show that this check notices them. The
 * others change a setting or call a pad's handler and read the result from the header, the LCD's
 * pixels, the copy or swap dialog and the pads. Timer callbacks are called by hand, so no test
 * waits for a real tick.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "ui/dialogs/CopySwapPadDialog.h"
#include "ui/machine/MachineDialogs.h"

#include "support/AllocationCounter.h"

#include "ui/face/FaceplateComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlTestSupport.h"
#include "ui/face/PadContextMenu.h"
#include "ui/face/PadGridComponent.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
/** The services of the face parts the machine view fills, as "part.member" (or
    "part.record.member"), that are meant to be set and are empty. */
juce::StringArray emptyServices (MachineView& view)
{
    juce::StringArray empty;
    // Makes one visitor for each part, so the same check can put the right part name in front of
    // each member.
    const auto walker = [&empty] (const char* part)
    {
        return [&empty, part] (const ServiceMember& member)
        {
            // Members not expected in this build are passed over. A group adds a middle step: part
            // "masterControl", group "pad" and name "assignPadMidi" give
            // "masterControl.pad.assignPadMidi"; without a group it is "header.onSegSong".
            if (member.expected && ! member.assigned)
                empty.add (juce::String (part) + "." + (juce::String (member.group).isNotEmpty() ? juce::String (member.group) + "." : juce::String()) + member.name);
        };
    };
    auto& face = *view.getFaceplate();
    auto& grid = face.getBottom().getPadGrid();
    view.getMasterControl()->forEachService (walker ("masterControl"));
    view.getMasterControl()->getLcd().forEachService (walker ("lcd"));
    face.getBottom().forEachService (walker ("faceBottom"));
    view.getHeader().forEachService (walker ("header"));
    grid.forEachService (walker ("padGrid"));
    // The menu may be null. That is reported as an empty service of its own, since skipping it
    // would hide all its callbacks.
    if (auto* menu = grid.getContextMenu())
        menu->forEachService (walker ("padContextMenu"));
    else
        empty.add ("padGrid.contextMenu");
    return empty;
}

using MachineViewFaceServices = MachineViewFixture;
} // namespace

TEST (MachineViewFaceServicesDeliverables, EitherBuiltMachineLeavesNoServiceOfItsFaceEmpty)
{
    // The members only one deliverable or the window around the machine sets are walked too.
    for (const auto& [type, optionalMembers] : { std::pair { juce::AudioProcessor::wrapperType_VST3, "importFromDisk,onStore,onRecEditOverride" },
                                                 std::pair { juce::AudioProcessor::wrapperType_Standalone, "saveToDisk,onStore,onRecEditOverride" } })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (type));
        // A JUCE processor takes its wrapper type in its constructor, so the type must be set
        // before the fixture creates one.
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        ProcessorFixture f;
        // Put back at once, or processors created later on this thread would take on the same
        // type.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        MachineView view (f.p());
        EXPECT_EQ (emptyServices (view).joinIntoString (", "), "");

        // The second walk gathers the members marked as not expected. Without it, a callback
        // wrongly marked optional would slip through the check above.
        juce::StringArray optional;
        const auto collect = [&optional] (const ServiceMember& member)
        {
            if (! member.expected)
                optional.add (member.name);
        };
        // The names are compared as one joined string, so the order of these three walks matters:
        // master control, header, then the bottom of the face.
        view.getMasterControl()->forEachService (collect);
        view.getHeader().forEachService (collect);
        view.getFaceplate()->getBottom().forEachService (collect);
        EXPECT_EQ (optional.joinIntoString (","), optionalMembers);
        EXPECT_EQ (view.getMasterControl()->isStandalone(), type == juce::AudioProcessor::wrapperType_Standalone);
    }
}

TEST_F (MachineViewFaceServices, AnEmptiedServiceIsReportedByName)
{
    // The return type is spelled out because a lambda would otherwise return by value, and a
    // component cannot be copied.
    const auto master = [] (MachineView& v) -> MasterControlComponent&
    { return *v.getMasterControl(); };
    const auto grid = [] (MachineView& v) -> PadGridComponent&
    { return v.getFaceplate()->getBottom().getPadGrid(); };
    const std::vector<std::pair<std::function<void (MachineView&)>, juce::String>> cases {
        { [&] (MachineView& v)
          { test::changeServices (master (v), &MasterControlServices::pad, [] (auto& pad)
                                  { pad.assignPadMidi = {}; }); },
          "masterControl.pad.assignPadMidi" },
        { [&] (MachineView& v)
          { master (v).setOnFlashPad ({}); },
          "masterControl.onFlashPad" },
        { [&] (MachineView& v)
          {
              // This is a copy of the record. Emptying a member changes nothing in the view until
              // setServices() hands the record back.
              auto record = master (v).getServices().sampling;
              record.inputLevel = {};
              master (v).setServices (record);
          },
          "masterControl.sampling.inputLevel" },
        { [&] (MachineView& v)
          { master (v).getLcd().setInvertProvider ({}); },
          "lcd.invertProvider" },
        { [] (MachineView& v)
          { v.getFaceplate()->getBottom().onTapTempo = {}; },
          "faceBottom.onTapTempo" },
        { [] (MachineView& v)
          { v.getHeader().onSegSong = {}; },
          "header.onSegSong" },
        { [&] (MachineView& v)
          { grid (v).onPadDroppedOnPad = {}; },
          "padGrid.onPadDroppedOnPad" },
        { [&] (MachineView& v)
          { grid (v).getContextMenu()->midiReachCheck = {}; },
          "padContextMenu.midiReachCheck" },
    };
    for (const auto& [empty, name] : cases)
    {
        // Each case starts from a new view, because the callback emptied by the case before would
        // still be missing and be reported too.
        reopenView();
        ASSERT_TRUE (emptyServices (*view).isEmpty());
        empty (*view);
        // The whole list is compared, so the emptied member must be reported and no other with it.
        EXPECT_EQ (emptyServices (*view).joinIntoString (", "), name);
    }
}

TEST_F (MachineViewFaceServices, OneTickInSp1200ModeShowsTheMemoryLeftInTheHeader)
{
    // A tick with the mode off comes first, to show that the display is hidden to begin with.
    view->timerCallback();
    EXPECT_FALSE (view->getHeader().isRemVisible());

    p().getSettingsStore().set (ids::sp1200Mode, 2);
    // The engine has to know the mode before the tick; otherwise a failure below could not be told
    // from a setting that never arrived.
    ASSERT_EQ (engine().getSp1200Mode(), 2);
    view->timerCallback();
    const auto& header = view->getHeader();
    EXPECT_TRUE (header.isRemVisible());
    EXPECT_TRUE (header.getRemText().startsWith ("Memory ")) << header.getRemText();
    EXPECT_TRUE (header.getRemText().endsWith ("s")) << header.getRemText();
    // Above zero means the fraction counts memory in use, which needs a pad with a sample: the
    // fixture's pad A1.
    EXPECT_GT (header.getRemFraction(), 0.0f) << "pad A1's three seconds take some of it";

    p().getSettingsStore().set (ids::sp1200Mode, 0);
    view->timerCallback();
    EXPECT_FALSE (header.isRemVisible());
}

TEST_F (MachineViewFaceServices, TheLcdLookSettingsChangeWhatTheLcdDraws)
{
    view->setSize (1280, 800);
    auto& lcd = view->getMasterControl()->getLcd();
    // The pixel offsets used below are measured from the glass, so the size is fixed here after
    // the view has done its own layout.
    lcd.setSize (574, 242); // as the face lays it out, whatever the scale
    // Twenty wide capitals fill the row, so the scan of the text row is sure to cross some ink.
    lcd.setLine (0, "MMMMMMMMMMMMMMMMMMMM", 0);
    auto& settings = p().getSettingsStore();

    // The mean colour of the glass around its centre, and the darkest pixel of the text row.
    struct Look
    {
        juce::Colour glass;
        int darkestText = 255;
    };
    // Paints the LCD into an image of its own, with no window on the screen, and measures it
    // afresh on each call. A setting therefore has to reach the LCD before look() is called.
    const auto look = [&lcd]
    {
        juce::Image image (juce::Image::ARGB, lcd.getWidth(), lcd.getHeight(), true);
        juce::Graphics g (image);
        lcd.paintEntireComponent (g, false);
        const auto glassArea = lcd.glassBounds().toNearestInt();
        double r = 0, gr = 0, b = 0;
        int count = 0;
        const auto centre = glassArea.getCentre();
        // Averages a block of 80 by 20 pixels, starting 30 below the centre.
        for (int y = centre.y + 30; y < centre.y + 50; ++y)
            for (int x = centre.x - 40; x < centre.x + 40; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                r += c.getRed();
                gr += c.getGreen();
                b += c.getBlue();
                ++count;
            }
        Look result;
        result.glass = juce::Colour::fromRGB (static_cast<juce::uint8> (r / count), static_cast<juce::uint8> (gr / count), static_cast<juce::uint8> (b / count));
        // The glass less 6 pixels above and below is split into four rows, and the first is
        // scanned. A glass 212 high gives (212 - 12) / 4 = 50 pixels a row.
        const auto lineHeight = (glassArea.getHeight() - 12) / 4;
        for (int y = glassArea.getY() + 6; y < glassArea.getY() + 6 + lineHeight; ++y)
            for (int x = glassArea.getX() + 12; x < glassArea.getRight() - 12; ++x)
                result.darkestText = juce::jmin (result.darkestText, static_cast<int> (image.getPixelAt (x, y).getBrightness() * 255.0f));
        return result;
    };
    // Adds up the differences of the three channels, from 0 for equal colours to 765 between black
    // and white.
    const auto distance = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    };

    // Both settings are written out, so the plain look does not depend on what the store held
    // before.
    settings.set (ids::lcdInvert, false);
    settings.set (ids::lcdTextColor, juce::String());
    const auto plain = look();
    EXPECT_LT (plain.darkestText, 40) << "near-black text by default";

    settings.set (ids::lcdInvert, true);
    EXPECT_GT (distance (look().glass, plain.glass), 120) << "negative mode";
    settings.set (ids::lcdInvert, false);
    // Exactly zero: turning the inversion off must bring back the same glass, with nothing left of
    // the negative mode.
    EXPECT_EQ (distance (look().glass, plain.glass), 0);

    // Moves the hue on from its present value, so the test need not know the default.
    settings.set (ids::lcdBgHue, static_cast<double> (settings.get (ids::lcdBgHue)) + 0.4);
    EXPECT_GT (distance (look().glass, plain.glass), 30) << "another backlight hue";

    settings.set (ids::lcdTextColor, "ffffffff");
    // The darkest pixel can rise this far only if no black ink is left in the row, edges of
    // letters included.
    EXPECT_GT (look().darkestText, plain.darkestText + 100) << "white text";
}

TEST_F (MachineViewFaceServices, APadDroppedOnAnotherAsksCopyOrSwapAndDoesWhatIsChosen)
{
    auto& grid = view->getFaceplate()->getBottom().getPadGrid();
    auto* target = grid.getPad (2);
    ASSERT_NE (target, nullptr);
    auto& dialog = view->getDialogs().getCopySwapPadDialog();

    // Pads count from 0, so this drops A1 on A3. The first number is the pad dragged, the second
    // the one it lands on.
    target->onPadDropped (0, 2);
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getMessage(), "Do you want to copy or swap pad A1 to pad A3?");
    dialog.dismiss();
    EXPECT_TRUE (pad (2).getSampleId().isEmpty()) << "cancelled";

    target->onPadDropped (0, 2);
    // A3 was empty, so after the swap A1 must be empty too. A copy would have left the tone on
    // both pads.
    dialog.chooseSwap();
    EXPECT_EQ (pad (2).getSampleId(), "test:tone");
    EXPECT_TRUE (pad (0).getSampleId().isEmpty()) << "swapped";

    target->onPadDropped (2, 2);
    // Pad 40 does not exist, and the drop must be turned away before the dialog opens.
    target->onPadDropped (40, 2);
    EXPECT_FALSE (dialog.isVisible()) << "a pad on itself or out of range asks nothing";
    // A plug-in name that cannot be found is refused through the return value.
    EXPECT_FALSE (target->onHostedEffectDropped (2, "no such plug-in"));
}

TEST_F (MachineViewFaceServices, ThePadGridsTickAsksTheMuteStatesWithoutAllocating)
{
    auto& grid = view->getFaceplate()->getBottom().getPadGrid();
    view->getMasterControl()->toggleMute (1);
    // This tick carries the new mute state to the pad. It runs before the counter exists, so work
    // caused by the change itself is not counted.
    grid.timerCallback();
    EXPECT_TRUE (grid.getPad (1)->isMuted());
    EXPECT_FALSE (grid.getPad (0)->isMuted());
    AllocationCounter counter;
    // Nothing changes during these ticks, so they measure the cost of asking alone. Several are
    // run so that an allocation made on some ticks and not on others is more likely to show.
    for (int tick = 0; tick < 24; ++tick)
        grid.timerCallback();
    EXPECT_EQ (counter.allocations(), 0u);
}
