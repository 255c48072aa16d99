/*
 * Checks the settings view as a whole: which tabs it offers, how clicks and Escape move through
 * it, where its parts lie, what is painted and which texts the rows show. Positions and texts are
 * read from the live components, painted parts by counting pixels of a colour in a snapshot. The
 * tab list depends on the kind of processor and on the shared audio store base, the badge on the
 * embedded settings scope. The tests that change the base or the scope undo this before they end.
 * The last test builds its own processors, because it walks the tabs of both deliverables.
 */
#include "ui/settings/SettingsViewTestSupport.h"

#include "processor/SettingsKeyTable.h"
#include "project/document/ProjectFolders.h"
#include "support/TemporaryFolder.h"
#include "ui/face/CloseAffordanceComponent.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/midi/MidiSettingsPanel.h"
#include "ui/midi/MidiSettingsTestSupport.h"
#include "ui/settings/MidiSettingsTab.h"

namespace
{
using tulo::SettingsView;
using Tab = SettingsView::Tab;
using SettingsViewFrame = tulo::test::SettingsViewFixture;

std::vector<Tab> tabsOf (const std::vector<SettingsView::TabInfo>& infos)
{
    // Keeps just the tab of each entry, in order, so that whole sidebars can be compared with one
    // ==.
    std::vector<Tab> tabs;
    for (const auto& info : infos)
        tabs.push_back (info.tab);
    return tabs;
}

/** Pixels in the area close to the colour (each channel within 24). */
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::uint32 argb)
{
    // The tolerance lets the blended edges of anti-aliased text count as ink. It is strict: a
    // channel that is off by 23 still counts, one off by 24 doesn't. Alpha is ignored, and the
    // area's right and bottom edges are exclusive.
    const juce::Colour wanted (argb);
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - wanted.getRed()) < 24 && std::abs (c.getGreen() - wanted.getGreen()) < 24 && std::abs (c.getBlue() - wanted.getBlue()) < 24)
                ++count;
        }
    return count;
}

// Serves as the view's parent and lends it a help model, which the test can switch on and watch.
// The model is a member, so the returned pointer is valid as long as the host lives.
struct HelpHost final : juce::Component, tulo::help::HelpModeHost
{
    tulo::help::HelpModeViewModel* getHelpModeViewModel() override { return &model; }
    tulo::help::HelpModeViewModel model;
};
} // namespace

TEST_F (SettingsViewFrame, TheSidebarOffersEachDeliverablesTabsInOrder)
{
    const std::vector<Tab> standalone { Tab::audio, Tab::engine, Tab::metronome, Tab::midi, Tab::appearance, Tab::turntable, Tab::library, Tab::files, Tab::plugins, Tab::help };
    EXPECT_EQ (tabsOf (SettingsView::visibleTabs (true)), standalone);
    auto plugin = standalone;
    // Help stays last, so Macros goes in front of it. That makes it index 9 of eleven, which the
    // label check below relies on.
    plugin.insert (plugin.end() - 1, Tab::macros);
    EXPECT_EQ (tabsOf (SettingsView::visibleTabs (false)), plugin);
    EXPECT_EQ (SettingsView::visibleTabs (false)[9].label, "Macros");

    // Storage only while there is a shared sample store; without one it falls back to the first tab.
    view->selectTab (Tab::storage);
    EXPECT_EQ (view->getCurrentTab(), Tab::audio);
    const auto base = tulo::test::createUniqueTemporaryFolder ("tulo-store-base");
    // The base is set outside the view and outlasts this test, so it is cleared again below;
    // otherwise later tests would see the Storage tab too.
    tulo::project::setAudioStoreBase (base);
    auto withStore = standalone;
    withStore.insert (withStore.end() - 1, Tab::storage);
    EXPECT_EQ (tabsOf (SettingsView::visibleTabs (true)), withStore);
    view->selectTab (Tab::storage);
    EXPECT_EQ (view->getCurrentTab(), Tab::storage);
    tulo::project::setAudioStoreBase ({});
    base.deleteRecursively();

    EXPECT_EQ (SettingsView::tabHelpId (Tab::turntable), "settings.tab.turntable");
    EXPECT_EQ (SettingsView::tabHelpId (static_cast<Tab> (10)), "");
}

