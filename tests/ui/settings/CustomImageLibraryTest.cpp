/*
 * Exercises picture libraries that keep image files and a JSON index in one folder, through both
 * the texture and the background factory. A test either writes the folder by hand and reads it
 * through a library, or imports encoded bytes and looks at the files and entries that result. A
 * second library on the same folder plays another instance, so what it reports must have come from
 * disk. Helpers encode pictures as PNG, feed byte blocks to the importer and tie a temporary
 * folder to the scope of the test.
 */
#include "ui/settings/CustomImageLibrary.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    // Writes PNG data whatever extension the file has. The tests use .jpg names, so a picture that
    // loads was recognised by its content. The return type has to stay void because gtest's ASSERT
    // macros return without a value; a failure here leaves the helper but not the calling test.
    void writePng (const juce::File& file, int w, int h)
    {
        juce::Image image (juce::Image::RGB, w, h, true);
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // Deletes the folder in the destructor, so cleanup also happens when a failed ASSERT returns
    // early from the test body. Declared ahead of the library in each test, it is destroyed after
    // it.
    struct Folder
    {
        Folder() : folder (createUniqueTemporaryFolder ("tulo-images")) {}
        ~Folder() { folder.deleteRecursively(); }
        juce::File folder;
    };
} // namespace

TEST (CustomImageLibrary, ReadsOnlyTheWellFormedEntriesOfItsIndex)
{
    Folder f;
    // stone.jpg, custom-other.jpg and custom-dot.jpg exist, so the entries with the id stone, the
    // file custom-other.jpg or the id custom-dot must be turned down for a reason other than a
    // missing picture.
    for (const auto* name : { "custom-a.jpg", "custom-b.jpg", "stone.jpg", "custom-other.jpg", "custom-dot.jpg" })
        writePng (f.folder.getChildFile (name), 4, 4);
    f.folder.getChildFile ("textures.json").replaceWithText (R"([
        {"id":"custom-a","name":"","file":"custom-a.jpg","fit":"TILE","textured":0,"brightness":1.7,"blur":"0.5"},
        {"id":"custom-a","name":"Again","file":"custom-a.jpg"},
        {"id":"stone","name":"Stock id","file":"stone.jpg"},
        {"id":"custom-up","name":"Up","file":"../custom-up.jpg"},
        {"id":"custom-back","name":"Back","file":"x\\custom-back.jpg"},
        {"id":"custom-colon","name":"Colon","file":"c:custom-colon.jpg"},
        {"id":"custom-dot","name":"Dot","file":"."},
        {"id":"custom-dots","name":"Dots","file":".."},
        {"id":"custom-gone","name":"Gone","file":"custom-gone.jpg"},
        {"id":"custom-index","name":"Index","file":"textures.json"},
        {"id":"custom-thief","name":"Thief","file":"custom-other.jpg"},
        {"id":"custom-b","name":"Bee","file":"custom-b.jpg","fit":"tile","brightness":0.25,"blur":0.5}
    ])");
    const auto library = CustomImageLibrary::makeTextureLibrary (f.folder);
    const auto& entries = library->getCustomEntries();
    // Of twelve entries two survive: the first custom-a and custom-b. The second custom-a repeats
    // an id, and the first one wins, as its blank name turned into "Custom" shows.
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].id, "custom-a");
    EXPECT_EQ (entries[0].name, "Custom");
    EXPECT_EQ (entries[1].id, "custom-b") << "a file other than the id's own picture is skipped";
    const auto a = library->textureSettingsFor ("custom-a");
    EXPECT_EQ (a.fit, 0) << "\"TILE\" is not \"tile\"";
    EXPECT_FALSE (a.textured);
    // The index holds 1.7, above the top of the range, and it reads back as 1.0.
    EXPECT_FLOAT_EQ (a.brightness, 1.0f);
    EXPECT_FLOAT_EQ (a.blur, 0.0f) << "a blur given as text is ignored";
    const auto b = library->textureSettingsFor ("custom-b");
    EXPECT_EQ (b.fit, 1);
    EXPECT_TRUE (b.textured);
    EXPECT_FLOAT_EQ (b.brightness, 0.25f);
    EXPECT_FLOAT_EQ (b.blur, 0.5f);
    EXPECT_TRUE (library->textureSettingsFor ("stock").textured) << "the defaults for a stock id";

    // Removing an entry never deletes a file the index named for another.
    EXPECT_EQ (library->removeCustom ("custom-thief").error, "No such custom texture.");
    // The thief entry was dropped on loading, so removal finds no such id and the picture it
    // pointed at stays.
    EXPECT_TRUE (f.folder.getChildFile ("custom-other.jpg").existsAsFile());
    EXPECT_TRUE (library->removeCustom ("custom-b").ok);
    EXPECT_FALSE (f.folder.getChildFile ("custom-b.jpg").existsAsFile());
    EXPECT_TRUE (f.folder.getChildFile ("textures.json").existsAsFile());
}

