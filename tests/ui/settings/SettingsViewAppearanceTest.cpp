/*
 * Drives the appearance tab of the settings view: image pickers, texture controls, LCD colours,
 * button colours and the shortcut hint switch. The fixture points the view at image libraries in a
 * temporary folder and replaces the machine snapshot with a counted one of fixed size. Tests act
 * on the controls and then check the stored settings, the library's index file or the painted
 * pixels. The page is rebuilt whenever its tab is selected, so tests that change settings directly
 * switch to the engine tab and back before looking.
 */
#include "ui/settings/SettingsViewTestSupport.h"

#include "support/MessagePump.h"
#include "support/TemporaryFolder.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/ShortcutHintBadge.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/settings/AppearanceSettingsTab.h"
#include "ui/settings/ButtonsPadsSection.h"
#include "ui/settings/CustomImageLibrary.h"
#include "ui/settings/ImagePickerSection.h"
#include "ui/settings/LcdAppearanceSection.h"
#include "ui/settings/MachineTextureSection.h"

namespace tulo::test
{
namespace
{
    void writePng (const juce::File& file, juce::Colour colour, int w = 40, int h = 30)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), colour);
        // juce::FileOutputStream appends to a file that exists, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        // A failed ASSERT leaves this helper only; the calling test carries on.
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    void runMessages (int ms = 30) { pumpFor (ms); }

    /** The settings view on its appearance tab, with both image libraries in a temporary folder. */
    struct AppearanceFixture : SettingsViewFixture
    {
        AppearanceFixture()
        {
            backgrounds = CustomImageLibrary::makeBackgroundLibrary (folder.getChildFile ("Backgrounds"));
            textures = CustomImageLibrary::makeTextureLibrary (folder.getChildFile ("Textures"));
            // The view gets plain pointers while the fixture keeps ownership. Libraries and
            // snapshot provider are set before the tab is selected, so the page is built with
            // them.
            view->setBackgroundLibrary (backgrounds.get());
            view->setTextureLibrary (textures.get());
            view->setMachineSnapshotProvider ([this] (int width)
                                              {
                                                  ++snapshots;
                                                  lastWidth = width;
                                                  MachineChromeSnapshot shot;
                                                  // The 1000 x 800 machine fixes the preview's
                                                  // proportions, from which the expected sizes in the
                                                  // texture test follow.
                                                  shot.machineBounds = { 0, 0, 1000, 800 };
                                                  shot.faceBounds = { 0, 100, 1000, 600 };
                                                  return shot; });
            selectTab (SettingsView::Tab::appearance);
        }

        ~AppearanceFixture() override
        {
            // The view belongs to the base class, which is destroyed after this class's members.
            // Without the reset it would outlive the libraries it points to.
            view.reset();
            for (int slot = 0; slot < 3; ++slot)
                MachineAssets::setSkinColour (slot, std::nullopt);
            ShortcutHintBadge::setHintsShown (true);
            folder.deleteRecursively();
        }

        // The source picture lies beside the library's folder, not in it, so the library has to
        // make its own copy. Returns the id under which the texture is stored.
        juce::String importTexture (const juce::String& name)
        {
            const auto file = folder.getChildFile (name + ".png");
            writePng (file, juce::Colours::orange);
            juce::FileInputStream in (file);
            const auto result = textures->importImage (in, name);
            EXPECT_TRUE (result.ok) << result.error;
            return result.id;
        }

        juce::Component* row (ImagePickerSection& picker, int index) { return picker.getRows()[index]; }

        /** The appearance tab's page: rebuilt with every selection of the tab. */
        AppearanceSettingsTab& appearance() { return *view->currentPage<AppearanceSettingsTab>(); }
        LcdAppearanceSection& lcd() { return appearance().lcd(); }
        MachineTextureSection& texture() { return appearance().texture(); }
        ButtonsPadsSection& buttonsPads() { return appearance().buttonsPads(); }

        void clickRow (juce::Component& target, juce::Point<int> at)
        {
            target.mouseDown (settingsMouseEvent (target, at));
            target.mouseUp (settingsMouseEvent (target, at));
        }

        juce::Image paintContent()
        {
            auto& content = view->getContent();
            juce::Image image (juce::Image::ARGB, content.getWidth(), content.getHeight(), true);
            juce::Graphics g (image);
            // Paints into an image, so the look can be checked without a window.
            content.paintEntireComponent (g, true);
            return image;
        }

        // Initialised before the constructor's body runs, which builds both libraries inside it.
        juce::File folder = createUniqueTemporaryFolder ("tulo-appearance");
        std::unique_ptr<CustomImageLibrary> backgrounds;
        std::unique_ptr<CustomImageLibrary> textures;
        int snapshots = 0;
        int lastWidth = 0;
    };

    using SettingsViewAppearance = AppearanceFixture;
} // namespace

