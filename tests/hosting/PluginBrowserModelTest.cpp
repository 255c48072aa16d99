/*
 * Fills a plug-in list with made-up descriptions and checks the browser model built from it:
 * sections by kind, groups by maker, items by name, variants by format. Tests either build the
 * grouped model or collect the flat entry lists, passing the blacklist, filter and favourites
 * beside the list. The cached builder is held to one rule: its model must equal a direct build
 * from the same inputs, compared as text. Two tests go through a plug-in list store instead, and
 * one of them builds while another thread adds to it.
 */
#include "hosting/PluginBrowserModel.h"
#include "hosting/EffectPickerModel.h"
#include "hosting/PluginListStore.h"
#include "hosting/ScanTestSupport.h"

#include <gtest/gtest.h>
#include <thread>

namespace tulo
{
namespace
{
    // The category is the same for every description, so a filter test can show that it is not
    // searched. Unless a test passes its own id, plug-ins also share one, and only the file tells
    // them apart: the known list treats equal file and equal id as the same plug-in and overwrites
    // it.
    juce::PluginDescription describe (const juce::String& name, const juce::String& maker, const juce::String& format, const juce::String& file, bool instrument = false, int uid = 0x1234)
    {
        juce::PluginDescription description;
        description.name = name;
        description.manufacturerName = maker;
        description.pluginFormatName = format;
        description.fileOrIdentifier = file;
        description.isInstrument = instrument;
        description.category = "Dynamics";
        description.uniqueId = uid;
        return description;
    }

    // The unit separator, a control character that stands between the parts of a key. Expected
    // keys below are spelled out with it.
    const juce::String separator = juce::String::charToString ((juce::juce_wchar) 0x1f);

    // Keeps the order of the entries, so comparing the result with an expected array checks the
    // sorting as well as the content.
    juce::StringArray namesOf (const std::vector<PluginEntry>& entries)
    {
        juce::StringArray names;
        for (const auto& entry : entries)
            names.add (entry.name);
        return names;
    }

    // GoogleTest makes a new fixture for each test, so `known` starts empty and no test sees
    // another's plug-ins.
    struct PluginBrowserModelTest : ::testing::Test
    {
        void add (const juce::PluginDescription& description) { known.addType (description); }

