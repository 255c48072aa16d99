/*
 * Pins down the embedded resources: which entries the table holds and in what order, how a name is
 * hashed and looked up, and what a sample of the images, sounds and mappings decodes to. The names
 * listed here are split into words and compared with the table one by one, so an entry added,
 * dropped or moved shows up. The arrays resourceNames and fileNames share one index, and
 * lookupByName turns a resource name into a pointer and a byte count. Later tests feed those bytes
 * to JUCE's decoders. The last test goes through tulo::resources::find, which takes file names
 * instead.
 */
#include "EmbeddedResources.h"
#include "ResourceTable.h"
#include "TuloBinaryData.h"
#include "support/AllocationCounter.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Every entry of the table, in table order.
const char* const expectedNames =
    "BauhausRegular_ttf BebasNeueRegular_ttf EuropaGroteskSHBolCon_ttf EuropaGroteskSHCon_ttf Graph35pix_ttf "
    "TSKirtBold_ttf Timegoing_ttf bauhausbold_ttf mitralight_ttf tekosemibold_ttf unscii8_ttf "
    "delete_png editwaveform_png helpbutton_png load_png loadsourcefiles_png loadsourcelibrary_png "
    "loadsourcephotos_png mute_png normalize_png rename_png resample_png reverse_png solo_png switchdrum_png "
    "switchpiano_png bgtexture_png bottomborder_png buttonnew_png buttonpressednew_png buttonrednew_png "
    "buttonredpressednew_png display_png effectsrack_png fadercap_png fadersbg_png gridseq_png headerfooterbg_png "
    "knob_png ledoff_png ledon_png leftbordertablet_png leftborder_png library_png machineviewbackground_jpg "
    "marblebackground_jpg mixericon_png mixermasterstripdark_jpg mixerstripdark_jpg mixerstripgroupdark_jpg "
    "mixerfadercap_png mixerleft_jpg mixermasterstrip_jpg mixerright_jpg mixerstripgroup_jpg mixerstrip_jpg "
    "solomuteled_png pad_jpg pamplejuce_png pianokeyblack_png pianokeywhite_png pianoroll_png plugins_png "
    "bottomfilled_png bottomhover_png bottom_png fpautowahenvactive_jpg fpautowahenvbypassed_jpg "
    "fpautowahlfoactive_jpg fpautowahlfobypassed_jpg fpbitcrushactive_jpg fpbitcrushbypassed_jpg "
    "fpblockbustaactive_jpg fpblockbustabypassed_jpg fpchorusactive_jpg fpchorusbypassed_jpg "
    "fpdelaydigitalactive_jpg fpdelaydigitalbypassed_jpg fpdelaypingpongactive_jpg fpdelaypingpongbypassed_jpg "
    "fpdelaytapeactive_jpg fpdelaytapebypassed_jpg fpduckeractive_jpg fpduckerbypassed_jpg fpfilteractive_jpg "
    "fpfilterbypassed_jpg fpflangeractive_jpg fpflangerbypassed_jpg fpgainactive_jpg fpgainbypassed_jpg "
    "fpgateactive_jpg fpgatebypassed_jpg fpgenericactive_png fpgenericbypassed_png fpgraphiceqactive_jpg "
    "fpgraphiceqbypassed_jpg fpgraphiceqfader_png fpqv560active_jpg fpqv560bypassed_jpg fpqv560faderred_png "
    "fpqv560fader_png fpqv560knob_png fpqvx160active_jpg fpqvx160bypassed_jpg fpqvx160vuneedle_png "
    "fplimiteractive_jpg fplimiterbypassed_jpg fpovercompensatoractive_jpg fpovercompensatorbypassed_jpg "
    "fpphaseractive_jpg fpphaserbypassed_jpg fpreverbactive_jpg fpreverbbypassed_jpg fpsamplerateactive_jpg "
    "fpsampleratebypassed_jpg fpsaturationactive_jpg fpsaturationbypassed_jpg fpsaturationknobdrive_png "
    "fpsaturationknobdrywet_png fpsaturationknoboutput_png fpstereowidthactive_jpg fpstereowidthbypassed_jpg "
    "fpstutteractive_jpg fpstutterbypassed_jpg fptapewobbleactive_jpg fptapewobblebypassed_jpg fpthiccactive_jpg "
    "fpthiccbypassed_jpg fpthiccthong_png fptremoloactive_jpg fptremolobypassed_jpg fptrenshaperactive_jpg "
    "fptrenshaperbypassed_jpg fpvinylactive_jpg fpvinylbypassed_jpg fpvinylfader_png fpvinylknob_png "
    "fpvinylseedknob_png fxiconautowah_png fxiconbitcrush_png fxiconblockbusta_png fxiconchorus_png "
    "fxicondelay_png fxiconducker_png fxiconfilter_png fxiconflanger_png fxicongain_png fxicongate_png "
    "fxicongraphiceq_png fxiconqv560_png fxiconqvx160_png fxiconlimiter_png fxiconovercompensator_png "
    "fxiconphaser_png fxiconreverb_png fxiconsamplerate_png fxiconsaturation_png fxiconstereowidth_png "
    "fxiconstutter_png fxicontapewobble_png fxiconthicc_png fxicontremolo_png fxicontrenshaper_png "
    "fxiconvinyl_png rackarrowdown_png rackarrowup_png rackremove_png spacefilled_png spacehover_png space_png "
    "tool_png topfilled_png tophover_png top_png realisticlcdinverted_png realisticlcdnoreflectioninverted_png "
    "realisticlcdnoreflection_png realisticlcd_png rightbordertablet_png rightborder_png settings_png "
    "sidebaractivebtn_png sidebarbase_png sidebarbuttonlit_png sidebar_png songblockcap_png songtracker_png "
    "stonebackground_jpg timeline_png topborder_png cuepoints_png leftarrow_png mixerbase_png mixerlfader_png "
    "mixerxfader_png record_png tonearmoverlay_png tonearm_png ttbase_png ttfadercap_png turntableicon_png "
    "user_png waveformeditor_png add_png autochop_png copy_png cut_png export_png finepitch_png fit_png "
    "loop_png paste_png play_png redo_png remove_png screw_png select_png silence_png snap_png stop_png "
    "stretch_png trim_png undo_png unzoom_png zoom_png Broken_Spring_wav Cement_Blocks_1_wav "
    "Cement_Blocks_2_wav Chateau_de_Logne_wav French_Salon_wav Milan_Opera_wav Nice_Drum_Room_wav "
    "On_a_Star_wav Parking_Garage_wav Prehistoric_Cave_wav Radio_wav Rays_wav Small_Drum_Room_wav "
    "Small_Room_wav Uni_Spring_wav Vintage_Speaker_1_wav Vintage_Speaker_2_wav Wide_Echo_Hall_wav "
    "tuloexamplecontroller_tulomap_json tuloexamplekeyboard_tulomap_json metronome_wav BB2Piano1_wav "
    "BB2Piano2_wav BBFx_wav CatBass_wav GhostKick1_wav Hat1_wav Kick1_wav Snare1_wav CatHat_wav CatKick1_wav "
    "CatKick2_wav CatSnare_wav GhostKick2_wav Hat2_wav Kick2_wav Snare2_wav CatDreamy_wav CatDreamy2_wav "
    "lofiBass1_wav lofiBass2_wav lofiGhostKick1_wav lofiHat1_wav lofiKick1_wav lofiSnare1_wav BPBass_wav "
    "BPBass2_wav BPBreak_wav BPBreak2_wav BPFx_wav BPSaxStab_wav BPSynth_wav Stab_wav Sp1200OsBand_bin";

