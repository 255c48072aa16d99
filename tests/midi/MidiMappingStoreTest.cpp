/*
 * Exercises the store that keeps one mapping file per device name and applies it to the router. A
 * MappingSession stands for one run of the program and MapsFolder for the disk beneath it, so a
 * test can save in one session and load in the next. Mappings travel from the router's live tables
 * to a file when saved, and from a file or a built-in mapping back to the tables when applied.
 * Controls are matched by address, so a session must register them before it applies a mapping
 * that names them.
 */
#include "midi/MidiMappingStore.h"

#include "midi/MidiMappingTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>

namespace
{
using namespace tulo;
using namespace tulo::test;

// Letters, digits, '-' and '_' stay, and other characters become '_' one for one. The number after
// the name is a hash of the untouched name: "a-b" gives 97, then 97 * 31 + 45 = 3052, then 3052 *
// 31 + 98 = 94710, so the file is "a-b-94710.tulomap.json".
TEST (MidiMappingStore, FileNamesCleanTheNameAndHashItAsGiven)
{
    struct Case
    {
        juce::String name, cleaned;
    };
    const std::vector<Case> cases {
        { "My Keys 2.0", "My_Keys_2_0" },
        { "", "device" },
        { "   ", "___" },
        { "My_Keys", "My_Keys" },
        { "a-b", "a-b" },
        { juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x86\x92 X")), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9___X")) },
    };

    // A host may run under any locale; "C" knows no letters beyond ASCII.
    const juce::String previous (std::setlocale (LC_ALL, nullptr));
    for (const auto* locale : { "C", "C.UTF-8" })
    {
        // Where a system lacks one of these locales the call changes nothing, and the cases run
        // again under the previous one.
        std::setlocale (LC_ALL, locale);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name + " under " + locale);
            EXPECT_EQ (MidiMappingStore::fileNameForDevice (c.name), c.cleaned + "-" + juce::String (deviceNameHash (c.name)) + ".tulomap.json");
        }
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // checks above are EXPECTs, which do not leave the test before this point.
    std::setlocale (LC_ALL, previous.toRawUTF8());

    EXPECT_NE (MidiMappingStore::fileNameForDevice ("My Keys"), MidiMappingStore::fileNameForDevice ("My_Keys"))
        << "names that clean alike keep apart by their hash";
}

TEST (MidiMappingStore, OneDeviceOnTwoPortsSharesOneFileAndAnEditOnEitherSurvives)
{
    MapsFolder maps;
    {
        MappingSession first (maps.folder);
        first.open ("Pads", 1);
        first.open ("Twin", 2);
        first.open ("Twin", 5);
        EXPECT_EQ (first.store.portsForDevice ("Twin"), (std::vector<int> { 2, 5 }));
        const auto volume = first.addControl ("volume");
        first.bindCc (5, 1, 7, volume);
        // Only port 5 has the binding. The session then ends, so the file is all that reaches the
        // next one.
        ASSERT_TRUE (first.store.saveForDevice ("Twin", 5));
    }

    MappingSession second (maps.folder);
    second.open ("Twin", 5);
    second.open ("Twin", 2);
    // Registered before the mapping is applied, so that the saved address can be turned into a
    // handle of this session.
    second.addControl ("volume");
    const auto retiredBefore = second.router.getRetiredCount();
    ASSERT_TRUE (second.store.applyToDevice ("Twin"));
    EXPECT_EQ (second.router.getRetiredCount(), retiredBefore + 1) << "both ports change in one snapshot";
    for (const auto port : { 2, 5 })
    {
        SCOPED_TRACE (port);
        const auto& entry = second.cc (port, 1, 7);
        ASSERT_TRUE (entry.isPresent());
        // Compared by address: a handle is issued by one registry and means nothing in another
        // session.
        EXPECT_EQ (second.registry.addressForId (entry.handle), ControlAddress::makeNamed ("test", "volume"));
    }

    // Without a port the lowest one is saved: port 2 has nothing but the loaded binding.
    second.router.clearBinding (MessageClass::controlChange, 1, 7, 2);
    ASSERT_TRUE (second.store.saveForDevice ("Twin"));
    ASSERT_TRUE (second.store.loadForDevice ("Twin").has_value());
    // Port 5 still holds the binding, so an empty list shows that port 2 was the one saved.
    EXPECT_TRUE (second.store.loadForDevice ("Twin")->bindings.empty());
}