TEST_F (SettingsViewFrame, ClicksOnTheSidebarSwitchTabsAndEscapeEndsHelpModeBeforeClosing)
{
    HelpHost host;
    host.setSize (800, 600);
    host.addAndMakeVisible (*view);
    view->open();
    EXPECT_EQ (view->getCurrentTab(), Tab::engine);
    EXPECT_TRUE (view->isTimerRunning());
    EXPECT_EQ (view->getTimerInterval(), SettingsView::refreshIntervalMs);

    // The sidebar of the plug-in build (the test processor): Metronome is the third tab.
    const auto metronome = view->getTabBounds()[2];
    view->mouseDown (tulo::test::settingsMouseEvent (*view, metronome.getCentre()));
    EXPECT_EQ (view->getCurrentTab(), Tab::metronome);
    EXPECT_EQ (view->helpTargetAt (metronome.getCentre()).id, "settings.tab.metronome");
    EXPECT_EQ (view->helpTargetAt (view->getCloseBounds().getCentre()).id, "view.close");

    // With help mode on, the first Escape ends the mode and leaves the view open; the next plain
    // Escape closes it. Escape with Shift in between is not consumed and changes nothing.
    host.model.setEnabled (true);
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (host.model.isEnabled());
    EXPECT_TRUE (view->isVisible());
    EXPECT_FALSE (view->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (view->isVisible());
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (view->isVisible());
    EXPECT_FALSE (view->isTimerRunning());

    // Reopened, it keeps its tab; the close box closes it too.
    view->open();
    EXPECT_EQ (view->getCurrentTab(), Tab::metronome);
    view->mouseDown (tulo::test::settingsMouseEvent (*view, view->getCloseBounds().getCentre()));
    EXPECT_FALSE (view->isVisible());
    // The view belongs to the fixture and outlives the local host, so it is detached before the
    // host goes out of scope.
    host.removeChildComponent (view.get());
}

TEST_F (SettingsViewFrame, TheFrameShowsItsHeaderSidebarAndProjectBadge)
{
    view->setVisible (true);
    EXPECT_EQ (view->getTabBounds()[0], juce::Rectangle<int> (8, 52, 134, 38));
    EXPECT_EQ (view->getCloseBounds(), juce::Rectangle<int> (760, 8, 28, 28));
    auto image = view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (400, 20).getARGB(), 0xff343434u);
    EXPECT_EQ (image.getPixelAt (400, 43).getARGB(), 0xff2796ddu);
    EXPECT_EQ (image.getPixelAt (75, 595).getARGB(), 0xff1e1e1eu);
    // The current tab (Engine) is drawn in the accent, the others in the plain text colour.
    EXPECT_GT (pixelsNear (image, view->getTabBounds()[1], 0xff2796dd), 20);
    EXPECT_EQ (pixelsNear (image, view->getTabBounds()[0], 0xff2796dd), 0);
    EXPECT_GT (pixelsNear (image, view->getTabBounds()[0], 0xffcccccc), 20);
    // The title's ink lies in the header's left part.
    EXPECT_GT (pixelsNear (image, { 16, 0, 120, 42 }, 0xffcccccc), 20);
    // The badge's bounds can be asked for while it isn't shown, so the missing accent pixels prove
    // that nothing is painted there yet.
    EXPECT_EQ (pixelsNear (image, view->fromProjectBadgeBounds(), 0xff2796dd), 0);

    // Builds the settings a project would carry, an engine branch with a bit depth of 8. Applying
    // them doesn't update the view by itself in this test; the timer tick below does.
    juce::ValueTree projectSettings (tulo::ids::settings);
    projectSettings.appendChild (juce::ValueTree (tulo::ids::engine, { { tulo::ids::engineBitDepth, 8 } }), nullptr);
    p().getEmbeddedSettingsScope().apply (projectSettings, p().getEngineSettingsTarget());
    view->timerCallback();
    EXPECT_TRUE (view->isFromProjectActive());
    const auto badge = view->fromProjectBadgeBounds();
    image = view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);
    // The badge is filled with the accent but carries white text, so a third of its area is enough
    // to prove the fill.
    EXPECT_GT (pixelsNear (image, badge, 0xff2796dd), badge.getWidth() * badge.getHeight() / 3);
    EXPECT_GT (pixelsNear (image, badge.reduced (8, 4), 0xffffffff), 10);
    EXPECT_EQ (view->helpTargetAt (badge.getCentre()).id, "settings.from-project");
    EXPECT_LT (badge.getRight(), view->getHelpButton().getX());
    // The dialogs lie hidden over the whole view; the text prompt confirms with "Add".
    EXPECT_FALSE (view->getConfirmDialog().isVisible());
    EXPECT_EQ (view->getConfirmDialog().getBounds(), view->getLocalBounds());
    EXPECT_EQ (view->getRenameDialog().getRenameButton().getButtonText(), "Add");
    p().getEmbeddedSettingsScope().restore();
}