TEST (CustomImageLibrary, ResolvesStoredIdsToEntriesWhoseImagesDecode)
{
    Folder f;
    writePng (f.folder.getChildFile ("custom-a.jpg"), 6, 3);
    // This entry is well formed and its file exists, so the undecodable content is what sends
    // resolveId back to the default.
    f.folder.getChildFile ("custom-x.jpg").replaceWithText ("not a picture");
    f.folder.getChildFile ("backgrounds.json").replaceWithText (R"([{"id":"custom-a","name":"A","file":"custom-a.jpg"},{"id":"custom-x","name":"X","file":"custom-x.jpg"}])");
    const auto library = CustomImageLibrary::makeBackgroundLibrary (f.folder);
    EXPECT_EQ (library->defaultId(), "wood");
    EXPECT_EQ (library->resolveId ("custom-a"), "custom-a");
    EXPECT_EQ (library->imageFor ("custom-a").getWidth(), 6);
    EXPECT_EQ (library->resolveId ("custom-x"), "wood") << "an image that does not decode";
    EXPECT_EQ (library->resolveId ("nonsense"), "wood");
    EXPECT_EQ (library->resolveId ("stone"), "stone");
    EXPECT_TRUE (library->imageFor ("stone").isValid()) << "a stock picture decodes from the embedded art";

    // Another instance adds an entry: asking for it reads the changed index.
    writePng (f.folder.getChildFile ("custom-c.jpg"), 2, 2);
    // The new index adds custom-c and drops custom-x while the library is still open. The lookup
    // of custom-c comes first and brings in the new index; the check that custom-x is unknown
    // depends on that.
    f.folder.getChildFile ("backgrounds.json")
        .replaceWithText (R"([{"id":"custom-a","name":"A","file":"custom-a.jpg"},{"id":"custom-c","name":"Cee","file":"custom-c.jpg"}])");
    EXPECT_EQ (library->imageFor ("custom-c").getWidth(), 2) << "another instance's append is found";
    EXPECT_EQ (library->resolveId ("custom-c"), "custom-c");
    EXPECT_FALSE (library->isKnownId ("custom-x"));
}
namespace
{
    juce::MemoryBlock encodePng (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    ImageImportResult importBytes (CustomImageLibrary& library, const juce::MemoryBlock& bytes, const juce::String& name = "Pic")
    {
        // Passing false makes the stream read the caller's block without copying it, which matters
        // for blocks of 64 MB. The block must outlive the stream, as it does here.
        juce::MemoryInputStream in (bytes, false);
        return library.importImage (in, name);
    }
} // namespace

TEST (CustomImageLibrary, AFreshInstallListsTheStockRowsOnly)
{
    Folder f;
    // Names a subfolder that does not exist yet, so the later check can show that listing and
    // resolving do not create it.
    const auto folder = f.folder.getChildFile ("Backgrounds");
    const auto library = CustomImageLibrary::makeBackgroundLibrary (folder);
    const auto entries = library->listEntries();
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].id, "wood");
    EXPECT_EQ (entries[0].name, "Wooden Table");
    EXPECT_EQ (entries[1].id, "stone");
    EXPECT_EQ (entries[2].id, "marble");
    EXPECT_FALSE (entries[2].isCustom);
    // Covers an empty id, a custom id with no entry, a stock id in the wrong case and a word that
    // is no background id; ids are therefore compared with case.
    for (const auto* stored : { "", "custom-0123", "Stone", "tile" })
        EXPECT_EQ (library->resolveId (stored), "wood") << stored;
    EXPECT_FALSE (folder.exists());

    const auto texture = CustomImageLibrary::makeTextureLibrary (f.folder.getChildFile ("Textures"));
    ASSERT_EQ (texture->listEntries().size(), 1u);
    EXPECT_EQ (texture->resolveId ("custom-x"), "stock");
}