TEST (MidiMappingStore, SavedFilesAreCrLfWithoutByteOrderMarkAndDropGoneTargets)
{
    MapsFolder maps;
    MappingSession session (maps.folder);
    session.open ("Keys", 1);
    const auto level = session.addControl ("level");
    session.bindCc (1, 2, 10, level, BindingEntry::softTakeover);
    // Without an address for the handle there is nothing to write into the file, so saving skips
    // this binding and still succeeds.
    session.bindCc (1, 2, 11, 999); // a handle the registry never issued
    ASSERT_TRUE (session.store.saveForDevice ("Keys"));

    const auto file = maps.folder.getChildFile (MidiMappingStore::fileNameForDevice ("Keys"));
    juce::MemoryBlock bytes;
    // Read as raw bytes, since reading as text could hide a byte-order mark.
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_EQ (static_cast<const char*> (bytes.getData())[0], '{') << "no byte-order mark";
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends in CR LF";
    // Whitespace is stripped first, so the check does not depend on how the file is indented.
    EXPECT_TRUE (text.removeCharacters (" \t\r\n").contains (R"("routes":[])")) << "default routes are not written";

    const auto saved = session.store.loadForDevice ("Keys");
    ASSERT_TRUE (saved.has_value());
    ASSERT_EQ (saved->bindings.size(), 1u) << "the binding whose control is gone is left out";
    EXPECT_EQ (saved->bindings[0].number, 10);
    EXPECT_EQ (saved->bindings[0].flags, BindingEntry::softTakeover);
    // An empty device name is refused.
    EXPECT_FALSE (session.store.saveForDevice ({}));
}

TEST (MidiMappingStore, AFileNamingAnotherDeviceIsIgnored)
{
    MapsFolder maps;
    MappingSession session (maps.folder);
    session.open ("Tulo Example Keyboard", 1);
    const auto name = juce::String ("Tulo Example Keyboard");
    // The file sits under the right name for this device but says "Other" inside. If it were used,
    // its route would switch channel 1 off.
    ASSERT_TRUE (maps.folder.getChildFile (MidiMappingStore::fileNameForDevice (name))
                     .replaceWithText (R"({"v": 1, "device": "Other", "routes": [{"channel": 1, "kind": "off"}]})"));

    EXPECT_FALSE (session.store.loadForDevice (name).has_value());
    const auto used = session.store.mappingForDevice (name);
    ASSERT_TRUE (used.has_value());
    EXPECT_EQ (used->device, name) << "the built-in mapping applies instead";
    ASSERT_TRUE (session.store.applyToDevice (name));
    // Notes and controllers still pass on channel 1, so the file's "off" route was not applied.
    EXPECT_EQ (session.router.snapshot().route (1, 1).thru(), ThruMask::notes | ThruMask::controllers);
}