        juce::KnownPluginList known;
    };
} // namespace

TEST_F (PluginBrowserModelTest, AnEmptyOrBlankMakerIsGroupedUnderUnknown)
{
    add (describe ("Alpha", "", "VST3", "/p/alpha.vst3"));
    add (describe ("Beta", "   ", "VST3", "/p/beta.vst3"));

    // An empty string and three spaces have to land in one group, not in two with different blank
    // titles.
    const auto model = buildPluginBrowserModel (known, {}, {}, {});
    ASSERT_EQ (model.effects.groups.size(), 1u);
    EXPECT_EQ (model.effects.groups[0].maker, "Unknown");
    EXPECT_EQ (model.effects.groups[0].items.size(), 2u);
    EXPECT_TRUE (model.instruments.groups.empty());
}

TEST_F (PluginBrowserModelTest, FormatsOfOnePluginMergeIntoOneItemVst3First)
{
    // The AudioUnit is added first and the spelling differs in case, so VST3 at index 0 can only
    // come from the format order, and the single item only from a comparison that ignores case.
    add (describe ("comp", "acme", "AudioUnit", "AudioUnit:Effects/aufx,comp,acme"));
    add (describe ("Comp", "ACME", "VST3", "/p/comp.vst3"));

    const auto model = buildPluginBrowserModel (known, {}, {}, {});
    ASSERT_EQ (model.effects.groups.size(), 1u);
    const auto& group = model.effects.groups[0];
    ASSERT_EQ (group.items.size(), 1u);
    ASSERT_EQ (group.items[0].variants.size(), 2u);
    EXPECT_EQ (group.items[0].variants[0].format, "VST3");
    EXPECT_EQ (group.items[0].variants[1].format, "AudioUnit");
    // The names sort equal; whichever came first names the group and the item.
    EXPECT_TRUE (group.maker == "acme" || group.maker == "ACME");
    EXPECT_EQ (group.items[0].maker, group.maker);
}

TEST_F (PluginBrowserModelTest, TheSameFormatTwiceKeepsOneVariant)
{
    // The paths differ, so the known list holds both entries. It is the model that drops one of
    // them, because an item has one variant per format.
    add (describe ("Comp", "Acme", "VST3", "/a/comp.vst3"));
    add (describe ("Comp", "Acme", "VST3", "/b/comp.vst3"));

    const auto model = buildPluginBrowserModel (known, {}, {}, {});
    ASSERT_EQ (model.effects.groups.size(), 1u);
    ASSERT_EQ (model.effects.groups[0].items.size(), 1u);
    EXPECT_EQ (model.effects.groups[0].items[0].variants.size(), 1u);
}

TEST_F (PluginBrowserModelTest, InstrumentsAndGeneratorsGoToTheInstrumentsSectionGroupsInMakerOrder)
{
    add (describe ("Synth", "Zed", "VST3", "/p/synth.vst3", true));
    // The description says it is no instrument; only the AudioUnit identifier marks it as a
    // generator. The model has to set `isInstrument` on the item itself, which the check on the
    // "Beta" group below relies on.
    add (describe ("Gen", "Beta", "AudioUnit", "AudioUnit:Generators/augn,gen,beta", false));
    add (describe ("Verb", "alpha", "VST3", "/p/verb.vst3"));

    const auto model = buildPluginBrowserModel (known, {}, {}, {});
    ASSERT_EQ (model.instruments.groups.size(), 2u);
    EXPECT_EQ (model.instruments.groups[0].maker, "Beta");
    EXPECT_EQ (model.instruments.groups[1].maker, "Zed");
    EXPECT_TRUE (model.instruments.groups[0].items[0].isInstrument);
    ASSERT_EQ (model.effects.groups.size(), 1u);
    EXPECT_EQ (model.effects.groups[0].maker, "alpha");
}

TEST_F (PluginBrowserModelTest, TheFilterSearchesNameMakerAndFormatNeverTheCategory)
{
    add (describe ("ZamComp", "Damien Zammit", "VST3", "/p/zamcomp.vst3"));
    add (describe ("Verb", "Acme", "VST3", "/p/verb.vst3"));
    add (describe ("Chorus", "Acme", "AudioUnit", "AudioUnit:Effects/aufx,chor,acme"));

    struct Case
    {
        const char* filter;
        juce::StringArray expected;
    };
    // "vst" occurs in no name or maker here, so its two hits come from the format. Blanks around
    // the text and its case do not count, and a text of blanks only filters nothing. "dynamics" is
    // the category of all three and "/p/" is in two paths, yet neither finds anything.
    const Case cases[] = {
        { "vst", { "Verb", "ZamComp" } },
        { "  VST  ", { "Verb", "ZamComp" } },
        { "   ", { "Chorus", "Verb", "ZamComp" } },
        { "", { "Chorus", "Verb", "ZamComp" } },
        { "zammit", { "ZamComp" } },
        { "chor", { "Chorus" } },
        { "dynamics", {} },
        { "/p/", {} },
    };
    // The plug-ins were added as ZamComp, Verb, Chorus; the expected arrays are in name order, so
    // each case checks the sort too.
    for (const auto& c : cases)
        EXPECT_EQ (namesOf (collectPluginEntries (known, {}, c.filter).available), c.expected) << c.filter;
}

// The sorts and lookups fold case without copies; they must agree with the framework's
// `compareIgnoreCase` and `equalsIgnoreCase` for any text.
TEST_F (PluginBrowserModelTest, NamesSortAndMakersMergeAsTheFrameworksCaseInsensitiveCompare)
{
    // Text with bytes above 127 has to be marked as UTF-8, since the framework's plain `const
    // char*` constructor expects ASCII.
    const auto utf8 = [] (const char* text)
    { return juce::String (juce::CharPointer_UTF8 (text)); };
    const juce::String names[] = { utf8 ("\xc3\xa9mile"), "zed", "Alpha", utf8 ("\xc3\x89MILE"), "alpha", "[x]", "_y", "Zeta" };
    // The literals are split because a hex escape takes in every hex digit that follows: in
    // "\x9cber" the b and e would become part of the number. The names above need no split, as m
    // and M are not hex digits.
    const juce::String makers[] = { utf8 ("\xc3\x9c"
                                          "ber"),
                                    utf8 ("\xc3\xbc"
                                          "ber"),
                                    "ACME", "acme", "Acme", "B", "b", utf8 ("\xc3\x9c"
                                                                            "BER") };
    // The index makes each path unique, so all eight entries stay in the known list although they
    // share an id.
    for (int i = 0; i < 8; ++i)
        add (describe (names[i], makers[i], "VST3", "/p/" + juce::String (i) + ".vst3"));

    const auto sorted = namesOf (collectPluginEntries (known, {}, {}).available);
    ASSERT_EQ (sorted.size(), 8);
    // Neighbours may compare equal, as "Alpha" and "alpha" do, so only a wrong order fails. Which
    // of two equal names comes first is left open.
    for (int i = 1; i < sorted.size(); ++i)
        EXPECT_LE (sorted[i - 1].compareIgnoreCase (sorted[i]), 0) << sorted[i - 1] << " before " << sorted[i];

    // The expected number of groups comes from the framework's own comparison instead of a fixed
    // figure: "ACME", "acme" and "Acme" count once, "B" and "b" once. The accented makers follow
    // whatever folding the framework applies to them.
    juce::StringArray distinctMakers;
    for (const auto& maker : makers)
        distinctMakers.addIfNotAlreadyThere (maker, true);
    const auto model = buildPluginBrowserModel (known, {}, {}, {});
    EXPECT_EQ ((int) model.effects.groups.size(), distinctMakers.size());
    // Strictly less, unlike the names above: two makers that compare equal must already have
    // merged into one group.
    for (size_t i = 1; i < model.effects.groups.size(); ++i)
        EXPECT_LT (model.effects.groups[i - 1].maker.compareIgnoreCase (model.effects.groups[i].maker), 0);
}

TEST_F (PluginBrowserModelTest, BlacklistTextsAreListedByTheirDescriptionFileNameOrWholeText)
{
    // `createTempFile` only picks an unused name, so the folder has to be made before a file can
    // go into it.
    const auto folder = juce::File::createTempFile ("blacklist");
    folder.createDirectory();
    const auto existing = folder.getChildFile ("Broken.vst3");
    existing.create();

    add (describe ("Known", "Acme", "VST3", "/p/known.vst3"));
    add (describe ("Kept", "Acme", "VST3", "/p/kept.vst3"));
    // One text for each way of naming an entry: a listed plug-in shows its description's name, a
    // file that exists but is not listed shows its file name, and a path with nothing behind it is
    // shown whole.
    const juce::StringArray blacklist { "/p/known.vst3", existing.getFullPathName(), "/nowhere/Gone.vst3" };

    const auto lists = collectPluginEntries (known, blacklist, {});
    EXPECT_EQ (namesOf (lists.available), juce::StringArray ({ "Kept" }));
    ASSERT_EQ (lists.blacklisted.size(), 3u);
    EXPECT_EQ (namesOf (lists.blacklisted), juce::StringArray ({ "/nowhere/Gone.vst3", "Broken.vst3", "Known" }));
    for (const auto& entry : lists.blacklisted)
    {
        // A blacklisted entry carries no identifier and is never marked as an instrument, but it
        // keeps the blacklist text unchanged, so the text can be used to find the entry in the
        // blacklist again.
        EXPECT_TRUE (entry.identifier.isEmpty());
        EXPECT_FALSE (entry.isInstrument);
        EXPECT_TRUE (blacklist.contains (entry.fileOrIdentifier));
    }
    // Index 2 is "Known", last in name order. Its maker can only come from the description that is
    // still in the known list.
    EXPECT_EQ (lists.blacklisted[2].manufacturer, "Acme");

    // The model leaves blacklisted plug-ins out of its groups: of "Known" and "Kept" only the
    // latter remains.
    const auto model = buildPluginBrowserModel (known, blacklist, {}, {});
    ASSERT_EQ (model.effects.groups.size(), 1u);
    EXPECT_EQ (model.effects.groups[0].items.size(), 1u);
    folder.deleteRecursively();
}

TEST_F (PluginBrowserModelTest, FavouritesAreInNameOrderTheEffectBeforeTheInstrument)
{
    add (describe ("Both", "Acme", "VST3", "/p/both-fx.vst3"));
    // The same maker and name as the effect above, but a generator. The two stay separate items in
    // separate sections while sharing one identity key.
    add (describe ("Both", "Acme", "AudioUnit", "AudioUnit:Generators/augn,both,acme"));
    add (describe ("Able", "Zed", "VST3", "/p/able.vst3", true));
    add (describe ("Hidden", "Acme", "VST3", "/p/hidden.vst3"));
    add (describe ("Banned", "Acme", "VST3", "/p/banned.vst3"));
    // Four keys give three favourites. "Both" matches the effect and the instrument, "zed" and
    // "ABLE" match despite their case, "Banned" is dropped because its file is blacklisted, and
    // "Gone" has no plug-in in the list.
    const juce::StringArray favourites { hosted::pluginIdentityKey ("Acme", "Both"), hosted::pluginIdentityKey ("zed", "ABLE"),
                                         hosted::pluginIdentityKey ("Acme", "Banned"), hosted::pluginIdentityKey ("Gone", "Gone") };

    const auto model = buildPluginBrowserModel (known, { "/p/banned.vst3" }, {}, favourites);
    ASSERT_EQ (model.favorites.size(), 3u);
    EXPECT_EQ (model.favorites[0].name, "Able");
    EXPECT_EQ (model.favorites[1].name, "Both");
    EXPECT_FALSE (model.favorites[1].isInstrument);
    EXPECT_EQ (model.favorites[2].name, "Both");
    EXPECT_TRUE (model.favorites[2].isInstrument);
    for (const auto& item : model.favorites)
        EXPECT_TRUE (item.isFavorite);
    // The item in the section carries the same mark as its entry among the favourites. "Both"
    // sorts before "Hidden", so it is the first item of the Acme group.
    EXPECT_TRUE (model.effects.groups[0].items[0].isFavorite);

    // The filter applies to the favourites as well: "Hidden" matches a plug-in that is not one of
    // them, so the list is empty.
    EXPECT_TRUE (buildPluginBrowserModel (known, {}, "Hidden", favourites).favorites.empty());
}

TEST_F (PluginBrowserModelTest, IdentifiersEqualTheFrameworksIdentifierStrings)
{
    const auto zam = juce::File ("/usr/lib/vst3/ZamComp.vst3");
    // Includes a negative id, because the id is signed but appears in the identifier as unsigned
    // hex digits.
    for (const auto uid : { 0x5a616d43, -123456, 1 })
    {
        const auto description = describe ("ZamComp", "Damien Zammit", "VST3", zam.getFullPathName(), false, uid);
        EXPECT_EQ (pluginIdentifierFor (description), description.createIdentifierString()) << uid;
    }

    // An id of -1 has all 32 bits set, so the identifier has to end in eight f digits and not in a
    // minus sign and a 1.
    auto negative = describe ("ZamComp", "Damien Zammit", "VST3", "/x", false, -1);
    EXPECT_TRUE (pluginIdentifierFor (negative).endsWith ("-ffffffff"));

    // With a unique id of 0 the deprecated id takes its place in the identifier.
    auto deprecatedOnly = describe ("Old", "Acme", "VST3", "/x", false, 0);
    deprecatedOnly.deprecatedUid = 0xabc;
    EXPECT_TRUE (pluginIdentifierFor (deprecatedOnly).endsWith ("-abc"));

    // A round trip: the identifier stored in the entry has to find the plug-in in the known list
    // again, here with a negative id.
    add (describe ("Comp", "Acme", "VST3", "/p/comp.vst3", false, -42));
    const auto entry = collectPluginEntries (known, {}, {}).available.at (0);
    EXPECT_EQ (entry.identifier, known.getTypes()[0].createIdentifierString());
    EXPECT_NE (known.getTypeForIdentifierString (entry.identifier), nullptr);
}

TEST (PluginBrowserKeys, IdentityAndGroupKeys)
{
    // The identity key trims and lower-cases both parts, so spelling variants of one plug-in share
    // a key. The group key below does neither: it puts the section number in front and keeps the
    // maker as given, blanks included.
    EXPECT_EQ (hosted::pluginIdentityKey ("  Damien ZAMMIT ", " ZamComp "), "damien zammit" + separator + "zamcomp");
    EXPECT_EQ (hosted::pluginIdentityKey ("acme", "comp"), hosted::pluginIdentityKey (" ACME", "Comp "));
    EXPECT_EQ (sectionGroupKey (1, " Acme "), "1" + separator + " Acme ");

    struct Case
    {
        const char* format;
        int rank;
    };
    // The lower rank is listed first. Case does not matter, "au" counts as AudioUnit, and any
    // other format, even an empty one, shares the last rank.
    for (const auto& c : { Case { "VST3", 0 }, Case { "vst3", 0 }, Case { "AudioUnit", 1 }, Case { "au", 1 }, Case { "LV2", 2 }, Case { "", 2 } })
        EXPECT_EQ (pluginFormatRank (c.format), c.rank) << c.format;
}

TEST_F (PluginBrowserModelTest, TheInstrumentPickerListsInstrumentGroupsOnly)
{
    add (describe ("Synth", "Acme", "VST3", "/p/synth.vst3", true));
    // Not flagged as an instrument, but a generator by its identifier, so it joins the VST3
    // "Synth" as a second variant of one item.
    add (describe ("Synth", "Acme", "AudioUnit", "AudioUnit:Generators/augn,syn,acme"));
    add (describe ("Verb", "Acme", "VST3", "/p/verb.vst3"));

    const auto picker = buildInstrumentPickerModel (known, {}, {});
    EXPECT_EQ (picker.builtIn.title, "Built-in FX");
    EXPECT_EQ (picker.plugins.title, "Instruments");
    EXPECT_EQ (picker.favorites.title, "Favorites");
    EXPECT_TRUE (picker.builtIn.groups.empty());
    ASSERT_EQ (picker.plugins.groups.size(), 1u);
    const auto& group = picker.plugins.groups[0];
    EXPECT_EQ (group.title, "Acme");
    EXPECT_FALSE (group.expanded || group.searchHidden || group.flat);
    ASSERT_EQ (group.items.size(), 1u);
    const auto& item = group.items[0];
    EXPECT_EQ (item.kind, EffectPickerModel::Item::plugin);
    // `formats`, `filesOrIdentifiers` and `identifiers` run in parallel: index 0 is the VST3
    // variant in all three.
    EXPECT_EQ (item.formats, juce::StringArray ({ "VST3", "AudioUnit" }));
    EXPECT_EQ (item.filesOrIdentifiers[0], "/p/synth.vst3");
    EXPECT_EQ (item.identifiers[0], known.getTypeForFile ("/p/synth.vst3")->createIdentifierString());
    EXPECT_EQ (item.identityMaker, "Acme");
    EXPECT_EQ (item.identityName, "Synth");

    // "verb" matches the effect only, which the picker never shows. The section is then empty but
    // keeps its title.
    const auto none = buildInstrumentPickerModel (known, {}, "verb");
    EXPECT_TRUE (none.plugins.groups.empty());
    EXPECT_EQ (none.plugins.title, "Instruments");
}
} // namespace tulo