TEST (CustomImageLibrary, ImportsAtMost64MegabytesAsAnOpaqueJpegOfAtMost3840Pixels)
{
    Folder f;
    const auto folder = f.folder.getChildFile ("Textures");
    const auto library = CustomImageLibrary::makeTextureLibrary (folder);

    // Bytes past the end of a picture are ignored by its decoder: pad one to the limit.
    auto exact = encodePng (juce::Image (juce::Image::RGB, 8, 8, true));
    // The added bytes are zeroed, and the block ends up exactly at the limit, which is still
    // accepted. One byte more, further down, is refused.
    exact.setSize (static_cast<size_t> (CustomImageLibrary::maxImportBytes), true);
    const auto accepted = importBytes (*library, exact, "  Big  ");
    ASSERT_TRUE (accepted.ok) << accepted.error;
    EXPECT_TRUE (accepted.id.startsWith ("custom-"));
    // The prefix "custom-" takes 7 characters and 32 hex digits follow, which makes 39.
    EXPECT_EQ (accepted.id.length(), 39);
    EXPECT_TRUE (accepted.id.substring (7).containsOnly ("0123456789abcdef"));
    EXPECT_EQ (library->getCustomEntries().back().name, "Big");
    exact.setSize (exact.getSize() + 1, true);
    EXPECT_EQ (importBytes (*library, exact).error, "That image is too large (64 MB max).");
    juce::MemoryBlock junk ("not a picture", 13);
    EXPECT_EQ (importBytes (*library, junk).error, "That file could not be read as an image.");

    juce::Image wide (juce::Image::ARGB, 5000, 2000, true);
    // The left half is opaque white and the right half stays fully transparent, so one picture
    // tests both scaling and the loss of alpha.
    wide.clear ({ 0, 0, 2500, 2000 }, juce::Colours::white);
    const auto stored = importBytes (*library, encodePng (wide), "");
    ASSERT_TRUE (stored.ok) << stored.error;
    const auto file = folder.getChildFile (stored.id + ".jpg");
    juce::FileInputStream in (file);
    EXPECT_TRUE (juce::JPEGImageFormat().canUnderstand (in));
    const auto image = juce::ImageFileFormat::loadFrom (file);
    // The longer side is brought to 3840, a factor of 3840 / 5000 = 0.768, and 2000 * 0.768 gives
    // 1536. The white edge at 2500 moves to 1920, so x = 100 lies in the white half and x = 3700
    // in the formerly transparent one.
    EXPECT_EQ (image.getWidth(), 3840);
    EXPECT_EQ (image.getHeight(), 1536);
    EXPECT_GT (image.getPixelAt (100, 700).getBrightness(), 0.9f);
    EXPECT_LT (image.getPixelAt (3700, 700).getBrightness(), 0.1f) << "transparency becomes black";
    EXPECT_EQ (library->getCustomEntries().back().name, "Custom");

    // The index as another instance reads it back.
    const auto text = folder.getChildFile ("textures.json").loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    const auto reread = CustomImageLibrary::makeTextureLibrary (folder);
    // Two of the four imports succeeded; the refused ones left no entry behind.
    ASSERT_EQ (reread->getCustomEntries().size(), 2u);
    EXPECT_EQ (reread->getCustomEntries()[1].id, stored.id);
    // The thumbnail has a fixed size: the stored picture is 2.5 times as wide as high, while 96 by
    // 52 is about 1.85.
    EXPECT_EQ (reread->thumbnailFor (stored.id).getBounds(), juce::Rectangle<int> (0, 0, 96, 52));
}

TEST (CustomImageLibrary, StoresTextureSettingsAndForgetsARemovedEntry)
{
    Folder f;
    const auto library = CustomImageLibrary::makeTextureLibrary (f.folder);
    const auto id = importBytes (*library, encodePng (juce::Image (juce::Image::RGB, 30, 20, true))).id;
    ASSERT_TRUE (id.isNotEmpty());
    // Loads the picture before it is removed, which the later check on the cached picture relies
    // on.
    EXPECT_EQ (library->imageFor (id).getWidth(), 30);

    // Brightness 2.0 is stored as 1.0 and a blur that is not a number as 0.0. The values are read
    // through a second library, so they passed through the index on disk.
    EXPECT_TRUE (library->setTextureSettings (id, { 1, false, 2.0f, std::nanf ("") }, true));
    const auto reread = CustomImageLibrary::makeTextureLibrary (f.folder);
    const auto settings = reread->textureSettingsFor (id);
    EXPECT_EQ (settings.fit, 1);
    EXPECT_FALSE (settings.textured);
    EXPECT_FLOAT_EQ (settings.brightness, 1.0f);
    EXPECT_FLOAT_EQ (settings.blur, 0.0f);
    EXPECT_FALSE (library->setTextureSettings ("stock", {}, true));

    ASSERT_TRUE (library->removeCustom (id).ok);
    EXPECT_FALSE (library->isKnownId (id));
    EXPECT_FALSE (f.folder.getChildFile (id + ".jpg").exists());
    // The test leaves open what a removed id yields, as long as it is not the 30 pixel wide
    // picture loaded earlier.
    EXPECT_NE (library->imageFor (id).getWidth(), 30) << "the cached picture went with it";
    EXPECT_FALSE (library->thumbnailFor (id).isValid());
    EXPECT_EQ (library->removeCustom (id).error, "No such custom texture.");
}
} // namespace tulo::test
