#include "EditorFacePoints.h"
#include "processor/TemporaryHome.h"
#include "project/format/ContainerReader.h"
#include "sampleproc/MediaFixtures.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"
#include "support/XSession.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <unistd.h>

#ifdef TULO_VST3_BUNDLE

// A sound file dragged from a file manager onto a pad of the built VST3's editor in a host's
// window: FFmpeg's formats decode in the decoder process the bundle carries, and a host that
// lets the plug-in go keeps no decoder process.
namespace
{
using tulo::test::TemporaryHome;

constexpr double hostRate = 48000.0;
constexpr int blockSize = 256;
using tulo::test::editorFace::editorHeight;
using tulo::test::editorFace::editorWidth;
using tulo::test::editorFace::facePoint;
constexpr double toneFrequency = 440.0; // the encoded sine's

/** The middle of the third pad of the row at the foot of the face. */
juce::Point<int> thirdPad() { return facePoint (325.0f, 745.0f); }

/** The decoder processes that are children of this process now, with the executable each runs. */
std::vector<std::pair<pid_t, std::filesystem::path>> decoderChildren()
{
    std::vector<std::pair<pid_t, std::filesystem::path>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc", error))
    {
        std::ifstream statFile (entry.path() / "stat");
        std::string stat;
        std::getline (statFile, stat);
        const auto open = stat.find ('('), close = stat.rfind (')');
        if (open == std::string::npos || close == std::string::npos || stat.compare (open + 1, close - open - 1, "tulo-decoder") != 0)
            continue;
        const auto fields = juce::StringArray::fromTokens (juce::String (stat.substr (close + 2)), " ", "");
        if (fields.size() < 2 || fields[0] == "Z" || fields[1].getIntValue() != (int) ::getpid())
            continue;
        found.emplace_back ((pid_t) std::stoi (entry.path().filename().string()), std::filesystem::read_symlink (entry.path() / "exe", error));
    }
    return found;
}

/** A file manager's drag of one file onto a window, as XDND carries it: the types offered,
    the pointer's positions, the drop, and the file's URI handed over through the selection. */
class FileDragSource
{
public:
    FileDragSource() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;
        const auto atom = [this] (const char* name)
        { return XInternAtom (display, name, False); };
        aware = atom ("XdndAware");
        enter = atom ("XdndEnter");
        position = atom ("XdndPosition");
        status = atom ("XdndStatus");
        dropped = atom ("XdndDrop");
        finished = atom ("XdndFinished");
        selection = atom ("XdndSelection");
        copy = atom ("XdndActionCopy");
        uriList = atom ("text/uri-list");
        source = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    }

    ~FileDragSource()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, source);
        XCloseDisplay (display);
    }

    bool isAvailable() const { return display != nullptr; }

    /** The innermost window under `window` that takes drops: the plug-in's own, inside the
        host's. */
    ::Window innermostDropTarget (::Window window) const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        ::Window best = dropVersion (window) > 0 ? window : 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count; ++i)
                if (const auto inner = innermostDropTarget (children[i]); inner != 0)
                    best = inner;
            if (children != nullptr)
                XFree (children);
        }
        return best;
    }

    /** Drags `file` onto `target` at the point of `relativeTo` given, and drops it there;
        true once the target has said it finished. The host's loop runs meanwhile. */
    bool drop (::Window target, ::Window relativeTo, juce::Point<int> at, const juce::File& file)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates (display, relativeTo, DefaultRootWindow (display), at.x, at.y, &rootX, &rootY, &child);
        uri = juce::URL (file).toString (false) + "\r\n";
        XSetSelectionOwner (display, selection, source, CurrentTime);

        // The version both sides speak: the framework's windows take version 3.
        const auto version = std::min (5L, dropVersion (target));
        send (target, enter, { (long) source, version << 24, (long) uriList, 0, 0 });
        // Two positions: the first asks for the file, the second reaches the pad with it.
        for (const auto step : { 0, 1 })
        {
            send (target, position, { (long) source, 0, ((rootX + step) << 16) | (rootY + step), CurrentTime, (long) copy });
            if (! serveUntil ([this]
                              { return statusSeen; }))
                return false;
            statusSeen = false;
        }
        send (target, dropped, { (long) source, 0, CurrentTime, 0, 0 });
        return serveUntil ([this]
                           { return finishedSeen; });
    }

private:
    /** The XDND version the window takes drops by; 0 when it takes none. */
    long dropVersion (::Window window) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        const auto read = XGetWindowProperty (display, window, aware, 0, 1, False, AnyPropertyType, &type, &format, &items, &left, &data);
        long version = 0;
        if (read == Success && data != nullptr && format == 32 && items > 0)
            version = *reinterpret_cast<long*> (data);
        if (data != nullptr)
            XFree (data);
        return version;
    }

    void send (::Window target, Atom type, std::array<long, 5> data)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        for (size_t i = 0; i < data.size(); ++i)
            event.xclient.data.l[i] = data[i];
        XSendEvent (display, target, False, NoEventMask, &event);
        XFlush (display);
    }

    /** Answers the target (its status, its request for the file) while the host's loop runs,
        until the condition holds or two seconds pass. */
    bool serveUntil (const std::function<bool()>& condition)
    {
        return tulo::test::pumpUntil ([&]
                                      {
                                          while (XPending (display) > 0)
                                          {
                                              XEvent event {};
                                              XNextEvent (display, &event);
                                              if (event.type == ClientMessage && (Atom) event.xclient.message_type == status)
                                                  statusSeen = true;
                                              else if (event.type == ClientMessage && (Atom) event.xclient.message_type == finished)
                                                  finishedSeen = true;
                                              else if (event.type == SelectionRequest)
                                                  answer (event.xselectionrequest);
                                          }
                                          return condition(); },
                                      2000);
    }

    void answer (const XSelectionRequestEvent& request)
    {
        XEvent reply {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        if (request.target == uriList)
        {
            XChangeProperty (display, request.requestor, request.property, uriList, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (uri.toRawUTF8()), (int) uri.getNumBytesAsUTF8());
            reply.xselection.property = request.property;
        }
        XSendEvent (display, request.requestor, False, NoEventMask, &reply);
        XFlush (display);
    }

    Display* display = nullptr;
    ::Window source = 0;
    Atom aware = 0, enter = 0, position = 0, status = 0, dropped = 0, finished = 0, selection = 0, copy = 0, uriList = 0;
    juce::String uri;
    bool statusSeen = false, finishedSeen = false;
};

