/*
 * Drives an effect picker as a user would, with synthetic mouse presses, search text and keys,
 * then checks the rows it shows and the callbacks it fires. Most tests go through a fixture that
 * feeds the picker a model built from a small plug-in list and records what was chosen, starred or
 * dismissed. Clicks that open a group change the row positions, so a test looks a row up by its
 * label again after such a step. Search text arrives through the message loop and has to be waited
 * for.
 */
#include "ui/rack/EffectPickerComponent.h"

#include "effects/EffectCatalogue.h"
#include "hosting/PluginBrowserModel.h"
#include "hosting/PluginListStore.h"
#include "ui/plugins/PluginBrowserTestSupport.h"
#include "ui/rack/RackPresets.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    using Row = EffectPickerComponent::DisplayRow;

    // The fill expected on the Add pill; accentPixels() counts the pixels close to it.
    const juce::Colour accent { 0xff2796dd };

    /** A picker over the rack's built-ins and a few plug-in effects, with every callback of
        effect mode wired to counters. */
    struct PickerFixture
    {
        // The list and the callbacks are in place before show(), so the first rows are already
        // built from them. The lambdas hold this, so a fixture must stay where it was constructed
        // and not be copied or moved.
        explicit PickerFixture (int width = 600, int height = 700)
        {
            // Name and maker are the same while the format differs, so the entries merge into one
            // row per plug-in: Duo Comp with two formats and Tri Verb with three. The format test
            // depends on exactly these counts.
            known.addType (pluginDescription ("Duo Comp", "Acme", "VST3", "/p/duo.vst3"));
            known.addType (pluginDescription ("Duo Comp", "Acme", "AudioUnit", "/p/duo.component"));
            known.addType (pluginDescription ("Tri Verb", "Acme", "VST3", "/p/tri.vst3"));
            known.addType (pluginDescription ("Tri Verb", "Acme", "AudioUnit", "/p/tri.component"));
            known.addType (pluginDescription ("Tri Verb", "Acme", "LADSPA", "/p/tri.so"));

            picker.modelProvider = [this] (const juce::String& search)
            {
                std::vector<int> types;
                // Keeps the catalogue's order but drops two types, so the built-in section here is
                // shorter than the one the real rack shows.
                for (const auto type : effectCatalogue::pickerOrder())
                    if (type != EffectType::monoMaker && type != EffectType::hostedPlugin)
                        types.push_back (static_cast<int> (type));
                // The model builder hands types around as plain ints, so this turns a catalogue
                // function taking an EffectType into one taking an int. The inner lambda copies
                // the function, which keeps it usable after asType has returned.
                const auto asType = [] (auto function)
                { return [function] (int type)
                  { return function (static_cast<EffectType> (type)); }; };
                return buildCategorisedPickerModel ({}, types, asType (&effectCatalogue::brandedName), cache, known, {}, search, favourites,
                                                    asType (&effectCatalogue::kindLabel), asType (&effectCatalogue::displayName));
            };
            picker.onBuiltInChosen = [this] (EffectType type)
            { chosenTypes.push_back (type); };
            picker.onPluginChosen = [this] (const juce::String& id)
            { chosenPlugins.add (id); };
            picker.onDismiss = [this]
            { ++dismissals; };
            // The key is made of group and name without the format, so one star stands for a
            // plug-in in all its formats. The provider passes the same favourites array to the
            // model, which closes the loop from star to row.
            picker.onFavouriteToggled = [this] (const juce::String& group, const juce::String& name, bool on)
            {
                const auto key = hosted::pluginIdentityKey (group, name);
                if (on)
                    favourites.addIfNotAlreadyThere (key);
                else
                    favourites.removeString (key);
            };
            picker.setBounds (0, 0, width, height);
            picker.show();
        }

        // Gives the first row with this label, or -1 if there is none. A negative kind accepts any
        // row; otherwise 0 is a section header, 1 a group and 2 an item, which tells a group from
        // an item of the same name.
        int indexOf (const juce::String& label, int kind = -1) const
        {
            const auto& rows = picker.getRows();
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].label == label && (kind < 0 || rows[i].kind == kind))
                    return static_cast<int> (i);
            return -1;
        }

        // A missing label fails the test but does not stop it: the index is raised from -1 to 0
        // and the first row is returned. The result refers into the picker's own rows, so copy it
        // if it must outlast a click that rebuilds them.
        const Row& row (const juce::String& label, int kind = -1) const
        {
            const auto index = indexOf (label, kind);
            EXPECT_GE (index, 0) << label;
            return picker.getRows()[static_cast<size_t> (juce::jmax (0, index))];
        }

        juce::StringArray labels() const
        {
            juce::StringArray texts;
            for (const auto& r : picker.getRows())
                texts.add (r.label);
            return texts;
        }

        // The release event also carries the position of the press, which lets the rows compare
        // the two points and tell a click from a drag.
        void press (juce::Point<int> down, juce::Point<int> up)
        {
            auto& rows = picker.getRowsComponent();
            rows.mouseDown (mouseEventAt (rows, down, down));
            rows.mouseUp (mouseEventAt (rows, up, down));
        }

        void clickAt (juce::Point<int> point) { press (point, point); }

        // The x is fixed at 80 so that the click meets the body of the row and not its star,
        // format chip or Add pill, which react in their own way.
        void clickRow (const juce::String& label, int kind = -1) { clickAt (row (label, kind).bounds.getCentre().withX (80)); }

        // The provider reads this list, the cache and the favourites, so the three are declared
        // before the picker and destroyed after it.
        juce::KnownPluginList known;
        PluginBrowserModelCache cache;
        juce::StringArray favourites;
        EffectPickerComponent picker;
        std::vector<EffectType> chosenTypes;
        juce::StringArray chosenPlugins;
        int dismissals = 0;
    };

    // Counts pixels whose channels each differ from the accent by less than 8; its red is 39, so
    // 32 to 46 pass. Clipping to the image first makes an area outside it count 0.
    int accentPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                count += std::abs (c.getRed() - accent.getRed()) < 8 && std::abs (c.getGreen() - accent.getGreen()) < 8
                                 && std::abs (c.getBlue() - accent.getBlue()) < 8
                             ? 1
                             : 0;
            }
        return count;
    }
} // namespace