TEST (MidiMappingStore, TwoBuiltInMappingsAreParsedOnce)
{
    MapsFolder maps;
    MappingSession session (maps.folder);
    const auto& first = session.store.enumerateFactoryMaps();
    ASSERT_EQ (first.size(), 2u);
    juce::StringArray devices;
    for (const auto& document : first)
        devices.add (document.device);
    // Sorted so that the test does not depend on the order in which the built-in mappings are
    // listed.
    devices.sort (false);
    EXPECT_EQ (devices, juce::StringArray ("Tulo Example Controller", "Tulo Example Keyboard"));
    const auto* data = first.data();
    EXPECT_EQ (session.store.enumerateFactoryMaps().data(), data) << "the cached list, not a new parse";

    const auto controller = session.store.factoryMapForDevice ("Tulo Example Controller");
    ASSERT_TRUE (controller.has_value());
    EXPECT_EQ (controller->skippedEntries, 0);
    EXPECT_EQ (controller->routes.size(), 2u);
    ASSERT_EQ (controller->bindings.size(), 5u);
    EXPECT_EQ (controller->bindings[2].target, ControlAddress::makePositional (SurfaceFamily::knob, 0));
    // Device names are matched with their case.
    EXPECT_FALSE (session.store.factoryMapForDevice ("tulo example controller").has_value());
}

TEST (MidiMappingStore, ResetWithAFileThatCannotGoChangesNothing)
{
    MapsFolder maps;
    MappingSession session (maps.folder);
    const auto name = juce::String ("Tulo Example Controller");
    session.open (name, 3);
    const auto level = session.addControl ("level");
    session.bindCc (3, 1, 50, level);
    ASSERT_TRUE (session.store.saveForDevice (name));
    const auto file = maps.folder.getChildFile (MidiMappingStore::fileNameForDevice (name));
    // Done after saving, because the lock may take write access away from the whole folder. The
    // folder's destructor undoes it.
    if (! maps.makeUndeletable (file))
        GTEST_SKIP() << "no way to make a file undeletable here";

    const auto* live = &session.router.snapshot();
    EXPECT_FALSE (session.store.resetDeviceToFactory (name));
    EXPECT_TRUE (file.existsAsFile());
    // The same address means that no new snapshot was published, not merely one with equal
    // contents. A reset therefore has to get rid of the file before it touches the live tables.
    EXPECT_EQ (&session.router.snapshot(), live);
    EXPECT_TRUE (session.cc (3, 1, 50).isPresent());
}

TEST (MidiMappingStore, ResetAndClearActOnTheLiveTables)
{
    MapsFolder maps;
    MappingSession session (maps.folder);
    const auto name = juce::String ("Tulo Example Controller");
    session.open (name, 3);
    session.open ("Twin", 4);
    session.open ("Twin", 6);
    const auto level = session.addControl ("level");
    session.bindCc (3, 1, 50, level);
    ASSERT_TRUE (session.store.saveForDevice (name));

    ASSERT_TRUE (session.store.resetDeviceToFactory (name));
    EXPECT_FALSE (maps.folder.getChildFile (MidiMappingStore::fileNameForDevice (name)).existsAsFile());
    // The reset replaces the device's bindings instead of merging: CC 50 is gone and the built-in
    // CC 21 has taken effect, with no separate apply.
    EXPECT_FALSE (session.cc (3, 1, 50).isPresent());
    EXPECT_TRUE (session.cc (3, 1, 21).isPresent()) << "the built-in knob binding";
    EXPECT_EQ (session.router.snapshot().route (3, 10).kind(), RouteKind::padTrigger);

    ASSERT_TRUE (session.store.clearDevice (name));
    EXPECT_FALSE (session.cc (3, 1, 21).isPresent());
    // No port has a device of this name open, so there is nothing to clear.
    EXPECT_FALSE (session.store.clearDevice ("Absent"));
    EXPECT_FALSE (session.store.applyToDevice ("Twin")) << "no saved and no built-in mapping";

    // Only port 6 gets a binding, on channel 9. The report must still list both ports of "Twin",
    // and leave out the controller, which is open on port 3 alone.
    session.bindCc (6, 9, 1, level);
    const auto shared = session.store.devicesOnSeveralPorts();
    ASSERT_EQ (shared.size(), 1u);
    EXPECT_EQ (shared[0].name, "Twin");
    EXPECT_EQ (shared[0].ports, (std::vector<int> { 4, 6 }));
    EXPECT_EQ (shared[0].boundChannels, (std::vector<int> { 9 }));
}
} // namespace
