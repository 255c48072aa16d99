#include "ui/settings/CustomImageLibrary.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    void writePng (const juce::File& file, int w, int h)
    {
        juce::Image image (juce::Image::RGB, w, h, true);
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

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
    writePng (f.folder.getChildFile ("a.png"), 4, 4);
    writePng (f.folder.getChildFile ("b.png"), 4, 4);
    f.folder.getChildFile ("textures.json").replaceWithText (R"([
        {"id":"custom-a","name":"","file":"a.png","fit":"TILE","textured":0,"brightness":1.7,"blur":"0.5"},
        {"id":"custom-a","name":"Again","file":"b.png"},
        {"id":"stone","name":"Stock id","file":"b.png"},
        {"id":"custom-up","name":"Up","file":"../b.png"},
        {"id":"custom-dot","name":"Dot","file":".."},
        {"id":"custom-gone","name":"Gone","file":"gone.png"},
        {"id":"custom-b","name":"Bee","file":"b.png","fit":"tile","brightness":0.25,"blur":0.5}
    ])");
    const auto library = CustomImageLibrary::makeTextureLibrary (f.folder);
    const auto& entries = library->getCustomEntries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].id, "custom-a");
    EXPECT_EQ (entries[0].name, "Custom");
    const auto a = library->textureSettingsFor ("custom-a");
    EXPECT_EQ (a.fit, 0) << "\"TILE\" is not \"tile\"";
    EXPECT_FALSE (a.textured);
    EXPECT_FLOAT_EQ (a.brightness, 1.0f);
    EXPECT_FLOAT_EQ (a.blur, 0.0f) << "a blur given as text is ignored";
    const auto b = library->textureSettingsFor ("custom-b");
    EXPECT_EQ (b.fit, 1);
    EXPECT_TRUE (b.textured);
    EXPECT_FLOAT_EQ (b.brightness, 0.25f);
    EXPECT_FLOAT_EQ (b.blur, 0.5f);
    EXPECT_TRUE (library->textureSettingsFor ("stock").textured) << "the defaults for a stock id";
}

TEST (CustomImageLibrary, ResolvesStoredIdsToEntriesWhoseImagesDecode)
{
    Folder f;
    writePng (f.folder.getChildFile ("a.png"), 6, 3);
    f.folder.getChildFile ("broken.jpg").replaceWithText ("not a picture");
    f.folder.getChildFile ("backgrounds.json").replaceWithText (R"([{"id":"custom-a","name":"A","file":"a.png"},{"id":"custom-x","name":"X","file":"broken.jpg"}])");
    const auto library = CustomImageLibrary::makeBackgroundLibrary (f.folder);
    EXPECT_EQ (library->defaultId(), "wood");
    EXPECT_EQ (library->resolveId ("custom-a"), "custom-a");
    EXPECT_EQ (library->imageFor ("custom-a").getWidth(), 6);
    EXPECT_EQ (library->resolveId ("custom-x"), "wood") << "an image that does not decode";
    EXPECT_EQ (library->resolveId ("nonsense"), "wood");
    EXPECT_EQ (library->resolveId ("stone"), "stone");
    EXPECT_TRUE (library->imageFor ("stone").isValid()) << "a stock picture decodes from the embedded art";

    // Another instance adds an entry: asking for it reads the changed index.
    writePng (f.folder.getChildFile ("c.png"), 2, 2);
    f.folder.getChildFile ("backgrounds.json")
        .replaceWithText (R"([{"id":"custom-a","name":"A","file":"a.png"},{"id":"custom-c","name":"C","file":"c.png"}])");
    EXPECT_EQ (library->resolveId ("custom-c"), "custom-c");
    EXPECT_FALSE (library->isKnownId ("custom-x"));
}
} // namespace tulo::test