// Headers get their count appended, so "Favorites" with no entries reads "Favorites (0)". One list
// comparison then covers the order, the counts and the notes together.
TEST (EffectPicker, WithoutAProviderShowsTheThreeEmptySectionsAndTheirNotes)
{
    EffectPickerComponent picker;
    bool listEmpty = true;
    picker.isPluginListEmpty = [&listEmpty]
    { return listEmpty; };
    picker.setBounds (0, 0, 600, 700);
    picker.show();

    juce::StringArray labels;
    for (const auto& row : picker.getRows())
        labels.add (row.label + (row.kind == 0 ? " (" + juce::String (row.count) + ")" : juce::String()));
    EXPECT_EQ (labels, juce::StringArray ({ "Favorites (0)", "Tap a star to add a favorite", "Built-in FX (0)", "Plugin FX (0)",
                                            "No plugins - scan in Settings > Plugins" }));

    // The lambda captured the flag by reference, but the rows change only when refresh() asks
    // again. Five rows become four, which leaves the plug-in header last.
    listEmpty = false;
    picker.refresh();
    EXPECT_EQ (picker.getRows().size(), 4u) << "the scan note only while the list is empty";
    EXPECT_EQ (picker.getRows().back().label, "Plugin FX");
}

TEST (EffectPicker, InstrumentModeShowsOnlyThePluginsWithoutStars)
{
    PickerFixture f;
    // A favourite is stored first, so a Favorites section left in place would have something to
    // show and be caught by the section check below.
    f.favourites.add (hosted::pluginIdentityKey ("Acme", "Duo Comp"));
    f.picker.showBuiltIns = false;
    f.picker.onFavouriteToggled = nullptr;
    f.picker.refresh();

    for (const auto& row : f.picker.getRows())
    {
        EXPECT_EQ (row.section, 1) << row.label;
        EXPECT_TRUE (f.picker.starBounds (row).isEmpty()) << row.label;
    }
    EXPECT_EQ (f.picker.getRows().front().label, "Plugin FX");
}