TEST_F (SettingsViewFrame, NarrowWindowsAndAParentsCornerInsetMoveTheFrame)
{
    // The sidebar keeps its full tab width of 134 here, which leaves no room for the rows. The
    // viewport must stop at 0 and the content at 10 or more, so that neither gets a negative
    // width.
    view->setSize (150, 400);
    EXPECT_EQ (view->getViewport().getWidth(), 0);
    EXPECT_GE (view->getContent().getWidth(), 10);
    EXPECT_EQ (view->getTabBounds()[0].getWidth(), 134);

    // Tabs beyond the height are still listed, with no height.
    view->setSize (800, 200);
    // Eleven tabs of 38 px need 418 px, more than the whole height of 200. The list still has an
    // entry for each tab, so its indices go on matching the tab order.
    EXPECT_EQ (view->getTabBounds().size(), 11);
    EXPECT_EQ (view->getTabBounds().getLast().getHeight(), 0);

    juce::Component parent;
    parent.getProperties().set (tulo::closeCornerInsetProperty(), 12);
    parent.addChildComponent (*view);
    // The new size makes the view lay itself out again, now with the parent's inset of 12. The
    // close box normally starts 40 px from the right edge and now starts at 40 + 12 = 52; the help
    // button lies another 40 px further left.
    view->setSize (700, 500);
    EXPECT_EQ (view->getCloseBounds(), juce::Rectangle<int> (700 - 52, 8, 28, 28));
    EXPECT_EQ (view->getHelpButton().getBounds(), juce::Rectangle<int> (700 - 92, 8, 28, 28));
    parent.removeChildComponent (view.get());
}