TEST_F (SettingsViewAppearance, ARowStoresItsIdAndTheSelectionFollows)
{
    auto& picker = view->getBackgroundPicker();
    ASSERT_EQ (picker.getRows().size(), 3);
    EXPECT_EQ (picker.getRows()[0]->getBounds().getHeight(), 48);
    clickRow (*row (picker, 1), { 10, 10 });
    EXPECT_EQ (stored (ids::machineBackground).toString(), "stone");

    // The selected row is tinted in the accent colour; the others stay dark.
    const auto image = paintContent();
    // The same spot in both rows, 8 px in from the right edge and 6 px down, so the tint is what
    // differs between the samples.
    const auto selectedAt = row (picker, 1)->getBounds().getTopRight() + juce::Point<int> (-8, 6);
    const auto plainAt = row (picker, 0)->getBounds().getTopRight() + juce::Point<int> (-8, 6);
    EXPECT_GT (image.getPixelAt (selectedAt.x, selectedAt.y).getBlue(), image.getPixelAt (plainAt.x, plainAt.y).getBlue() + 10);

    struct Case
    {
        const char* chosen;
        const char* proposed;
    };
    // The percent code becomes a space and just the last extension is dropped, so
    // "my%20pic.v2.png" gives "my pic.v2". The non-ASCII name falls back to "Custom", and a bare
    // word passes unchanged.
    for (const auto& c : { Case { "file:///home/me/my%20pic.v2.png", "my pic.v2" }, Case { "file:///tmp/\xe6\x97\xa5\xe6\x9c\xac.png", "Custom" }, Case { "plain", "plain" } })
        EXPECT_EQ (ImagePickerSection::proposedImageName (juce::String (juce::CharPointer_UTF8 (c.chosen))), c.proposed) << c.chosen;
}

TEST_F (SettingsViewAppearance, AddingAndDeletingACustomImageGoesThroughTheChooserAndTheDialogs)
{
    auto& picker = view->getBackgroundPicker();
    const auto file = folder.getChildFile ("my pic.v2.png");
    writePng (file, juce::Colours::green);
    // Queued beforehand, because the chooser of the test takes its answer from this list as soon
    // as it is launched.
    prompts->chosenFiles.push_back (file);
    picker.launchImageChooser();
    ASSERT_EQ (prompts->choosers.size(), 1u);
    EXPECT_EQ (prompts->choosers[0].title, "Add background image");
    EXPECT_EQ (prompts->choosers[0].patterns, "*.jpg;*.jpeg;*.png");
    auto& rename = view->getRenameDialog();
    ASSERT_TRUE (rename.isVisible());
    EXPECT_EQ (rename.getNameField().getText(), "my pic.v2");
    rename.commit();

    // Three stock rows and the new one, which committing the name has also selected.
    ASSERT_EQ (picker.getRows().size(), 4);
    const auto id = stored (ids::machineBackground).toString();
    EXPECT_TRUE (id.startsWith ("custom-"));
    EXPECT_EQ (backgrounds->getCustomEntries().back().name, "my pic.v2");

    // A file that is no picture is refused before naming.
    const auto junk = folder.getChildFile ("notes.png");
    junk.replaceWithText ("hello");
    prompts->chosenFiles.push_back (junk);
    picker.launchImageChooser();
    auto& confirm = view->getConfirmDialog();
    ASSERT_TRUE (confirm.isVisible());
    EXPECT_EQ (confirm.getTitle().getText(), "Couldn't Add Background");
    EXPECT_EQ (confirm.getMessage(), "That file could not be read as an image.");
    confirm.cancel();

    // The cross of the chosen custom row asks, then falls back to the stock default.
    auto* custom = row (picker, 3);
    // Half the row's height down and 10 px from its right edge, which is where the cross takes its
    // click.
    clickRow (*custom, custom->getLocalBounds().getCentre().withX (custom->getWidth() - 10));
    ASSERT_TRUE (confirm.isVisible());
    EXPECT_EQ (confirm.getTitle().getText(), "Delete Background");
    EXPECT_EQ (confirm.getMessage(), "Delete the custom background \"my pic.v2\"? Its image is removed from Tulo.");
    EXPECT_EQ (stored (ids::machineBackground).toString(), id) << "the cross does not select";
    confirm.confirm();
    EXPECT_EQ (stored (ids::machineBackground).toString(), "wood");
    EXPECT_EQ (picker.getRows().size(), 3);
    EXPECT_FALSE (backgrounds->isKnownId (id));
}

