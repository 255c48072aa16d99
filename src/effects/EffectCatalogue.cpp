/*
 * Turns an effect type number into its key, names and a new instance by indexing one constant
 * table, with out-of-range numbers falling back to row 0. The hosted type differs: its maker comes
 * from an atomic pointer that can change at run time, so creation and availability both go through
 * one lookup that picks the source. Parameter listings are built lazily, by making one throwaway
 * instance per type and keeping what it reports. Scoped installs at the end of the code decide
 * which hosted maker is in place, sharing a locked list of those still alive.
 */
#include "effects/EffectCatalogue.h"

#include "effects/character/BlockbustaEffect.h"
#include "effects/character/TapeWobbleEffect.h"
#include "effects/character/ThiccEffect.h"
#include "effects/character/VinylEffect.h"
#include "effects/dynamics/CompressorEffect.h"
#include "effects/dynamics/DuckerEffect.h"
#include "effects/dynamics/GateEffect.h"
#include "effects/dynamics/LimiterEffect.h"
#include "effects/dynamics/OverCompensatorEffect.h"
#include "effects/dynamics/TrenShaperEffect.h"
#include "effects/eq/GraphicEqEffect.h"
#include "effects/eq/Qv560EqEffect.h"
#include "effects/filter/AutoWahEffect.h"
#include "effects/filter/FilterEffect.h"
#include "effects/lofi/BitCrushEffect.h"
#include "effects/lofi/SampleRateReduceEffect.h"
#include "effects/lofi/SaturationEffect.h"
#include "effects/modulation/ChorusEffect.h"
#include "effects/modulation/FlangerEffect.h"
#include "effects/modulation/PhaserEffect.h"
#include "effects/modulation/TremoloEffect.h"
#include "effects/reverb/ReverbEffect.h"
#include "effects/time/DelayEffect.h"
#include "effects/time/StutterEffect.h"
#include "effects/utility/GainEffect.h"
#include "effects/utility/MonoMakerEffect.h"
#include "effects/utility/StereoWidthEffect.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

namespace tulo::effectCatalogue
{
namespace
{
    using Maker = std::unique_ptr<Effect> (*)();

    // Gives each effect class a plain function of the same signature, so that its address can sit
    // in the constant table. The result converts to a pointer to the base class on return.
    template <typename EffectClass>
    std::unique_ptr<Effect> make()
    {
        return std::make_unique<EffectClass>();
    }

    // Holds only literals and function pointers, which lets the whole table be a compile-time
    // constant that is ready before any static object runs. A new type needs its row at the index
    // equal to its enum number, since nothing here compares the two.
    struct Entry
    {
        const char* key;
        const char* displayName;
        const char* brandedName;
        const char* kindLabel;
        Maker maker; // null for the hosted plug-in, which the hosting layer makes
    };