namespace tulo
{
// The scan threads add to the blacklist and the known list while the views build models.
TEST (PluginBrowserModelConcurrency, BuildingFromTheStoreWhileAScanAddsIsSafe)
{
    test::StoreFixture fixture;
    const auto store = fixture.makeStore();
    // The thread works on `store` by reference, so it has to be joined before the store and the
    // fixture go out of scope.
    std::thread scan ([&]
                      {
                          for (int i = 0; i < 200; ++i)
                          {
                              juce::PluginDescription description;
                              description.name = "Fx " + juce::String (i);
                              description.pluginFormatName = "VST3";
                              description.fileOrIdentifier = "/p/fx" + juce::String (i) + ".vst3";
                              description.uniqueId = i + 1;
                              store->knownList.addType (description);
                              store->addToBlacklist ("/p/bad" + juce::String (i) + ".vst3");
                          } });

    // Adds up the items of the effects groups. The added plug-ins have no maker and distinct
    // names, so each of them is an item of its own.
    const auto itemCount = [] (const PluginBrowserModel& model)
    {
        size_t count = 0;
        for (const auto& group : model.effects.groups)
            count += group.items.size();
        return count;
    };
    PluginBrowserModelCache cache;
    size_t lastCount = 0, lastCachedCount = 0;
    for (int round = 0; round < 400; ++round)
    {
        const auto count = itemCount (buildPluginBrowserModel (*store, {}));
        // Plug-ins are only added while this runs. The check lets the count fall by one between
        // rounds but no further: after 58 items, 57 passes and 56 fails. The cached count below
        // has the same margin.
        EXPECT_GE (count + 1, lastCount);
        lastCount = count;
        const auto cachedCount = itemCount (cache.build (*store, {}));
        EXPECT_GE (cachedCount + 1, lastCachedCount);
        lastCachedCount = cachedCount;
    }
    // The exact comparisons need a list at rest, so they come after the join. Until then two
    // builds in a row may see different numbers of plug-ins.
    scan.join();
    EXPECT_EQ (itemCount (cache.build (*store, {})), itemCount (buildPluginBrowserModel (*store, {})));
    // The 200 "bad" paths are distinct and none belongs to a listed plug-in, so each gives one
    // blacklisted entry.
    EXPECT_EQ (collectPluginEntries (store->knownList, store->getBlacklist(), {}).blacklisted.size(), 200u);
}
} // namespace tulo