// Splits at white space, so the space that ends each piece of the joined literal matters. Without
// the one after "Graph35pix_ttf", that name and "TSKirtBold_ttf" would fuse into one word and the
// list would come out one short.
std::vector<std::string> words (const char* text)
{
    std::istringstream stream (text);
    std::vector<std::string> result;
    for (std::string word; stream >> word;)
        result.push_back (word);
    return result;
}

/** The resource name a file name gives: spaces and dots become "_", hyphens go. */
std::string resourceNameOf (const std::string& fileName)
{
    std::string name;
    // "tulo-example-keyboard.tulomap.json" gives "tuloexamplekeyboard_tulomap_json", and "Small
    // Room.wav" gives "Small_Room_wav". Case is kept.
    for (const auto c : fileName)
    {
        if (c == ' ' || c == '.')
            name += '_';
        else if (c != '-')
            name += c;
    }
    return name;
}

// An unknown name and bytes that JUCE can't read as an image both give an invalid image, so
// callers need just the one isValid() check.
juce::Image decoded (const char* name)
{
    int size = 0;
    const auto* data = EmbeddedResources::lookupByName (name, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size)) : juce::Image();
}
} // namespace

TEST (EmbeddedResources, HoldsEveryEntryInTableOrderWithAlignedFileNames)
{
    const auto expected = words (expectedNames);
    // Both counts are fatal checks because the loop runs to resourceCount but indexes `expected`:
    // a shorter list would be read past its end. A change to the set of resources has to be made
    // in the list and in both counts.
    ASSERT_EQ (expected.size(), 279u);
    ASSERT_EQ (EmbeddedResources::resourceCount, 279);

    for (int i = 0; i < EmbeddedResources::resourceCount; ++i)
    {
        // With a std::string on one side this compares text; two `const char*` would be compared
        // by address. The same goes for the next check.
        EXPECT_EQ (EmbeddedResources::resourceNames[i], expected[static_cast<std::size_t> (i)]) << "entry " << i;
        EXPECT_EQ (resourceNameOf (EmbeddedResources::fileNames[i]), EmbeddedResources::resourceNames[i]) << "entry " << i;

        int size = 0;
        EXPECT_NE (EmbeddedResources::lookupByName (EmbeddedResources::resourceNames[i], size), nullptr);
        EXPECT_GT (size, 0) << EmbeddedResources::resourceNames[i];
    }
}