    // Indexed by type number; entry 0 stands for no effect.
    constexpr std::array<Entry, numEffectTypes + 1> table { {
        { "none", "?", "?", "", nullptr },
        { "gain", "Gain", "Gain", "Gain", make<GainEffect> },
        { "monoMaker", "Mono Maker", "Mono Maker", "Utility", make<MonoMakerEffect> },
        { "stereoWidth", "Stereo Width", "Stereo Widener", "Stereo Width", make<StereoWidthEffect> },
        { "saturation", "Saturation", "Saturnator", "Saturation", make<SaturationEffect> },
        { "bitCrush", "Bit Crush", "OG Krush", "Bitcrusher", make<BitCrushEffect> },
        { "sampleRateReduce", "Sample Rate Reduce", "Low Rez", "Downsampler", make<SampleRateReduceEffect> },
        { "graphicEq", "Graphic EQ", "Graphic EQ", "EQ", make<GraphicEqEffect> },
        { "qvx160Compressor", "QVX160 Compressor", "QVX160", "Compressor", make<CompressorEffect> },
        { "limiter", "Limiter", "Sky is the Limiter", "Limiter", make<LimiterEffect> },
        { "gate", "Gate", "Toll Gate", "Gate", make<GateEffect> },
        { "ducker", "Ducker", "Duck Down", "Ducker", make<DuckerEffect> },
        { "chorus", "Chorus", "Chorus", "Chorus", make<ChorusEffect> },
        { "flanger", "Flanger", "Tape Flange", "Flanger", make<FlangerEffect> },
        { "phaser", "Phaser", "Phase Invader", "Phaser", make<PhaserEffect> },
        { "autoWah", "Auto-Wah", "Wahmbulance", "Wah-Wah", make<AutoWahEffect> },
        { "tremolo", "Tremolo", "Tremolux", "Tremolo", make<TremoloEffect> },
        { "delay", "Delay", "Delay's", "Delay", make<DelayEffect> },
        { "stutter", "Stutter", "Fishsticks", "Stutter", make<StutterEffect> },
        { "reverb", "Reverb", "Brever", "Reverb", make<ReverbEffect> },
        { "vinyl", "Vinyl", "Not So Quorin", "Vinyl", make<VinylEffect> },
        { "tapeWobble", "Tape Wobble", "Tape Wobble Station", "Tape", make<TapeWobbleEffect> },
        { "hostedPlugin", "Hosted Plugin", "Hosted Plugin", "", nullptr }, // made by the hosting layer
        { "qv560Eq", "QV560 EQ", "QV560 EQ", "EQ", make<Qv560EqEffect> },
        { "filter", "Filter", "Multi Filter", "Filter", make<FilterEffect> },
        { "overCompensator", "Over-Compensator", "Over-Compensator", "Compressor", make<OverCompensatorEffect> },
        { "trenShaper", "TREN Shaper", "TREN Shaper", "Transient", make<TrenShaperEffect> },
        { "blockbusta", "Blockbusta", "Blockbusta", "VHS", make<BlockbustaEffect> },
        { "thicc", "Thicc", "Thicc", "Sub", make<ThiccEffect> },
    } };

    // Atomic because creation may read it on one thread while an install changes it on another.
    // Null means that the hosted type cannot be made.
    std::atomic<HostedEffectFactory> hostedFactory { nullptr };

    /** What a view reads of a built-in type without building one. */
    struct ParamListing
    {
        std::vector<EffectParamDescriptor> descriptors;
        bool sidechain = false;
    };

    // One slot and one flag per type number, plus slot 0. The arrays never resize, so references
    // handed out to a listing stay valid until the program's statics are destroyed.
    struct ParamListings
    {
        // Made first, so that JUCE's count of live string arrays exists before the listings
        // and outlasts them: destroyed later, the listings would be reported as leaked.
        juce::StringArray madeBeforeTheListings;
        std::array<ParamListing, numEffectTypes + 1> entries;
        std::array<std::once_flag, numEffectTypes + 1> made;
    };

    ParamListings& paramListings()
    {
        static ParamListings listings;
        return listings;
    }

    const Entry& entryFor (EffectType type) noexcept
    {
        // The upper bound is inclusive: 28 reads the last row, while 29 and -1 both read row 0.
        const auto number = static_cast<int> (type);
        return table[juce::isPositiveAndNotGreaterThan (number, numEffectTypes) ? (size_t) number : 0];
    }