TEST_F (SettingsViewAppearance, TheTextureControlsShowOnlyForACustomTextureAndWriteOnRelease)
{
    // The snapshot is asked for at 640 px, twice the width of the 320 px column.
    EXPECT_EQ (lastWidth, 640);
    auto* preview = texture().getTexturePreview();
    ASSERT_NE (preview, nullptr);
    // At a width of 300 the height follows from the machine's proportions: 300 x 800 / 1000 = 240.
    EXPECT_EQ (preview->getWidth(), 300) << "a 1000 x 800 machine in a 320 column";
    EXPECT_EQ (preview->getHeight(), 240);
    EXPECT_EQ (texture().texturePreviewSize (320), juce::Rectangle<int> (0, 0, 300, 240));

    auto& picker = view->getTexturePicker();
    ASSERT_EQ (picker.getRows().size(), 1);
    EXPECT_FALSE (texture().getTextureFitBox()->isVisible());
    EXPECT_EQ (picker.getRows()[0]->getY(), preview->getBottom() + 14) << "hidden rows take no height";

    const auto id = importTexture ("Grain");
    // Stored before the page shows this texture: fit 1, not textured, brightness 0.4 and blur 0.2.
    // The checks below look for these values in the controls.
    textures->setTextureSettings (id, { 1, false, 0.4f, 0.2f }, true);
    const auto index = textures->indexFile();
    const auto before = index.loadFileAsString();
    // Leaving and returning rebuilds the page, so the picker gains a row for the import.
    selectTab (SettingsView::Tab::engine);
    selectTab (SettingsView::Tab::appearance);
    clickRow (*row (picker, 1), { 10, 10 });
    EXPECT_EQ (stored (ids::machineTexture).toString(), id);
    // Fetched after the tab switch, since the controls of the earlier page are gone.
    auto* brightness = texture().getTextureBrightnessSlider();
    ASSERT_TRUE (brightness->isVisible());
    // Combo box ids start at 1, so fit 1 is item 2. The sliders show percent, so 0.4 reads as 40.
    EXPECT_EQ (texture().getTextureFitBox()->getSelectedId(), 2);
    EXPECT_FALSE (texture().getTexturedToggle()->getToggleState());
    EXPECT_DOUBLE_EQ (brightness->getValue(), 40.0);
    EXPECT_DOUBLE_EQ (texture().getTextureBlurSlider()->getValue(), 20.0);
    EXPECT_EQ (index.loadFileAsString(), before) << "showing the values writes nothing";
    EXPECT_EQ (picker.getRows()[0]->getY(), texture().getTextureBlurSlider()->getBottom() + 10);

    // A drag repaints as it goes and writes once, on release.
    brightness->onDragStart();
    for (const auto value : { 50.0, 60.0, 70.0 })
        brightness->setValue (value, juce::sendNotificationSync);
    EXPECT_EQ (index.loadFileAsString(), before);
    EXPECT_FLOAT_EQ (textures->textureSettingsFor (id).brightness, 0.7f) << "the preview shows the dragged value";
    brightness->onDragEnd();
    // A new library on the same folder reads the index from disk, so this value must have been
    // written and not just kept in memory.
    EXPECT_FLOAT_EQ (CustomImageLibrary::makeTextureLibrary (index.getParentDirectory())->textureSettingsFor (id).brightness, 0.7f);

    // A double-click returns to full brightness and writes at once.
    const auto centre = brightness->getLocalBounds().getCentre();
    brightness->mouseDoubleClick (settingsMouseEvent (*brightness, centre));
    EXPECT_DOUBLE_EQ (brightness->getValue(), 100.0);
    EXPECT_FLOAT_EQ (CustomImageLibrary::makeTextureLibrary (index.getParentDirectory())->textureSettingsFor (id).brightness, 1.0f);
}

