/*
 * Checks the mixer header strip: where its items lie, how they give way as the width shrinks,
 * which of them react, and what gets painted. A fixture sets every callback and logs calls in one
 * list, so a test presses items and compares the log in order. Presses go straight into the
 * header's mouseDown, with no window or message loop in between. Whether an item is enabled
 * depends on both its callback and the mix state, which is why most press tests choose a mix first
 * or deliberately leave it out.
 */
#include "ui/mixer/MixerHeaderComponent.h"

#include "ui/face/FaceTestSupport.h"
#include "ui/face/HelpTextCatalogue.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulo::test
{
namespace
{
    using Header = MixerHeaderComponent;

    // The veil's alpha is 140 of 255, so red comes to 253 * 115 / 255 + 189 * 140 / 255 = 217.9,
    // stored as 0xd9 (217).
    constexpr juce::uint32 veiledWhite = 0xffd9dddf; // FFFDFDFD under 8CBDC3C7

    /** A header with every callback set, each press recorded by name. */
    struct HeaderFixture
    {
        explicit HeaderFixture (int width = 1200)
        {
            parent.setBounds (0, 0, width, 46);
            parent.addAndMakeVisible (header);
            header.setBounds (0, 0, width, 46);
            // Builds a callback that logs a fixed name. It keeps the bare pointer, which is fine
            // for string literals, and the fixture's address, so the fixture must stay where it
            // was constructed.
            const auto record = [this] (const char* name)
            { return [this, name]
              { heard.push_back (name); }; };
            header.onBankClicked = record ("bank");
            header.onMixStep = [this] (int delta)
            { heard.push_back ("step " + juce::String (delta)); };
            header.onLoadClicked = record ("load");
            header.onAbClicked = record ("ab");
            header.onSaveClicked = record ("save");
            header.onExportClicked = record ("export");
            header.onMixNameClicked = record ("name");
            header.onMidiLearnClicked = record ("learn");
            header.onThemeClicked = record ("theme");
            header.onCloseClicked = record ("close");
        }

        // Sends a press without a release, since the items act on mouseDown.
        void press (Header::Item item)
        {
            const auto at = header.itemBounds (item).toFloat().getCentre();
            header.mouseDown (pointerEvent (header, at, at));
        }

        // Gives the header a named mix that can be stepped, which unlocks the stepping, name, load
        // and A/B items. With abActive set, some of them lock again.
        void selectMix (bool abActive = false)
        {
            Header::AbState s;
            s.hasMix = true;
            s.canStep = true;
            s.mixName = "Verse";
            s.abActive = abActive;
            header.setAbState (s);
        }

        // Declared before the header, so the header is destroyed first, while its parent still
        // exists.
        juce::Component parent;
        Header header;
        std::vector<juce::String> heard;
    };
} // namespace

TEST (MixerHeaderComponent, ItemsLieWhereTheLayoutPutsThemAt1200By46)
{
    HeaderFixture f;
    auto& h = f.header;
    // The right end is laid out from the width: the close item spans 1162 to 1200, and the help
    // item ends at 1154, 8 pixels before it. Both are centred in the height, (46 - 38) / 2 = 4.
    EXPECT_EQ (h.itemBounds (Header::closeItem), juce::Rectangle<int> (1162, 4, 38, 38)) << "S is 38";
    EXPECT_EQ (h.itemBounds (Header::helpItem), juce::Rectangle<int> (1116, 4, 38, 38));
    EXPECT_EQ (h.itemBounds (Header::title), juce::Rectangle<int> (12, 0, 110, 46));
    EXPECT_EQ (h.itemBounds (Header::bank), juce::Rectangle<int> (174, 8, 58, 30));
    EXPECT_EQ (h.itemBounds (Header::previousMix).getX(), 256);
    EXPECT_EQ (h.itemBounds (Header::mixNameField), juce::Rectangle<int> (294, 8, 190, 30));
    EXPECT_EQ (h.itemBounds (Header::nextMix).getX(), 492);
    EXPECT_EQ (h.itemBounds (Header::load).getX(), 530);
    EXPECT_EQ (h.itemBounds (Header::ab).getX(), 596);
    EXPECT_EQ (h.itemBounds (Header::save), juce::Rectangle<int> (662, 8, 64, 30));
    EXPECT_EQ (h.itemBounds (Header::exportItem), juce::Rectangle<int> (734, 8, 64, 30));
    EXPECT_EQ (h.itemBounds (Header::midiLearn), juce::Rectangle<int> (806, 8, 96, 30));
    EXPECT_EQ (h.itemBounds (Header::theme), juce::Rectangle<int> (910, 8, 30, 30));
    EXPECT_EQ (h.getCloseButton().getBounds(), h.itemBounds (Header::closeItem));
    EXPECT_EQ (h.getCloseButton().getComponentID(), "view.close");
    EXPECT_EQ (h.getHelpToggle().getBounds(), h.itemBounds (Header::helpItem));

    HeaderFixture narrow (900);
    // At 900 the help item starts at 816, so the row must end at 808. With the full field it would
    // end at 940, and the field gives up the 132 pixels of difference: 190 - 132 = 58.
    EXPECT_EQ (narrow.header.itemBounds (Header::mixNameField).getWidth(), 58);
}

TEST (MixerHeaderComponent, ACloseCornerInsetMovesTheRightEndAndEveryLimitLeft)
{
    HeaderFixture plain (1000), inset (1000);
    inset.parent.getProperties().set (closeCornerInsetProperty(), 40);
    // Setting a property on the parent does not lay the header out again, and the close button is
    // a real child whose bounds move only when they are set.
    inset.header.resized();
    for (const auto item : { Header::closeItem, Header::helpItem })
        EXPECT_EQ (inset.header.itemBounds (item), plain.header.itemBounds (item).translated (-40, 0)) << item;
    EXPECT_EQ (inset.header.itemBounds (Header::mixNameField).getWidth(), plain.header.itemBounds (Header::mixNameField).getWidth() - 40);
    EXPECT_EQ (inset.header.getCloseButton().getX(), plain.header.getCloseButton().getX() - 40);

    // An inset of 40 in a header 40 pixels wider must give the same rectangles as no inset at all.
    // The loop relies on the item enum running without gaps from title to closeItem.
    HeaderFixture wide (1200), wideInset (1240);
    wideInset.parent.getProperties().set (closeCornerInsetProperty(), 40);
    for (int item = Header::title; item <= Header::closeItem; ++item)
        EXPECT_EQ (wideInset.header.itemBounds (static_cast<Header::Item> (item)), wide.header.itemBounds (static_cast<Header::Item> (item))) << item;
}

TEST (MixerHeaderComponent, NarrowingShrinksThemeThenMidiLearnThenExportUntilTheyStopReacting)
{
    const struct
    {
        // The row's limit is the width minus 92: 84 up to the help item and a gap of 8. At 842 the
        // name field has shrunk to nothing, so later items stand 190 further left than at 1200.
        // Theme then starts at 720 and at width 830 is cut at 738, leaving 18. At 800 MIDI learn
        // runs from 616 to 708, leaving 92. At 680 export runs from 544 to 588, leaving 44.
        int width, exportW, learnW, themeW;
    } cases[] = { { 1200, 64, 96, 30 }, { 842, 64, 96, 30 }, { 830, 64, 96, 18 }, { 800, 64, 92, 0 }, { 700, 64, 0, 0 }, { 680, 44, 0, 0 }, { 630, 0, 0, 0 } };
    for (const auto& c : cases)
    {
        HeaderFixture f (c.width);
        EXPECT_EQ (f.header.itemBounds (Header::exportItem).getWidth(), c.exportW) << c.width;
        EXPECT_EQ (f.header.itemBounds (Header::midiLearn).getWidth(), c.learnW) << c.width;
        EXPECT_EQ (f.header.itemBounds (Header::theme).getWidth(), c.themeW) << c.width;
    }
    HeaderFixture f (630);
    // An item squeezed to zero width still has a position, and a press there must not trigger it.
    const auto gone = f.header.itemBounds (Header::exportItem);
    EXPECT_NE (f.header.itemAt (gone.getPosition()), Header::exportItem);
    f.press (Header::exportItem);
    EXPECT_TRUE (std::find (f.heard.begin(), f.heard.end(), "export") == f.heard.end());
}

TEST (MixerHeaderComponent, WithoutAMixTheMixControlsAreVeiledAndDeafWhileSaveStaysLive)
{
    const ScopedMachineAssets assets;
    HeaderFixture f;
    // The fixture has set all the callbacks, so it is the missing mix alone that disables these
    // items.
    for (const auto item : { Header::previousMix, Header::nextMix, Header::load, Header::ab, Header::mixNameField })
    {
        EXPECT_FALSE (f.header.isItemEnabled (item)) << item;
        f.press (item);
    }
    EXPECT_TRUE (f.heard.empty());
    f.press (Header::save);
    EXPECT_EQ (f.heard, std::vector<juce::String> { "save" });

    const auto image = snapshotOf (f.header);
    // Samples a pixel 3 in from the item's top left corner, which shows the fill, and any veil
    // over it, instead of the caption.
    const auto corner = [&] (Header::Item item)
    {
        const auto area = f.header.itemBounds (item);
        return image.getPixelAt (area.getX() + 3, area.getY() + 3).getARGB();
    };
    EXPECT_EQ (corner (Header::load), veiledWhite);
    EXPECT_EQ (corner (Header::ab), veiledWhite);
    EXPECT_EQ (corner (Header::previousMix), veiledWhite);
    EXPECT_EQ (corner (Header::save), 0xfffdfdfdu);
    EXPECT_EQ (corner (Header::exportItem), 0xfffdfdfdu);
    // The bank display below has this colour unveiled, so a different value here shows the veil
    // lying over the field.
    EXPECT_NE (corner (Header::mixNameField), 0xff459a90u) << "the veiled field";
    EXPECT_EQ (corner (Header::bank), 0xff459a90u);
}

TEST (MixerHeaderComponent, TextsFollowTheMixState)
{
    const ScopedMachineAssets assets;
    HeaderFixture blank, none, named, compared;
    Header::AbState emptyName;
    emptyName.hasMix = true;
    blank.header.setAbState (emptyName);
    named.selectMix();
    compared.selectMix (true);

    // Crops one item out of a picture of the whole header, less 2 pixels on each side to keep the
    // border out of the comparison.
    const auto region = [] (HeaderFixture& f, Header::Item item)
    { return snapshotOf (f.header).getClippedImage (f.header.itemBounds (item).reduced (2)); };
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    EXPECT_FALSE (same (region (none, Header::mixNameField), region (blank, Header::mixNameField))) << "\"No Mix\" is written";
    EXPECT_FALSE (same (region (named, Header::ab), region (compared, Header::ab))) << "A/B reads B while comparing";

    // Comparing locks loading and stepping even though the state has a mix and says it can step.
    // A/B stays live, so the comparison can be ended.
    EXPECT_TRUE (compared.header.isItemEnabled (Header::ab));
    EXPECT_FALSE (compared.header.isItemEnabled (Header::load));
    EXPECT_FALSE (compared.header.isItemEnabled (Header::previousMix));
    EXPECT_TRUE (named.header.isItemEnabled (Header::load));
}

TEST (MixerHeaderComponent, PressesActAtOnceAndUnsetCallbacksDisableTheirItems)
{
    HeaderFixture f;
    f.selectMix();
    f.press (Header::previousMix);
    EXPECT_EQ (f.heard, std::vector<juce::String> { "step -1" }) << "on the press, before any release";
    for (const auto item : { Header::nextMix, Header::bank, Header::mixNameField, Header::load, Header::ab, Header::save, Header::exportItem,
                             Header::midiLearn, Header::theme, Header::closeItem, Header::title, Header::helpItem })
        f.press (item);
    // Twelve items were pressed after the first, but the title and the help item log nothing, so
    // ten names follow "step -1".
    EXPECT_EQ (f.heard, (std::vector<juce::String> { "step -1", "step 1", "bank", "name", "load", "ab", "save", "export", "learn", "theme", "close" }));

    f.heard.clear();
    f.header.getCloseButton().mouseDown (pointerEvent (f.header.getCloseButton()));
    EXPECT_EQ (f.heard, std::vector<juce::String> { "close" }) << "the close button's own click";

    // Clearing a callback is enough to disable its item. The state is worked out when asked, so no
    // refresh call comes between.
    f.header.onLoadClicked = nullptr;
    f.header.onThemeClicked = nullptr;
    EXPECT_FALSE (f.header.isItemEnabled (Header::load));
    EXPECT_FALSE (f.header.isItemEnabled (Header::theme));
    f.heard.clear();
    f.press (Header::load);
    f.press (Header::theme);
    EXPECT_TRUE (f.heard.empty());
}

TEST (MixerHeaderComponent, HelpIdsAndItemLocalRepaints)
{
    HeaderFixture f;
    const auto at = [&] (Header::Item item)
    { return f.header.helpTargetAt (f.header.itemBounds (item).getCentre()); };
    EXPECT_EQ (at (Header::bank).id, "mixer.header.bank");
    EXPECT_EQ (at (Header::previousMix).id, "mixer.header.mix-prev");
    EXPECT_EQ (at (Header::theme).id, "mixer.header.theme");
    EXPECT_EQ (at (Header::load).id, "mixer.header.load") << "disabled items answer too";
    EXPECT_EQ (at (Header::midiLearn).bounds, f.header.itemBounds (Header::midiLearn));
    EXPECT_TRUE (at (Header::title).id.isEmpty());
    EXPECT_TRUE (at (Header::closeItem).id.isEmpty());
    // Relies on the items from bank to theme being consecutive in the enum, with the title and the
    // close item outside that range.
    for (int item = Header::bank; item <= Header::theme; ++item)
        EXPECT_TRUE (help::hasHelpText (at (static_cast<Header::Item> (item)).id)) << item;

    // Recording starts after the fixture's setup, so only the calls below count. The repeated
    // learn call changes nothing and adds no area, and the bank label adds none either, which
    // leaves one rectangle for learn and one for theme.
    auto& repaints = RepaintRecorder::installIn (f.header);
    f.header.setLearnActive (true);
    f.header.setLearnActive (true);
    f.header.setDarkMode (true);
    f.header.setBankLabel ("All");
    EXPECT_EQ (repaints.areas, (std::vector<juce::Rectangle<int>> { f.header.itemBounds (Header::midiLearn), f.header.itemBounds (Header::theme) }));
}

TEST (MixerHeaderComponent, TheTitleSetsTheFirstLetterInBold)
{
    const ScopedMachineAssets assets;
    HeaderFixture f;
    const auto image = snapshotOf (f.header);
    const auto bold = MachineAssets::europaBoldFont (27.0f);
    const auto regular = MachineAssets::europaFont (27.0f);
    // The title starts at x = 12, so its right edge is that plus a bold M and a regular "ixer".
    // The 3 pixel tolerance below covers glyph side bearings and antialiasing.
    const auto expectedRight = 12.0f + bold.getStringWidthFloat ("M") + regular.getStringWidthFloat ("ixer");
    // The rightmost ink of the title, read off the picture.
    int right = 0;
    const auto background = image.getPixelAt (5, 2);
    for (int y = 0; y < 46; ++y)
        for (int x = 12; x < 122; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getRed() < 0x60 && p.getGreen() < 0x60 && p.getBlue() < 0x60 && p != background)
                right = juce::jmax (right, x);
        }
    EXPECT_NEAR (static_cast<float> (right), expectedRight, 3.0f);
    EXPECT_GT (bold.getStringWidthFloat ("M"), regular.getStringWidthFloat ("M") - 0.01f);
}
} // namespace tulo::test