TEST_F (SettingsViewFrame, DescriptorTabsStackPlainRowsAndHeadingsStackByEntries)
{
    selectTab (Tab::metronome);
    const auto captions = contentChildren<juce::Label>();
    ASSERT_EQ (captions.size(), 5u);
    EXPECT_EQ (view->contentHeight (0), 40 * 5 + 12);
    const auto contentWidth = view->getContent().getWidth();
    for (size_t i = 0; i < captions.size(); ++i)
    {
        EXPECT_EQ (captions[i]->getY(), 40 * static_cast<int> (i));
        EXPECT_LE (captions[i]->getWidth(), contentWidth * 55 / 100);
    }
    EXPECT_EQ (captions[0]->getText(), "Mode");
    EXPECT_LE (rowControl (tulo::ids::metronomeSound)->getWidth(), 260 - 8);

    // A narrow content cuts the captions at 55 %.
    view->setSize (300, 600);
    // Index 3 is "Count-In Bars", a caption long enough to reach the limit at this width, so its
    // width equals the 55 % exactly.
    EXPECT_EQ (contentChildren<juce::Label>()[3]->getWidth(), view->getContent().getWidth() * 55 / 100);

    view->setSize (800, 600);
    selectTab (Tab::engine);
    auto headings = contentChildren<tulo::ui::SettingsSectionHeader>();
    ASSERT_EQ (headings.size(), 5u);
    EXPECT_EQ (headings[0]->getY(), 6);
    EXPECT_EQ (headings[0]->getHeight(), 22);
    // 11 engine rows (the plug-in build has them all) of 32 px, then 22 px before "Export".
    EXPECT_EQ (headings[1]->getY(), 6 + 22 + 11 * 32 + 22);
    // Headings 28 + 4 x 44, rows 11 + 4 + 1 + 1 + 2, two buttons; the details take nothing.
    const auto folded = 12 + 28 + 4 * 44 + (11 + 4 + 1 + 1 + 2) * 32 + 2 * 32;
    // The first heading takes 6 + 22 = 28 px and the later ones 22 + 22 = 44 each. The sum is 12 +
    // 28 + 176 + 19 x 32 + 64 = 888.
    EXPECT_EQ (view->contentHeight (0), folded);
    EXPECT_FALSE (rowControl (tulo::ids::inputSaturationEnabled)->isVisible());
    EXPECT_FALSE (contentChildren<juce::Component>().empty());

    auto* input = dynamic_cast<juce::TextButton*> (view->getContent().findChildWithID ("settings.engine.advanced"));
    ASSERT_NE (input, nullptr);
    tulo::test::clickOn (*input);
    EXPECT_EQ (input->getButtonText(), "Advanced (hide)");
    // Unfolding adds five sub-headings of 35 px and thirteen rows of 32 px: 175 + 416 = 591, so
    // the content grows from 888 to 1479. Folding must take away exactly the same amount.
    EXPECT_EQ (view->contentHeight (0), folded + 5 * 35 + 13 * 32);
    auto shownSubHeadings = 0;
    for (auto* sub : contentChildren<tulo::AppSubSectionHeader>())
        shownSubHeadings += sub->isVisible() ? 1 : 0;
    EXPECT_EQ (shownSubHeadings, 5);
    auto* saturation = rowControl (tulo::ids::inputSaturationEnabled);
    EXPECT_TRUE (saturation->isVisible());
    // Indented by 18: the caption starts there.
    EXPECT_EQ (rowCaption (tulo::ids::inputSaturationEnabled)->getX(), 18);
    // The two stages fold separately, so opening the input details must leave the output details
    // hidden.
    EXPECT_FALSE (rowControl (tulo::ids::outputSaturationEnabled)->isVisible());
    EXPECT_EQ (view->getContent().getHeight(), folded + 5 * 35 + 13 * 32);

    tulo::test::clickOn (*input);
    EXPECT_EQ (input->getButtonText(), "Advanced...");
    EXPECT_EQ (view->contentHeight (0), folded);
    EXPECT_FALSE (saturation->isVisible());
}

TEST (SettingsLook, HeadingsUnderlineTheirTextAndButtonFacesStopAt15)
{
    const auto underline = [] (const juce::String& title)
    {
        tulo::ui::SettingsSectionHeader header (title);
        // At a height of 29 the line crosses pixel row 27. Counting accent pixels in that single
        // row therefore gives the underline's length, which has to grow with the title.
        header.setSize (300, 29);
        const auto image = header.createComponentSnapshot (header.getLocalBounds(), true, 1.0f);
        return pixelsNear (image, { 0, 27, 300, 1 }, 0xff2796dd);
    };
    EXPECT_EQ (underline (""), 1);
    const auto engine = underline ("Engine");
    EXPECT_GT (engine, 30);
    EXPECT_GT (underline ("Output Stage"), engine + 30);

    tulo::SettingsLookAndFeel look;
    juce::TextButton button;
    // The face is 0.6 of the button's height with a limit of 15: 20 gives 12, 25 gives exactly 15,
    // and 40 would give 24 but stays at 15.
    for (const auto& [height, face] : { std::pair { 20, 12.0f }, std::pair { 25, 15.0f }, std::pair { 40, 15.0f } })
        EXPECT_FLOAT_EQ (look.getTextButtonFont (button, height).getHeight(), face) << height;
    EXPECT_EQ (look.findColour (juce::ComboBox::outlineColourId).getARGB(), 0xff2796ddu);
    EXPECT_EQ (look.findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xff333333).brighter (0.3f));
}