    // The hosted type is tested first because its table row holds null for good. For the rest the
    // row's maker is the answer, null for row 0.
    Maker makerFor (EffectType type) noexcept
    {
        if (type == EffectType::hostedPlugin)
            return hostedFactory.load();

        return entryFor (type).maker;
    }
} // namespace

juce::String keyFor (EffectType type) { return entryFor (type).key; }

EffectType typeForKey (const juce::String& key)
{
    // Starts at 1 because the key of row 0 gives the same result as a failed search.
    for (int number = 1; number <= numEffectTypes; ++number)
        if (key == table[(size_t) number].key)
            return static_cast<EffectType> (number);

    return EffectType::none;
}

juce::String displayName (EffectType type) { return entryFor (type).displayName; }

juce::String brandedName (EffectType type) { return entryFor (type).brandedName; }

juce::String kindLabel (EffectType type) { return entryFor (type).kindLabel; }

bool isAvailable (EffectType type) { return makerFor (type) != nullptr; }

std::unique_ptr<Effect> createEffect (EffectType type)
{
    // The pointer is read once, so the null test and the call use the same maker even if an
    // install is removed in between.
    const auto maker = makerFor (type);
    return maker != nullptr ? maker() : nullptr;
}

namespace
{
    // Fills a type's slot on the first request and returns the stored one afterwards. Threads that
    // arrive during the first build wait for it, and a build that throws leaves the flag unset, so
    // the next request tries again. An effect's constructor must not ask for its own type's
    // listing, as it would re-enter the same flag.
    const ParamListing& listingFor (EffectType type)
    {
        const auto number = static_cast<int> (type);
        const auto index = juce::isPositiveAndNotGreaterThan (number, numEffectTypes) ? (size_t) number : 0;
        auto& listings = paramListings();
        std::call_once (listings.made[index], [&listings, index]
                        {
            // The hosted plug-in's parameters belong to the plug-in, not to the type.
            if (const auto maker = table[index].maker; maker != nullptr)
            {
                // The instance lives only for this block, so its descriptors are copied into the
                // slot.
                const auto instance = maker();
                listings.entries[index] = { instance->descriptors, instance->usesSidechain() };
            } });
        return listings.entries[index];
    }
} // namespace

const std::vector<EffectParamDescriptor>& paramDescriptors (EffectType type) { return listingFor (type).descriptors; }

const EffectParamDescriptor* findParamDescriptor (EffectType type, const juce::String& paramId)
{
    // Iterates by reference, so the address returned is that of the stored descriptor and outlives
    // the call.
    for (const auto& descriptor : paramDescriptors (type))
        if (descriptor.id == paramId)
            return &descriptor;
    return nullptr;
}

bool usesSidechain (EffectType type) { return listingFor (type).sidechain; }

const std::vector<EffectType>& pickerOrder()
{
    static const std::vector<EffectType> order = []
    {
        std::vector<EffectType> types;
        // These are the enum's numbers in picker order, so 23 and 24 follow 7. Types 2 and 22 are
        // not listed, yet their keys still resolve through the table.
        for (const auto number : { 1, 3, 4, 5, 6, 7, 23, 24, 8, 25, 26, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 27, 28 })
            types.push_back (static_cast<EffectType> (number));
        return types;
    }();

    return order;
}

// Does not touch the install list: with installs alive, the maker set here lasts until the next
// install or removal stores another.
void setHostedEffectFactory (HostedEffectFactory factory) noexcept { hostedFactory.store (factory); }

namespace
{
    /** The live installs of a hosted maker, oldest first, and the maker in place before the
        first of them. */
    struct HostedInstalls
    {
        std::mutex lock;
        std::vector<const HostedEffectFactoryInstall*> live;
        HostedEffectFactory before = nullptr;
    };

    // The list is first built inside an install's constructor, so it is destroyed after even an
    // install with static lifetime.
    HostedInstalls& hostedInstalls()
    {
        static HostedInstalls all;
        return all;
    }
} // namespace

HostedEffectFactoryInstall::HostedEffectFactoryInstall (HostedEffectFactory maker) : factory (maker)
{
    auto& all = hostedInstalls();
    const std::scoped_lock hold (all.lock);
    // Saved only when the list is empty; a nested install would otherwise save another install's
    // maker as the one to return to.
    if (all.live.empty())
        all.before = hostedFactory.load();
    all.live.push_back (this);
    hostedFactory.store (factory);
}

HostedEffectFactoryInstall::~HostedEffectFactoryInstall()
{
    auto& all = hostedInstalls();
    const std::scoped_lock hold (all.lock);
    // Removes this install wherever it stands. With A then B installed, destroying A leaves B's
    // maker in place, and destroying B then restores the saved one; destroying B first brings A's
    // back.
    all.live.erase (std::remove (all.live.begin(), all.live.end(), this), all.live.end());
    hostedFactory.store (all.live.empty() ? all.before : all.live.back()->factory);
}
} // namespace tulo::effectCatalogue