TEST_F (SettingsViewAppearance, AFailedTextureIndexWriteIsShown)
{
    // The index is replaced through a temporary file beside it whose name is longer still: with
    // an index name near the system's limit every write fails, while reading it works.
    const auto texturesFolder = folder.getChildFile ("Long");
    ASSERT_TRUE (texturesFolder.createDirectory());
    // The name has 245 characters, which fits the usual limit of 255 but leaves too little room
    // for the longer temporary name.
    const auto indexName = juce::String::repeatedString ("i", 240) + ".json";
    writePng (texturesFolder.getChildFile ("custom-grain.jpg"), juce::Colours::orange);
    {
        juce::FileOutputStream out (texturesFolder.getChildFile (indexName));
        ASSERT_TRUE (out.openedOk());
        // The entry carries no texture settings, so it starts from the defaults.
        out.writeText (R"([{"id":"custom-grain","name":"Grain","file":"custom-grain.jpg"}])", false, false, nullptr);
    }
    std::vector<StockImageEntry> stock { { "stock", "Stock", []() -> const juce::Image&
                                           { return MachineAssets::bgTexture(); },
                                           {} } };
    auto replacement = std::make_unique<CustomImageLibrary> (texturesFolder, std::move (stock), indexName, "texture", true);
    // The view changes over before the old library is destroyed by the move below; the other way
    // round it would briefly point to a freed object.
    view->setTextureLibrary (replacement.get());
    textures = std::move (replacement);
    clickRow (*row (view->getTexturePicker(), 1), { 10, 10 });
    ASSERT_TRUE (texture().getTexturedToggle()->isVisible());

    texture().getTextureFitBox()->setSelectedId (2, juce::sendNotificationSync);
    auto& confirm = view->getConfirmDialog();
    ASSERT_TRUE (confirm.isVisible());
    EXPECT_EQ (confirm.getTitle().getText(), "Couldn't Save Texture");
    EXPECT_EQ (confirm.getMessage(), "Could not update the textures index.");
    // Item 2 is fit 1. The failed write is reported, but the choice is not rolled back.
    EXPECT_EQ (textures->textureSettingsFor ("custom-grain").fit, 1) << "the value stays in memory";
}