namespace tulo
{
namespace
{
    /** Every field of a model, one line per item and variant, so a difference reads at a glance. */
    juce::String describeModel (const PluginBrowserModel& model)
    {
        juce::String text;
        // Shared by the sections and the favourites, so both print an item with the same fields.
        // Text goes out in model order, which makes a mere change of order show up as a difference
        // too.
        const auto addItem = [&text] (const PluginBrowserModel::Item& item)
        {
            text << "  " << item.name << " | " << item.maker << (item.isInstrument ? " instrument" : "") << (item.isFavorite ? " favourite" : "") << "\n";
            for (const auto& variant : item.variants)
                text << "    " << variant.format << " | " << variant.name << " | " << variant.manufacturer << " | " << variant.category << " | "
                     << variant.fileOrIdentifier << " | " << variant.identifier << (variant.isInstrument ? " instrument" : "") << "\n";
        };
        for (const auto* section : { &model.effects, &model.instruments })
        {
            text << section->title << "\n";
            for (const auto& group : section->groups)
            {
                text << " " << group.maker << "\n";
                for (const auto& item : group.items)
                    addItem (item);
            }
        }
        text << "Favourites\n";
        for (const auto& item : model.favorites)
            addItem (item);
        return text;
    }

    /** Names and makers that merge ignoring case, a format listed twice, a blank maker and a
        generator: the cases where which entry comes first decides the item. */
    struct PluginBrowserModelCacheTest : PluginBrowserModelTest
    {
        // The two VST3 "Comp" files compete for one variant, and "ACME " has a trailing blank that
        // must not open a second group. The plug-in without a maker has to meet the one whose
        // maker really is called "Unknown".
        PluginBrowserModelCacheTest()
        {
            add (describe ("Comp", "Acme", "VST3", "/a/comp.vst3"));
            add (describe ("comp", "ACME ", "AudioUnit", "AudioUnit:Effects/aufx,comp,acme"));
            add (describe ("COMP", "acme", "VST3", "/b/comp.vst3"));
            add (describe ("Verb", "", "VST3", "/p/verb.vst3"));
            add (describe ("Verb", "Unknown", "LV2", "lv2:verb"));
            add (describe ("Synth", "Zed", "VST3", "/p/synth.vst3", true));
            add (describe ("Synth", "zed", "AudioUnit", "AudioUnit:Generators/augn,syn,zed"));
            add (describe ("Banned", "Zed", "VST3", "/p/banned.vst3"));
            add (describe ("Chorus", "Zed", "VST3", "/p/chorus.vst3"));
        }