TEST_F (SettingsViewFrame, EachDescriptorTabShowsItsKeysCaptionsInTableOrder)
{
    struct Case
    {
        Tab tab;
        juce::StringArray captions;
    };
    for (const auto& c : { Case { Tab::metronome, { "Mode", "Rate", "Gain", "Count-In Bars", "Sound" } },
                           Case { Tab::midi, { "Pad Mapping", "MIDI Out Pad Mapping", "Send MIDI Clock", "Clock Sync Source" } },
                           Case { Tab::turntable, { "Reverse Crossfader" } },
                           Case { Tab::library, { "Auto-Preview on Select", "Preview Volume" } } })
    {
        selectTab (c.tab);
        juce::StringArray shown;
        for (auto* caption : contentChildren<juce::Label>())
            shown.add (caption->getText());
        EXPECT_EQ (shown, c.captions) << SettingsView::tabHelpId (c.tab);
        // The MIDI tab's page follows its rows.
        const auto* panel = tulo::test::panelOf<tulo::MidiSettingsTab> (*view);
        EXPECT_EQ (panel != nullptr, c.tab == Tab::midi);
        // Plain rows take 40 px each plus 12 at the end: 212 for Metronome's five, 52 for
        // Turntable's one. The MIDI tab has 4 x 40 + 12 = 172 and its panel's own height on top.
        EXPECT_EQ (view->contentHeight (0), 40 * c.captions.size() + 12 + (panel != nullptr ? panel->contentHeight() : 0));
    }
    // The output device and the controller lights are chosen in the MIDI panel, not here.
    selectTab (Tab::midi);
    EXPECT_EQ (rowControl (tulo::ids::apcLedColor), nullptr);
    EXPECT_EQ (rowControl (tulo::ids::midiOutputDevice), nullptr);
}

namespace
{
/** A settings key, or a text written like one (a lower-case start, a capital inside, letters
    and digits only): what a row shows when its label is missing. */
bool readsAsKey (const juce::String& text)
{
    // The table comes first because it also catches keys without a capital, which the spelling
    // test below lets pass as ordinary words.
    for (const auto& spec : tulo::settingsKeyTable())
        if (text == spec.key.toString())
            return true;
    // By spelling, "engineBitDepth" reads as a key. "Mode" doesn't, for its capital start, and
    // neither does "Count-In Bars", for its hyphen and space.
    return text.isNotEmpty() && juce::CharacterFunctions::isLowerCase (text[0]) && text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
           && text != text.toLowerCase();
}

/** Every text a user reads in the component and its children: labels and button captions. */
void collectTexts (juce::Component& component, juce::StringArray& texts)
{
    // Visibility isn't checked, so the texts of folded rows are collected too. The walk goes into
    // the children of each component, which also reaches the label inside a combo box and so its
    // current choice.
    if (auto* label = dynamic_cast<juce::Label*> (&component))
        texts.add (label->getText());
    if (auto* button = dynamic_cast<juce::Button*> (&component))
        texts.add (button->getButtonText());
    for (auto* child : component.getChildren())
        collectTexts (*child, texts);
}
} // namespace

TEST (SettingsViewRowLabels, EveryRowOfEveryTabReadsAsWordsNeverAsAKey)
{
    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        // The scope has to exist before the processor is built, so that the processor comes up as
        // the standalone kind. Being declared first, it is also destroyed last, after the view and
        // the fixture. For the plug-in it is null.
        const auto scope = standalone ? std::make_unique<tulo::test::StandaloneProcessorScope>() : nullptr;
        tulo::test::ProcessorFixture f;
        f.p().getSettingsStore().set (tulo::ids::loadStockSamplesOnStartup, false);
        SettingsView view (f.p());
        view.setSize (1000, 700);
        for (const auto& info : view.visibleTabs())
        {
            view.selectTab (info.tab);
            // selectTab falls back to another tab when the wanted one isn't available; without
            // this check the loop could examine the wrong rows under this tab's name.
            ASSERT_EQ (view.getCurrentTab(), info.tab);
            int rows = 0;
            for (auto* child : view.getContent().getChildren())
                if (auto* caption = dynamic_cast<juce::Label*> (child); caption != nullptr && caption->getComponentID().startsWith ("setting."))
                {
                    ++rows;
                    EXPECT_TRUE (caption->getText().isNotEmpty()) << info.label << ": " << caption->getComponentID();
                }
            juce::StringArray texts;
            collectTexts (view.getContent(), texts);
            for (const auto& text : texts)
                EXPECT_FALSE (readsAsKey (text)) << info.label << " shows \"" << text << "\"";
            if (info.tab == Tab::midi)
            {
                // If the caption ids lost their "setting." prefix, the loop above would find no
                // rows and pass without checking one. The MIDI tab is known to have rows, so a
                // count of 0 there gives that away.
                EXPECT_GT (rows, 0) << "the walk reaches the descriptor rows";
            }
        }
    }
}
