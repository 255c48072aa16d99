#include "processor/TemporaryHome.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#ifdef TULO_VST3_BUNDLE

namespace
{
using tulo::test::TemporaryHome;

/** The process's resident memory in bytes. */
long residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf (_SC_PAGESIZE);
}

/** The built plug-in loaded as a host does, with its editor opened in a window of the host's. */
struct HostedEditor
{
    HostedEditor()
    {
        formats.addFormat (new juce::VST3PluginFormat());
        juce::OwnedArray<juce::PluginDescription> found;
        formats.getFormat (0)->findAllTypesForFile (found, juce::File (TULO_VST3_BUNDLE).getFullPathName());
        if (found.size() == 1)
        {
            juce::String error;
            instance = formats.createPluginInstance (*found[0], 48000.0, 256, error);
        }
    }

    /** Opens the editor on the desktop and waits until the plug-in has given it a size. */
    bool open()
    {
        editor.reset (instance->createEditorIfNeeded());
        if (editor == nullptr)
            return false;
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        return tulo::test::pumpUntil ([this]
                                      { return editor->getWidth() > 0 && editor->getHeight() > 0; },
                                      5000);
    }

    void close()
    {
        if (editor == nullptr)
            return;
        instance->editorBeingDeleted (editor.get());
        editor = nullptr;
        tulo::test::pumpFor (10);
    }

    TemporaryHome home; // the plug-in's settings file, with the size it keeps, goes there
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST (PluginHostEditorDisplay, TheEditorOpensFiftyTimesKeepsItsSizeAndDoesNotGrow)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (runs under Xvfb)";

    HostedEditor host;
    ASSERT_NE (host.instance, nullptr);
    ASSERT_TRUE (host.instance->hasEditor());

    // The machine's own editor, not the framework's parameter list, at its opening size.
    ASSERT_TRUE (host.open());
    EXPECT_EQ (host.editor->getWidth(), 894);
    EXPECT_EQ (host.editor->getHeight(), 671);
    host.close();

    // A few rounds first, at both sizes the loop shows, so that caches filled once (the face's
    // pictures drawn at a new scale) do not count as growth.
    for (int round = 0; round < 5; ++round)
    {
        ASSERT_TRUE (host.open());
        if (round == 2)
        {
            host.editor->setSize (1000, 800);
            tulo::test::pumpFor (100);
            host.editor->setSize (894, 671);
        }
        host.close();
    }
    // The face keeps its pictures drawn at the size last shown, so the baseline is taken once
    // the loop has settled on its size: from there on, fifty editors in all add nothing.
    auto before = residentBytes();

    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (host.open());
        if (round == 10)
        {
            host.editor->setSize (1000, 800);
            tulo::test::pumpFor (100);
        }
        if (round > 10)
        {
            EXPECT_EQ (host.editor->getWidth(), 1000);
            EXPECT_EQ (host.editor->getHeight(), 800);
        }
        host.close();
        if (round == 10)
            before = residentBytes();
    }

    const auto grown = residentBytes() - before;
    std::printf ("resident memory after 50 editors: %+ld KiB\n", grown / 1024);
    EXPECT_LT (grown, 4L * 1024 * 1024);

    host.instance = nullptr;
    tulo::test::pumpFor (50);
}
/** What the display shows of a window, read back from the X server. */
juce::Image grabWindow (juce::Component& window, const juce::File& target)
{
    const auto id = juce::String (static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (window.getPeer()->getNativeHandle())));
    juce::ChildProcess import;
    if (! import.start (juce::StringArray { "import", "-window", id, target.getFullPathName() }) || ! import.waitForProcessToFinish (20000))
        return {};
    return juce::ImageFileFormat::loadFrom (target);
}

float brightness (juce::Colour colour)
{
    return (colour.getFloatRed() + colour.getFloatGreen() + colour.getFloatBlue()) / 3.0f;
}

TEST (PluginHostEditorDisplay, TheEditorShowsTheMainScreen)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    if (! juce::File ("/usr/bin/import").existsAsFile())
        GTEST_SKIP() << "needs ImageMagick's import to read the screen";

    HostedEditor host;
    ASSERT_NE (host.instance, nullptr);
    ASSERT_TRUE (host.open());
    ASSERT_EQ (host.editor->getWidth(), 894);
    tulo::test::pumpFor (500);
    const auto shot = grabWindow (*host.editor, host.home.getFolder().getChildFile ("editor.png"));
    ASSERT_TRUE (shot.isValid());
    ASSERT_EQ (shot.getWidth(), 894);

    // The face is 1117 x 839 design units scaled into what the launcher column leaves.
    const auto column = 188.01805f * 671.0f / 839.0f;
    const auto scale = std::min (671.0f / 839.0f, (894.0f - column - 12.0f) / 1117.4f);
    const auto faceX = (894.0f - column - 12.0f - scale * 1117.4f) / 2.0f + column + 12.0f;
    const auto faceY = (671.0f - scale * 839.0f) / 2.0f;
    const auto at = [&] (float designX, float designY)
    { return shot.getPixelAt (juce::roundToInt (faceX + designX * scale), juce::roundToInt (faceY + designY * scale)); };

    // The table picture above and below the face and between it and the launcher: neither the
    // bare dark ground nor the face's fill.
    for (const auto& [x, y] : { std::pair { 447, juce::roundToInt (faceY / 2.0f) }, { 447, 671 - juce::roundToInt (faceY / 2.0f) }, { juce::roundToInt (faceX) - 6, 335 } })
    {
        EXPECT_NE (shot.getPixelAt (x, y).getARGB(), 0xff1a1a1au) << x << ", " << y;
        EXPECT_NE (shot.getPixelAt (x, y).getARGB(), 0xff121212u) << x << ", " << y;
    }

    // The launcher column, the header band, the pad row and the LCD glass are drawn.
    EXPECT_NE (shot.getPixelAt (juce::roundToInt (column / 2.0f), 335).getARGB(), 0xff1a1a1au);
    // The header band, left of where the help intro's bubble may stand under its button.
    float header = 0.0f;
    for (int designX = 150; designX < 440; designX += 10)
        header += brightness (at (static_cast<float> (designX), 21.0f)) / 29.0f;
    EXPECT_GT (header, brightness (juce::Colour (0xff1a1a1a)) + 0.2f);
    EXPECT_NE (at (176.0f, 731.0f).getARGB(), 0xff1a1a1au); // pad A1
    EXPECT_GT (brightness (at (950.0f, 180.0f)), 0.35f); // LCD glass
    // The glass takes the hue of the "lcdBgHue" setting's default (0.123, a warm amber).
    EXPECT_NEAR (at (950.0f, 180.0f).getHue(), 0.123f, 0.05f) << at (950.0f, 180.0f).toString();

    host.close();
    host.instance = nullptr;
    tulo::test::pumpFor (50);
}
} // namespace

#endif