TEST_F (SettingsViewAppearance, TheLcdTextColourIsChosenAsItLooksAndStoredBeforeInversion)
{
    store().set (ids::lcdInvert, true);
    store().set (ids::lcdTextColor, "ff020202");
    selectTab (SettingsView::Tab::engine);
    selectTab (SettingsView::Tab::appearance);
    auto* swatch = lcd().getLcdTextColourButton();
    ASSERT_NE (swatch, nullptr);
    // Each colour channel is subtracted from 255, so 0x02 shows as 0xfd; alpha stays at ff.
    EXPECT_EQ (swatch->findColour (juce::TextButton::buttonColourId).getARGB(), 0xfffdfdfdu);
    EXPECT_EQ (lcd().getLcdPreview()->getHeight(), 135) << "the LCD's aspect in a 320 column";

    juce::ColourSelector selector;
    // The view is called directly as the selector's listener, and the name tells it which colour
    // is meant. Black is picked as it looks, so white is what gets stored.
    selector.setName ("lcdTextColour");
    selector.setCurrentColour (juce::Colours::black, juce::dontSendNotification);
    view->changeListenerCallback (&selector);
    EXPECT_EQ (stored (ids::lcdTextColor).toString(), "ffffffff");
    EXPECT_EQ (swatch->findColour (juce::TextButton::buttonColourId).getARGB(), 0xff000000u);

    // The slider works in degrees and the setting in turns: 360 becomes 1.0. Saturation goes from
    // percent to a factor, so 200 becomes 2.0.
    lcd().getLcdHueSlider()->setValue (360.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (static_cast<double> (stored (ids::lcdBgHue)), 1.0);
    lcd().getLcdSaturationSlider()->setValue (200.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (static_cast<double> (stored (ids::lcdBgSat)), 2.0);
}

TEST_F (SettingsViewAppearance, FaceColoursReadOnlyWholeHexAndResetStoresNothing)
{
    struct Case
    {
        const char* stored;
        std::optional<juce::uint32> colour;
    };
    // Six digits give an opaque colour, and eight start with the alpha. A leading #, a letter past
    // f or an empty text gives no override, which leaves the standard look.
    for (const auto& c : { Case { "123456", 0xff123456u }, Case { "80abcdef", 0x80abcdefu }, Case { "#123456", std::nullopt }, Case { "12345g", std::nullopt }, Case { "", std::nullopt } })
    {
        store().set (ids::buttonColor, juce::String (c.stored));
        selectTab (SettingsView::Tab::engine);
        selectTab (SettingsView::Tab::appearance);
        const auto shown = MachineAssets::skinOverride (0);
        EXPECT_EQ (shown.has_value(), c.colour.has_value()) << c.stored;
        if (shown.has_value() && c.colour.has_value())
        {
            EXPECT_EQ (shown->getARGB(), *c.colour) << c.stored;
        }
    }

    // Quick changes cost one picture of the machine.
    const auto taken = snapshots;
    buttonsPads().setButtonColour (0, juce::Colour (0xff102030));
    // The alpha of 0x40 is dropped on storing, so the setting reads ffa0b0c0.
    buttonsPads().setButtonColour (1, juce::Colour (0x40a0b0c0));
    buttonsPads().setButtonColour (2, juce::Colours::red);
    EXPECT_EQ (stored (ids::redButtonColor).toString(), "ffa0b0c0") << "stored opaque";
    EXPECT_EQ (buttonsPads().getButtonColourSwatch (0)->findColour (juce::TextButton::buttonColourId).getARGB(), 0xff102030u);
    // The three changes share one update that waits in the message loop, hence a single new
    // snapshot.
    runMessages();
    EXPECT_EQ (snapshots, taken + 1);

    buttonsPads().getResetColoursButton()->onClick();
    // Reset stores empty texts rather than the default colours, which the swatches then take from
    // the standard skin.
    for (const auto* key : { &ids::buttonColor, &ids::redButtonColor, &ids::padColor })
        EXPECT_EQ (stored (*key).toString(), "") << key->toString();
    for (int slot = 0; slot < 3; ++slot)
    {
        EXPECT_FALSE (MachineAssets::skinOverride (slot).has_value());
        EXPECT_EQ (buttonsPads().getButtonColourSwatch (slot)->findColour (juce::TextButton::buttonColourId), MachineAssets::skinColour (slot));
    }

    auto* hints = appearance().getShortcutHintsToggle();
    hints->setToggleState (false, juce::dontSendNotification);
    hints->onClick();
    EXPECT_FALSE (ShortcutHintBadge::areHintsShown());
    // A missing setting would also convert to false, so this line is needed to show that false was
    // really stored.
    EXPECT_FALSE (stored (ids::showShortcutHints).isVoid());
    EXPECT_FALSE (static_cast<bool> (stored (ids::showShortcutHints)));
}

using SettingsViewAppearanceDisplay = AppearanceFixture;

TEST_F (SettingsViewAppearanceDisplay, AViewDestroyedWithAColourCallOutOpenLeavesNoWindow)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "the call-out needs a display";
    auto& f = *this;
    f.view->setVisible (true);
    // Puts the view in a desktop window of its own, so the call-outs open over a component that is
    // on screen.
    f.view->addToDesktop (0);
    const auto countCallOuts = []
    {
        // Call-out boxes are top-level components, so the desktop's list is where one left behind
        // would be found.
        auto count = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)) != nullptr)
                ++count;
        return count;
    };
    f.lcd().openLcdTextColourSelector();
    f.buttonsPads().openButtonColourSelector (2);
    runMessages();
    EXPECT_EQ (countCallOuts(), 2);
    ASSERT_NE (f.lcd().getLcdColourSelector(), nullptr);

    // Toggling the inversion moves the open selector without storing anything.
    auto* invert = f.lcd().getLcdInvertToggle();
    invert->setToggleState (true, juce::dontSendNotification);
    invert->onClick();
    // The default text colour ff020202 appears inverted as fffdfdfd, while the stored value keeps
    // its form from before inversion.
    EXPECT_EQ (f.lcd().getLcdColourSelector()->getCurrentColour().getARGB(), 0xfffdfdfdu);
    EXPECT_EQ (store().get (ids::lcdTextColor).toString(), "ff020202");

    // Destroying the view must close both boxes at once. The second count, after more pumping,
    // catches a window that a message still in the queue might bring back.
    f.view.reset();
    EXPECT_EQ (countCallOuts(), 0);
    runMessages();
    EXPECT_EQ (countCallOuts(), 0);
}
} // namespace tulo::test