TEST (EffectPicker, ASearchWithoutMatchesNotesOpenSectionsAndKeepsCollapsedOnes)
{
    PickerFixture f;
    f.clickRow ("Built-in FX", 0);
    ASSERT_FALSE (f.row ("Built-in FX", 0).expanded);

    f.picker.getSearchBox().setText ("zzzz-nothing", juce::sendNotification);
    ASSERT_TRUE (pumpUntil ([&f]
                            { return f.indexOf ("No matches") >= 0; }))
        << "the search box tells its change later";
    EXPECT_EQ (f.labels().joinIntoString ("|"), "Favorites|No matches|Built-in FX|Plugin FX|No matches");

    // No group was clicked open in this test, so finding Tri Verb as an item of kind 2 proves that
    // the search itself opened its group.
    f.picker.getSearchBox().setText ("verb", juce::sendNotification);
    ASSERT_TRUE (pumpUntil ([&f]
                            { return f.indexOf ("Tri Verb", 2) >= 0; }))
        << "every group is open while searching";
    EXPECT_LT (f.indexOf ("All"), 0) << "aggregate groups are hidden while searching";
}

TEST (EffectPicker, ClicksSelectThenChooseAndMovedOrStrayPressesDoNothing)
{
    PickerFixture f;
    f.clickRow ("Reverb", 1);
    // Item rows are 44 pixels high, so 22 below the group header is the middle of its first item.
    // With a header ending at y 200 that is 222, and 44 further, at 266, lies the next row.
    const auto item = f.row ("Reverb", 1).bounds.getBottom() + 22;
    const juce::Point<int> onItem (80, item);
    // The first item directly follows its group header. This is a reference into the picker's rows
    // and is read until the end of the test, so no step in between may rebuild them.
    const auto& reverbRow = f.picker.getRows()[static_cast<size_t> (f.picker.getRows().size() > 0 ? f.indexOf ("Reverb", 1) + 1 : 0)];
    ASSERT_EQ (reverbRow.kind, 2);

    f.press (onItem, onItem + juce::Point<int> (7, 0));
    EXPECT_TRUE (f.picker.getSelectedKey().isEmpty()) << "moved more than 6 pixels";
    f.press (onItem, { 80, item + 44 });
    EXPECT_TRUE (f.picker.getSelectedKey().isEmpty()) << "released over another row";

    const auto star = f.picker.starBounds (reverbRow);
    ASSERT_FALSE (star.isEmpty());
    // A press that began on the star and left it must not fall through to the row either, hence
    // the check of the selection as well.
    f.press (star.getCentre(), star.getCentre() - juce::Point<int> (0, 17));
    EXPECT_TRUE (f.favourites.isEmpty()) << "a star released outside it";
    EXPECT_TRUE (f.picker.getSelectedKey().isEmpty());

    // A shift of (4, 3) is 5 pixels long, within the limit of 6, so it still counts as a click.
    // The first click only selects; choosing takes a second one.
    f.press (onItem, onItem + juce::Point<int> (4, 3));
    EXPECT_EQ (f.picker.getSelectedKey(), reverbRow.key);
    EXPECT_TRUE (f.chosenTypes.empty());
    auto& rows = f.picker.getRowsComponent();
    const auto pill = f.picker.addButtonBounds (reverbRow);
    // Half of the area is enough, since the pill's text and edges are not in the accent colour.
    EXPECT_GT (accentPixels (rows.createComponentSnapshot (rows.getLocalBounds()), pill), pill.getWidth() * pill.getHeight() / 2) << "the Add pill";
    EXPECT_EQ (f.picker.getRowsComponent().helpTargetAt (pill.getCentre()).id, "picker.add");
    EXPECT_EQ (f.picker.getRowsComponent().helpTargetAt ({ reverbRow.bounds.getX() + 90, item }).id, "effect.reverb");

    f.clickAt (pill.getCentre());
    ASSERT_EQ (f.chosenTypes.size(), 1u);
    EXPECT_EQ (f.chosenTypes.front(), EffectType::reverb);
}