TEST (EmbeddedResources, LooksUpByExactNameAndGivesNothingForOthers)
{
    int size = -1;
    const auto* knob = EmbeddedResources::lookupByName ("knob_png", size);
    ASSERT_NE (knob, nullptr);
    // The signature of a PNG alone takes 8 bytes, so a larger size means that something follows
    // it.
    EXPECT_GT (size, 8);
    // The hex escape stops at "P", which is no hex digit, so the literal is the byte 0x89 and then
    // "PNG".
    EXPECT_EQ (std::memcmp (knob, "\x89PNG", 4), 0);
    // Compares addresses, not contents: both routes have to lead to one copy of the data.
    EXPECT_EQ (knob, TuloBinaryData::knob_png) << "the compile-time reference names the same bytes";
    EXPECT_EQ (size, TuloBinaryData::knob_pngSize);

    // The cast gives the null entry the same type as the string literals; a bare nullptr in the
    // braces would leave the loop's list without a single element type. "Knob_png" differs from a
    // real name only in case.
    for (const char* name : { "Knob_png", "", static_cast<const char*> (nullptr), "no_such_png" })
    {
        // Starting from a value other than 0 shows that a miss writes the size itself and doesn't
        // just leave it as it was.
        size = 123;
        EXPECT_EQ (EmbeddedResources::lookupByName (name, size), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ (size, 0);
    }
}

// Whether plain char is signed depends on the platform, so bytes above 0x7F could hash differently
// from one build to another. These values fix the signed reading.
TEST (EmbeddedResources, HashesNamesWithSignedBytes)
{
    // Each step multiplies the hash by 31 and adds the next byte, starting from 0: 97 * 961 + 98 *
    // 31 + 99 = 96354.
    EXPECT_EQ (EmbeddedResources::nameHash ("abc"), 96354u);
    EXPECT_EQ (EmbeddedResources::nameHash ("knob_png"), 3909551328u);
    // 0xE9 counts as -23, not 233.
    EXPECT_EQ (EmbeddedResources::nameHash ("\xE9"), static_cast<unsigned int> (-23));
    // A signed byte after another one: 3007 - 23 = 2984, where an unsigned reading would give 3007
    // + 233 = 3240.
    EXPECT_EQ (EmbeddedResources::nameHash ("a\xE9"), 97u * 31u + static_cast<unsigned int> (-23));
}

// A made-up name with the hash of a real one gets the real one's data, which shows that the name's
// text isn't compared after the hash matches. Two resources whose names share a hash could
// therefore not be told apart.
TEST (EmbeddedResources, LookupGoesByHashAlone)
{
    // One more on the second-last byte and 31 fewer on the last leave the hash as it was.
    ASSERT_EQ (EmbeddedResources::nameHash ("knob_poH"), EmbeddedResources::nameHash ("knob_png"));

    int knobSize = 0, twinSize = 0;
    const auto* knob = EmbeddedResources::lookupByName ("knob_png", knobSize);
    EXPECT_EQ (EmbeddedResources::lookupByName ("knob_poH", twinSize), knob);
    EXPECT_EQ (twinSize, knobSize);
}

TEST (EmbeddedResources, LookupAllocatesNothing)
{
    int size = 0;
    // Made just before the loop, so that only the lookups lie between it and the check. A lookup
    // that built a std::string from a long name, for instance, would be counted.
    const tulo::test::AllocationCounter counter;
    // The remainder keeps the index inside the table: 1000 rounds pass over the 279 names three
    // times and then over the first 163 once more.
    for (int i = 0; i < 1000; ++i)
        EmbeddedResources::lookupByName (EmbeddedResources::resourceNames[i % EmbeddedResources::resourceCount], size);
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (EmbeddedResources, ExampleMappingsAreFoundByFileNameControllerFirst)
{
    std::vector<std::string> found;
    // Walks the table by index, so `found` takes on the table's order.
    for (int i = 0; i < EmbeddedResources::resourceCount; ++i)
    {
        const juce::String fileName (EmbeddedResources::fileNames[i]);
        if (! fileName.endsWith (".tulomap.json"))
            continue;

        int size = 0;
        const auto* data = EmbeddedResources::lookupByName (EmbeddedResources::resourceNames[i], size);
        ASSERT_NE (data, nullptr);
        // The text is bounded by `size` and needs no terminator. Broken JSON parses to a void
        // value, so it fails this check just as an array or a number would.
        EXPECT_TRUE (juce::JSON::parse (juce::String::fromUTF8 (data, size)).isObject()) << fileName;
        found.push_back (fileName.toStdString());
    }

    // Comparing the whole vector also fails on a third mapping, a missing one or a swapped pair.
    EXPECT_EQ (found, (std::vector<std::string> { "tulo-example-controller.tulomap.json", "tulo-example-keyboard.tulomap.json" }));
}

TEST (EmbeddedResources, ImagesDecodeToTheirListedSizes)
{
    const struct
    {
        const char* name;
        int width, height;
    } cases[] = {
        { "realisticlcd_png", 574, 242 },
        { "fpreverbactive_jpg", 4832, 864 },
        { "fpdelaytapebypassed_jpg", 2416, 432 },
        { "fpqvx160active_jpg", 4768, 853 },
        { "fpgenericactive_png", 4832, 864 },
        { "buttonrednew_png", 105, 102 },
        { "machineviewbackground_jpg", 2816, 1536 },
        { "sidebarbase_png", 770, 3436 },
        { "fxiconreverb_png", 128, 128 },
    };

    for (const auto& c : cases)
    {
        const auto image = decoded (c.name);
        // Fatal, because the width and height of an invalid image say nothing. The first image
        // that doesn't decode ends the test and the cases after it aren't tried.
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;
    }
}

TEST (EmbeddedResources, SoundsAndBlobHaveTheirFormats)
{
    int size = 0;
    const auto* blob = EmbeddedResources::lookupByName ("Sp1200OsBand_bin", size);
    ASSERT_NE (blob, nullptr);
    // Has to come before the next lookup, which writes the sound's length into the same variable.
    EXPECT_EQ (size, 571392);

    const auto* click = EmbeddedResources::lookupByName ("metronome_wav", size);
    ASSERT_NE (click, nullptr);
    juce::WavAudioFormat wav;
    // The stream reads the embedded bytes in place, since `false` asks for no copy. The reader
    // takes over the stream, and the final `true` has it deleted if no reader can be made, so
    // nothing leaks either way.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (click, static_cast<size_t> (size), false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_DOUBLE_EQ (reader->sampleRate, 44100.0);
}

TEST (EmbeddedResources, TheFileNameSearchStillServesEveryEmbeddedFile)
{
    // These are file names, with their spaces, dots and hyphens. "about.txt" and
    // "metronome-classic.wav" have no entry in the list of 279 names above, so this search covers
    // more than that table.
    for (const char* fileName : { "knob.png", "Small Room.wav", "Kick1.wav", "about.txt", "metronome-classic.wav" })
        EXPECT_TRUE (tulo::resources::find (fileName)) << fileName;
}