/** The pad of bank A whose sample came from the named file, as the plug-in's saved state
    tells a host; -1 when none. */
int padLoadedFrom (juce::AudioPluginInstance& plugin, const juce::String& fileName)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock chunk;
    if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText()))
        return -1;
    tulo::project::ProjectBundle bundle;
    if (! tulo::project::decodeBundleBytes (bundle, chunk.getData(), chunk.getSize(), nullptr).ok)
        return -1;
    const auto banks = bundle.state.getChildWithName (tulo::ids::pads);
    const auto bankA = banks.getChild (0);
    for (int i = 0; i < bankA.getNumChildren(); ++i)
    {
        const auto pad = bankA.getChild (i);
        if (pad.getProperty (tulo::ids::sampleSource).toString() == fileName)
            return i;
    }
    return -1;
}

/** The frequency of the note's steady middle, by upward zero crossings; 0 when silent. */
double heardFrequency (juce::AudioPluginInstance& plugin, int note)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), blockSize);
    for (int start = 0; start < 16384; start += blockSize)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 10);
        plugin.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    std::vector<double> crossings;
    for (size_t i = 3001; i < 12000; ++i)
        if (out[i - 1] < 0.0f && out[i] >= 0.0f)
            crossings.push_back ((double) (i - 1) + out[i - 1] / (out[i - 1] - out[i]));
    return crossings.size() < 2 ? 0.0 : hostRate * (double) (crossings.size() - 1) / (crossings.back() - crossings.front());
}

TEST (PluginHostDecoderDisplay, AnM4aDroppedOnAPadDecodesInTheBundlesDecoderAndUnloadingLeavesNone)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    FileDragSource drag;
    ASSERT_TRUE (drag.isAvailable());
    TemporaryHome home;
    tulo::test::MediaFolder media;
    const auto tone = media.file ("dropped-tone.m4a");
    ASSERT_TRUE (tulo::test::writeEncodedSine (tone, "aac", "ipod", 44100, 44100));
    const auto bundledDecoder = std::filesystem::weakly_canonical (
        std::filesystem::path (TULO_VST3_BUNDLE) / "Contents" / "x86_64-linux" / "tulo-decoder");
    ASSERT_TRUE (std::filesystem::is_regular_file (bundledDecoder));
    ASSERT_TRUE (decoderChildren().empty());

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, juce::File (TULO_VST3_BUNDLE).getFullPathName());
    ASSERT_EQ (found.size(), 1);
    juce::String error;
    auto plugin = formats.createPluginInstance (*found[0], hostRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (hostRate, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (20, 20);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return editor->getWidth() == editorWidth && editor->getHeight() == editorHeight && editor->isShowing(); },
                                        5000));
    tulo::test::pumpFor (400);

    const auto hostWindow = (::Window) std::stoul (tulo::test::xWindowId (*editor).toStdString());
    const auto pluginWindow = drag.innermostDropTarget (hostWindow);
    ASSERT_NE (pluginWindow, 0u) << "the plug-in's window takes drops";
    ASSERT_NE (pluginWindow, hostWindow);
    ASSERT_TRUE (drag.drop (pluginWindow, hostWindow, thirdPad(), tone)) << "the plug-in finished the drop";

    // The decode runs in a process started from the bundle's own decoder, kept for the next
    // load while the instance lives.
    std::vector<std::filesystem::path> decoders;
    int pad = -1;
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        {
                                            for (const auto& child : decoderChildren())
                                                decoders.push_back (child.second);
                                            pad = padLoadedFrom (*plugin, tone.getFileName());
                                            return pad >= 0; },
                                        10000))
        << "the pad takes the dropped file";
    for (const auto& child : decoderChildren())
        decoders.push_back (child.second);
    ASSERT_FALSE (decoders.empty()) << "a decoder process ran the decode";
    for (const auto& executable : decoders)
        EXPECT_EQ (executable, bundledDecoder);

    EXPECT_NEAR (heardFrequency (*plugin, 36 + pad), toneFrequency, toneFrequency * 0.01) << "pad " << pad << " plays the dropped tone";

    // A host lets the plug-in go: the editor, the instance, then the module.
    plugin->editorBeingDeleted (editor.get());
    editor = nullptr;
    plugin->releaseResources();
    plugin = nullptr;
    EXPECT_TRUE (tulo::test::pumpUntil ([]
                                        { return decoderChildren().empty(); },
                                        3000))
        << "no decoder process outlives the last instance";

    // The framework's host ends its modules (their exit call, then the loader's close) with
    // its other singletons. The loader keeps this library mapped (it is marked not to be
    // deleted), so its own threads stay until the process ends; its decoders do not.
    juce::DeletedAtShutdown::deleteAll();
    tulo::test::pumpFor (100);
    EXPECT_TRUE (decoderChildren().empty()) << "no decoder process outlives the module";
}
} // namespace

#endif