TEST (EffectPicker, TwoFormatsToggleOnTheChipAndThreeOpenAMenu)
{
    PickerFixture f;
    f.clickRow ("Acme", 1);
    // Taken by value, unlike the reference row() returns, so its ids and bounds stay readable
    // after the clicks below.
    const auto duo = f.row ("Duo Comp", 2);
    ASSERT_EQ (duo.formats.size(), 2);
    const auto chip = f.picker.formatChipBounds (duo);
    f.clickAt (chip.getCentre());
    EXPECT_EQ (f.row ("Duo Comp", 2).formatIndex, 1);
    EXPECT_TRUE (f.picker.getSelectedKey().isEmpty()) << "a chip press is no selection";
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    f.clickAt (chip.getCentre());
    EXPECT_EQ (f.row ("Duo Comp", 2).formatIndex, 0);

    // The first click selects the row and the second chooses it. The format is back at index 0 by
    // now, so the id passed on must be the first of the row's ids.
    f.clickRow ("Duo Comp", 2);
    f.clickRow ("Duo Comp", 2);
    ASSERT_EQ (f.chosenPlugins.size(), 1);
    EXPECT_EQ (f.chosenPlugins[0], duo.pluginIds[0]);

    const auto tri = f.row ("Tri Verb", 2);
    ASSERT_EQ (tri.formats.size(), 3);
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "a pop-up menu needs a display";
    f.clickAt (f.picker.formatChipBounds (tri).getCentre());
    EXPECT_EQ (f.row ("Tri Verb", 2).formatIndex, 0) << "the menu chooses, the click does not";
    // The call returns true if it closed a menu, which proves one was open and also keeps it from
    // staying up into the next test.
    EXPECT_GT (juce::PopupMenu::dismissAllActiveMenus() ? 1 : 0, 0) << "a menu was open";
}

TEST (EffectPicker, OpeningAGroupScrollsItJustIntoViewAndAFavouriteKeepsTheScroll)
{
    PickerFixture f (600, 400);
    auto& viewport = f.picker.getViewport();
    const auto viewHeight = viewport.getViewHeight();
    viewport.setViewPosition (0, 100);

    const auto reverb = f.row ("Reverb", 1).bounds;
    // The header must be wholly in view before the click, so that any later change of the position
    // comes from opening the group.
    ASSERT_GT (reverb.getY(), 100);
    ASSERT_LT (reverb.getBottom(), 100 + viewHeight);
    f.clickAt (reverb.getCentre().withX (80));
    // The opened group ends one 44-pixel item below its header, and the view moves only until that
    // end meets its lower edge. With an end at 500 and a view 300 high, the position is 200.
    const auto bottom = f.row ("Reverb", 1).bounds.getBottom() + 44;
    EXPECT_EQ (viewport.getViewPositionY(), bottom - viewHeight);

    const auto all = f.row ("All", 1).bounds;
    // The header starts 10 pixels below the top of the view. Scrolling on to the group's last item
    // would push the header out, so the position stops at the header's top.
    viewport.setViewPosition (0, all.getY() - 10);
    f.clickAt (all.getCentre().withX (80));
    EXPECT_EQ (viewport.getViewPositionY(), all.getY()) << "never past the group's header";

    viewport.setViewPosition (0, all.getY() + 300);
    // Read back rather than assumed, because the viewport limits a requested position to the range
    // it can scroll.
    const auto scrolled = viewport.getViewPositionY();
    const auto firstItem = f.picker.getRows()[static_cast<size_t> (f.indexOf ("All", 1) + 8)];
    const auto star = f.picker.starBounds (firstItem);
    f.clickAt (star.getCentre());
    EXPECT_EQ (f.favourites.size(), 1);
    EXPECT_EQ (viewport.getViewPositionY(), scrolled);
}

TEST (EffectPicker, PanelSizeHelpAndDismissal)
{
    PickerFixture tall (600, 300);
    EXPECT_EQ (tall.picker.getPanelBounds().getHeight(), 240);
    PickerFixture wide (1000, 700);
    EXPECT_EQ (wide.picker.getPanelBounds().getWidth(), 540);

    const auto header = wide.row ("Built-in FX", 0).bounds;
    EXPECT_EQ (wide.picker.getRowsComponent().helpTargetAt ({ 50, header.getCentreY() }).id, "picker.category");
    EXPECT_EQ (wide.picker.helpTargetAt (wide.picker.getCloseBounds().getCentre()).id, "view.close");

    // Escape, a press outside the panel and a press on the close area each dismiss once. The
    // callback only counts and hides nothing, so the same picker can take all three in turn.
    wide.picker.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    wide.picker.mouseDown (mouseEventAt (wide.picker, { 5, 5 }, { 5, 5 }));
    const auto close = wide.picker.getCloseBounds().getCentre();
    wide.picker.mouseDown (mouseEventAt (wide.picker, close, close));
    EXPECT_EQ (wide.dismissals, 3);
    const auto inside = wide.picker.getPanelBounds().getCentre();
    wide.picker.mouseDown (mouseEventAt (wide.picker, inside, inside));
    // Returning false tells JUCE that the key was not used, so it can go on to a parent component.
    EXPECT_FALSE (wide.picker.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (wide.dismissals, 3);
}
} // namespace tulo::test