        // Reads the fixture's members at each call, so a test can change them between calls. One
        // cache serves the whole test, and whatever it keeps from earlier builds must not show in
        // the result.
        void expectSameAsDirectBuild (const juce::String& filter)
        {
            EXPECT_EQ (describeModel (cache.build (known, blacklist, filter, favourites)),
                       describeModel (buildPluginBrowserModel (known, blacklist, filter, favourites)))
                << "filter \"" << filter << "\"";
        }

        PluginBrowserModelCache cache;
        juce::StringArray blacklist { "/p/banned.vst3" };
        // The last key belongs to the blacklisted plug-in, so these three keys give two
        // favourites.
        juce::StringArray favourites { hosted::pluginIdentityKey ("Acme", "comp"), hosted::pluginIdentityKey ("zed", "synth"),
                                       hosted::pluginIdentityKey ("Zed", "Banned") };
    };
} // namespace

TEST_F (PluginBrowserModelCacheTest, EachFilterInTurnGivesWhatTheDirectBuildGives)
{
    // The order matters, as one cache sees them all: the text grows from "c" to "comp", repeats as
    // "COMP " with other case and a blank, jumps to unrelated words, finds nothing, and goes back
    // to the full list before "s". A result left over from the previous filter would differ from
    // the direct build.
    for (const auto* filter : { "", "c", "co", "comp", "COMP ", "vst", "vst3", "audiounit", "au", "unknown", "acme", "zed", "lv2", "dynamics", "nothing", "", "s" })
        expectSameAsDirectBuild (filter);

    const auto all = cache.build (known, blacklist, {}, favourites);
    ASSERT_EQ (all.favorites.size(), 2u);
    // Acme, Unknown and Zed. Zed counts because of "Chorus"; its "Synth" is an instrument and
    // "Banned" is blacklisted.
    EXPECT_EQ (all.effects.groups.size(), 3u);
}

TEST_F (PluginBrowserModelCacheTest, AChangedListBlacklistOrFavouritesIsSeenAtTheNextBuild)
{
    // Builds once before the change so that the cache holds the old state. The texts must differ,
    // which proves the change was noticed, and the new text must equal a direct build, which
    // proves it was applied correctly. The filter stays at "c", so a change has to touch something
    // that matches it.
    const auto change = [this] (const char* what, const std::function<void()>& makeChange)
    {
        const auto before = describeModel (cache.build (known, blacklist, "c", favourites));
        makeChange();
        const auto after = describeModel (cache.build (known, blacklist, "c", favourites));
        EXPECT_NE (before, after) << what;
        EXPECT_EQ (after, describeModel (buildPluginBrowserModel (known, blacklist, "c", favourites))) << what;
    };

    // The steps build on each other: "Crush" has to be added before it can be removed, and "Cello"
    // has to be listed before it can become a favourite.
    change ("an added plug-in", [this]
            { add (describe ("Crush", "Acme", "VST3", "/p/crush.vst3")); });
    change ("a removed plug-in", [this]
            { known.removeType (*known.getTypeForFile ("/p/crush.vst3")); });
    // The framework replaces a listed plug-in in place, with no change message and the same count.
    change ("a plug-in listed again with another category", [this]
            {
                auto chorus = describe ("Chorus", "Zed", "VST3", "/p/chorus.vst3");
                // Only the category changes; file and id stay the same, so the known list
                // overwrites its entry. The difference shows in the variant line of the model
                // text.
                chorus.category = "Modulation";
                add (chorus); });
    change ("a plug-in removed and another added", [this]
            {
                // One out and one in leaves the number of plug-ins unchanged, so a cache that
                // compared only the count would miss it.
                known.removeType (*known.getTypeForFile ("/p/chorus.vst3"));
                add (describe ("Cello", "Zed", "VST3", "/p/cello.vst3", true)); });
    // The model has to change, so this file must be the VST3 variant on display. With it hidden,
    // "/a/comp.vst3" takes its place.
    change ("a blacklisted file", [this]
            { blacklist.add ("/b/comp.vst3"); });
    change ("a file off the blacklist", [this]
            { blacklist.removeString ("/b/comp.vst3"); });
    change ("a new favourite", [this]
            { favourites.add (hosted::pluginIdentityKey ("Zed", "Cello")); });
    change ("a favourite removed", [this]
            { favourites.removeString (hosted::pluginIdentityKey ("Acme", "comp")); });
}

TEST (PluginBrowserModelCacheStore, BuildingFromTheStoreSeesItsFavouritesAndBlacklist)
{
    test::StoreFixture fixture;
    const auto store = fixture.makeStore();
    juce::PluginDescription description;
    description.name = "Comp";
    description.manufacturerName = "Acme";
    description.pluginFormatName = "VST3";
    description.fileOrIdentifier = "/p/comp.vst3";
    description.uniqueId = 7;
    store->knownList.addType (description);

    PluginBrowserModelCache cache;
    const auto itemCount = [&]
    {
        const auto model = cache.build (*store, {});
        // With the only plug-in blacklisted there is no group at all, so index 0 may be read only
        // after the check for empty.
        return model.effects.groups.empty() ? 0u : model.effects.groups[0].items.size();
    };
    ASSERT_EQ (itemCount(), 1u);
    EXPECT_TRUE (cache.build (*store, {}).favorites.empty());

    // Favourites and blacklist change inside the store while the known list stays as it is, so the
    // cache has to notice them on their own.
    store->setPluginFavorite ("Acme", "Comp", true);
    EXPECT_EQ (cache.build (*store, "comp").favorites.size(), 1u);
    store->addToBlacklist ("/p/comp.vst3");
    EXPECT_EQ (itemCount(), 0u);
    store->removeFromBlacklist ("/p/comp.vst3");
    EXPECT_EQ (itemCount(), 1u);
}
} // namespace tulo
