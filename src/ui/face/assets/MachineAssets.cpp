/*
 * Hands out embedded pictures and fonts from one process-wide store that counts its users. The
 * first acquire creates the typefaces and opens the store; from then on an accessor decodes its
 * picture, or its whole group, on the first ask and returns a reference into the store. The last
 * releaseAll empties it, and those references then read as empty pictures. Skin overrides produce
 * tinted copies that take precedence over the base pictures. First-use decoding and release share
 * a recursive mutex, while atomic flags let finished pictures be read without it. Effect icons
 * live in a separate cache outside this counting.
 */
#include "MachineAssets.h"

#include "EmbeddedResources.h"
#include "processor/ViewAssetUsers.h"
#include "ui/face/assets/ImageTint.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
// Each entry of the macro list becomes one enumerator, and imageCount lands after the last. The
// name table below expands the same list, so an id is also the index of its resource name and of
// its slot in the store.
enum ImageId
{
#define TULO_IMAGE_ID(accessor, resource) accessor##Id,
    TULO_MACHINE_IMAGES (TULO_IMAGE_ID) imageCount
#undef TULO_IMAGE_ID
};

// Built like ImageId, but these ids index the faceplates, which are decoded as a group instead of
// one by one.
enum PlateId
{
#define TULO_PLATE_ID(accessor, resource) accessor##Id,
    TULO_FACEPLATE_IMAGES (TULO_PLATE_ID) plateCount
#undef TULO_PLATE_ID
};

// The resource argument is turned into a string here, while the enum uses the accessor argument,
// so the two names of an entry may differ.
constexpr std::array<const char*, imageCount> imageResources {
#define TULO_IMAGE_NAME(accessor, resource) #resource,
    TULO_MACHINE_IMAGES (TULO_IMAGE_NAME)
#undef TULO_IMAGE_NAME
};

constexpr std::array<const char*, plateCount> plateResources {
#define TULO_PLATE_NAME(accessor, resource) #resource,
    TULO_FACEPLATE_IMAGES (TULO_PLATE_NAME)
#undef TULO_PLATE_NAME
};

// Light and dark twin of each mixer strip: strip, master strip, group strip.
constexpr std::array<const char*, 6> mixerStripResources { "mixerstrip_jpg", "mixerstripdark_jpg",
                                                           "mixermasterstrip_jpg", "mixermasterstripdark_jpg",
                                                           "mixerstripgroup_jpg", "mixerstripgroupdark_jpg" };

// padMenuIcon's index is a position in this table: 0 is mute_png and 8 is rename_png. Reordering
// it changes the picture every caller gets.
constexpr std::array<const char*, 9> padMenuResources { "mute_png", "solo_png", "load_png",
                                                        "resample_png", "normalize_png", "reverse_png",
                                                        "editwaveform_png", "delete_png", "rename_png" };

// The order must follow the numeric values of WaveIcon, because waveIcon casts the enumerator
// straight to an index. Names shared with the pad menu, such as normalize_png, are decoded into a
// slot of their own here.
constexpr std::array<const char*, 25> waveResources {
    "add_png", "remove_png", "play_png", "stop_png", "undo_png", "redo_png", "zoom_png",
    "unzoom_png", "fit_png", "autochop_png", "trim_png", "silence_png", "snap_png", "export_png",
    "switchdrum_png", "switchpiano_png", "normalize_png", "reverse_png", "stretch_png", "select_png",
    "cut_png", "copy_png", "paste_png", "finepitch_png", "loop_png"
};

// [type][bypassed]
constexpr const char* delayResources[3][2] { { "fpdelaydigitalactive_jpg", "fpdelaydigitalbypassed_jpg" },
                                             { "fpdelaytapeactive_jpg", "fpdelaytapebypassed_jpg" },
                                             { "fpdelaypingpongactive_jpg", "fpdelaypingpongbypassed_jpg" } };
// Indexed [mode][bypassed], so mode 0 takes the env pair and mode 1 the lfo pair.
constexpr const char* autowahResources[2][2] { { "fpautowahenvactive_jpg", "fpautowahenvbypassed_jpg" },
                                               { "fpautowahlfoactive_jpg", "fpautowahlfobypassed_jpg" } };

// An embedded font together with the system font that stands in for it when its typeface is null.
struct FontSlot
{
    const char* resource;
    const char* fallbackName;
    bool fallbackBold;
};

// These ids index both fontSlots and the store's typefaces, so a new id needs its row at the same
// position in fontSlots.
enum FontId
{
    europaId,
    europaBoldId,
    bebasId,
    kirtBoldId,
    timegoingId,
    tekoId,
    unsciiId,
    lcdId,
    fontCount
};

// Rows follow FontId. A missing last row would still compile and leave null names in the slot, so
// keep the two lists the same length.
constexpr std::array<FontSlot, fontCount> fontSlots { {
    { "EuropaGroteskSHCon_ttf", "Arial", false },
    { "EuropaGroteskSHBolCon_ttf", "Arial", true },
    { "BebasNeueRegular_ttf", "Arial", true },
    { "TSKirtBold_ttf", "Arial", true },
    { "Timegoing_ttf", "Arial", false },
    { "tekosemibold_ttf", "Arial", false },
    { "unscii8_ttf", "Courier New", false },
    { "Graph35pix_ttf", "Courier New", false },
} };

// Indexes into the store's stripParts, which loadSkinImages fills in one go.
enum StripPart
{
    leftButtonPart,
    leftButtonBlankPart,
    rightButtonPart,
    ledSocketPart,
    labelPlatePart,
    stripPartCount
};

// Tinted images: button, pressed button, red button, pressed red button, pad.
enum Tinted
{
    tintedButton,
    tintedButtonPressed,
    tintedRedButton,
    tintedRedButtonPressed,
    tintedPad,
    tintedCount
};

// A picture decoded from the embedded table the first time it is drawn, then kept until the
// last user releases the assets: a face shows only part of its art at any one time.
struct LazyImage
{
    // Written before ready is raised and read without the lock only after ready is seen true.
    juce::Image image;
    std::atomic<bool> ready { false };
};

struct Store
{
    // Recursive: a picture decoded on first use may be asked for from inside a step that
    // already holds the lock (skin tints, the strip parts cut from the mixer strips).
    std::recursive_mutex mutex;
    // Raised by acquire and lowered by releaseAll: going from 0 to 1 loads the store, going from 1
    // to 0 empties it.
    int users = 0;
    // Written under the mutex, read by painting code on the message thread without it.
    std::atomic<bool> isLoaded { false };
    // One flag covers the whole group: the faceplates, the six delay pictures and the four autowah
    // pictures are decoded together.
    std::atomic<bool> platesLoaded { false };
    // Raised once all five parts are cut, so a reader that sees it true may use any of them
    // without the lock.
    std::atomic<bool> stripPartsLoaded { false };

    std::array<LazyImage, imageCount> images;
    std::array<juce::Image, plateCount> plates;
    // Same layout as mixerStripResources: even indexes are light, odd ones dark.
    std::array<LazyImage, 6> mixerStrips;
    std::array<LazyImage, 9> padMenuIcons;
    std::array<LazyImage, 25> waveIcons;
    juce::Image delayFaceplates[3][2];
    juce::Image autowahFaceplates[2][2];
    std::array<juce::Image, stripPartCount> stripParts;
    // An invalid image here means that no tint applies, and tintedOr then returns the base
    // picture.
    std::array<juce::Image, tintedCount> tinted;
    std::array<juce::Typeface::Ptr, fontCount> typefaces;

    // Pictures that views ask for by resource name, and their tinted copies: shared by every
    // view until the last user releases the assets.
    std::map<std::string, juce::Image, std::less<>> shared;

    // Indexed by skin kind: 0 is the button, 1 the red button, 2 the pad. An empty optional means
    // the artwork keeps its own colours.
    std::array<std::optional<juce::Colour>, 3> overrides;
    // An entry counts only while the matching naturalComputed flag is set; release clears the
    // flags and leaves the colours behind.
    std::array<juce::Colour, 3> naturalColours;
    std::array<bool, 3> naturalComputed {};

    // Gives accessors that return a reference something lasting to refer to when an index is out
    // of range.
    const juce::Image emptyImage;
};

Store& store()
{
    // A function-local static is built on the first call, and the language makes that thread-safe,
    // so the store does not depend on the order in which globals are initialised.
    static Store instance;
    return instance;
}

// Counts the effect icon requests that missed the cache; release does not reset it.
std::atomic<int> iconLookups { 0 };

// Freed with the framework at shutdown, before its leak check, rather than at process exit.
struct EffectIcons : private juce::DeletedAtShutdown
{
    // Clears the static instance pointer, which would otherwise still point at the deleted object.
    ~EffectIcons() override { clearSingletonInstance(); }

    std::map<juce::String, juce::Image> icons;

    // This variant takes no lock, so the instance and its map must be used from a single thread.
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (EffectIcons)
};

JUCE_IMPLEMENT_SINGLETON (EffectIcons)

juce::Image decodeResource (const char* resource)
{
    // A name that is not found is still passed on, which leaves the outcome for null data to
    // decodeImageOrPlaceholder. decodeNamed below returns an empty image in that case instead.
    int size = 0;
    const auto* data = EmbeddedResources::lookupByName (resource, size);
    return MachineAssets::decodeImageOrPlaceholder (data, size);
}

// An embedded picture by name; an empty image when there is none.
juce::Image decodeNamed (const char* resource)
{
    int size = 0;
    const auto* data = EmbeddedResources::lookupByName (resource, size);
    return data != nullptr && size > 0 ? MachineAssets::decodeImageOrPlaceholder (data, size) : juce::Image();
}

// Under the store's mutex: the shared decoded picture while the assets are loaded, else a
// decode of the caller's own, since nothing would free a kept one.
juce::Image sharedLocked (Store& s, const char* resource)
{
    // The returned juce::Image is a counted handle, so a caller's copy keeps its pixels even after
    // the map is cleared.
    if (! s.isLoaded.load())
        return decodeNamed (resource);
    // The map's transparent comparator lets a string_view be searched for, so a hit builds no
    // std::string.
    if (const auto found = s.shared.find (std::string_view (resource)); found != s.shared.end())
        return found->second;
    // A name without a resource is stored as an empty image too, so it is looked up only once per
    // load.
    return s.shared.emplace (resource, decodeNamed (resource)).first->second;
}

/** The slot's picture, decoded on the first ask while the assets are loaded; empty otherwise. */
const juce::Image& decodedOnFirstUse (LazyImage& slot, const char* resource)
{
    // The acquire load pairs with the release store below: a thread that sees true also sees the
    // finished image. This is the path without a lock that repeated paints take.
    if (! slot.ready.load (std::memory_order_acquire))
    {
        auto& s = store();
        const std::scoped_lock lock (s.mutex);
        // Checked again under the lock, since another thread may have decoded the slot while this
        // one waited. Relaxed order is enough here because the mutex already orders the two
        // threads.
        if (s.isLoaded.load() && ! slot.ready.load (std::memory_order_relaxed))
        {
            slot.image = decodeResource (resource);
            // Must come after the image is assigned; raised earlier, it would let a reader without
            // the lock meet a half-written image.
            slot.ready.store (true, std::memory_order_release);
        }
    }
    return slot.image;
}

template <std::size_t count>
void forget (std::array<LazyImage, count>& slots)
{
    for (auto& slot : slots)
    {
        // Lowering the flag makes the next load decode the slot again instead of returning the
        // emptied image.
        slot.ready.store (false);
        slot.image = {};
    }
}

const juce::Image& imageAt (ImageId id)
{
    return decodedOnFirstUse (store().images[static_cast<std::size_t> (id)], imageResources[static_cast<std::size_t> (id)]);
}

/** Cuts the strip parts from the mixer strips the first time one is asked for. */
Store& withStripParts()
{
    auto& s = store();
    if (! s.stripPartsLoaded.load (std::memory_order_acquire))
    {
        const std::scoped_lock lock (s.mutex);
        if (s.isLoaded.load() && ! s.stripPartsLoaded.load (std::memory_order_relaxed))
        {
            // Runs with the lock held, and the strips it reads are decoded through
            // decodedOnFirstUse, which locks the same mutex again on this thread.
            MachineAssets::loadSkinImages();
            s.stripPartsLoaded.store (true, std::memory_order_release);
        }
    }
    return s;
}

void loadPlatesLocked (Store& s)
{
    // The caller must hold the mutex and raise platesLoaded afterwards, because nothing in here
    // publishes the result.
    for (std::size_t i = 0; i < s.plates.size(); ++i)
        s.plates[i] = decodeResource (plateResources[i]);
    for (int type = 0; type < 3; ++type)
        for (int bypassed = 0; bypassed < 2; ++bypassed)
            s.delayFaceplates[type][bypassed] = decodeResource (delayResources[type][bypassed]);
    for (int mode = 0; mode < 2; ++mode)
        for (int bypassed = 0; bypassed < 2; ++bypassed)
            s.autowahFaceplates[mode][bypassed] = decodeResource (autowahResources[mode][bypassed]);
}

/** Decodes the faceplates the first time one is asked for while the assets are loaded. */
Store& withPlates()
{
    auto& s = store();
    // The same double check as for a single picture, but the first faceplate asked for pays for
    // decoding all of them. While the store is not loaded the flag stays down and the images stay
    // empty.
    if (! s.platesLoaded.load (std::memory_order_acquire))
    {
        const std::scoped_lock lock (s.mutex);
        if (s.isLoaded.load() && ! s.platesLoaded.load (std::memory_order_relaxed))
        {
            loadPlatesLocked (s);
            s.platesLoaded.store (true, std::memory_order_release);
        }
    }
    return s;
}

juce::Font fontOrFallback (FontId id, float height)
{
    const auto& slot = fontSlots[static_cast<std::size_t> (id)];
    // The typeface is null before the first acquire, after the last release and when the resource
    // is missing; each case falls through to the system font.
    if (const auto& typeface = store().typefaces[static_cast<std::size_t> (id)]; typeface != nullptr)
        return MachineAssets::fontFor (typeface, height);

    return juce::Font (slot.fallbackName, height, slot.fallbackBold ? juce::Font::bold : juce::Font::plain);
}

const juce::Image& baseImage (int kind, bool pressed)
{
    // Any kind other than 0 or 1 gives the pad, which has no pressed picture, so pressed is
    // ignored there.
    if (kind == 0)
        return imageAt (pressed ? buttonPressedNewId : buttonNewId);
    if (kind == 1)
        return imageAt (pressed ? buttonRedPressedNewId : buttonRedNewId);
    return imageAt (padBaseId);
}

const juce::Image& tintedOr (Tinted slot, const juce::Image& base)
{
    // The returned reference points either into the tinted array or to base, so base must outlive
    // the call; callers pass references into the store.
    const auto& tinted = store().tinted[slot];
    return tinted.isValid() ? tinted : base;
}

} // namespace

// Processors sit below the UI: they reach acquire and releaseAll through the hook they declare,
// installed here as the program loads. The UI layer's link options name this symbol, so the
// installation is linked into every program with the UI, whether or not a view uses it yet.
extern "C" bool tuloMachineAssetsHooksInstalled;
// The comma operator runs install for its effect and then yields true as the variable's value.
bool tuloMachineAssetsHooksInstalled = (tulo::ViewAssetUsers::install (&MachineAssets::acquire, &MachineAssets::releaseAll), true);

void MachineAssets::acquire()
{
    auto& s = store();
    const std::scoped_lock lock (s.mutex);
    // Each acquire needs one matching releaseAll, even when the store is already loaded.
    ++s.users;
    if (! s.isLoaded.load())
    {
        // Has to run before the skins: selectSkin reads the base pictures, and these decode only
        // once isLoaded is true. An override set while the store was empty gets its tint here.
        loadAll();
        // An unset skin shows the base pictures: nothing to tint, nothing to decode yet.
        for (int kind = 0; kind < 3; ++kind)
            if (s.overrides[static_cast<std::size_t> (kind)])
                selectSkin (kind);
    }
}

void MachineAssets::releaseAll()
{
    auto& s = store();
    const std::scoped_lock lock (s.mutex);
    // A release without a matching acquire is ignored, so the count cannot fall below zero.
    if (s.users == 0)
        return;

    --s.users;
    // With two users the first release only takes the count to 1 and the art stays; the second
    // takes it to 0 and everything below is dropped.
    if (s.users > 0 || ! s.isLoaded.load())
        return;

    forget (s.images);
    for (auto& image : s.plates)
        image = {};
    forget (s.mixerStrips);
    forget (s.padMenuIcons);
    forget (s.waveIcons);
    for (auto& pair : s.delayFaceplates)
        pair[0] = pair[1] = {};
    for (auto& pair : s.autowahFaceplates)
        pair[0] = pair[1] = {};
    for (auto& image : s.stripParts)
        image = {};
    for (auto& image : s.tinted)
        image = {};
    for (auto& typeface : s.typefaces)
        typeface = nullptr;
    s.shared.clear();

    // The skin choices go with the art, so a skin has to be set again after the last user has
    // left.
    s.overrides = {};
    // Makes skinColour measure the base picture again after the next load.
    s.naturalComputed = {};
    s.platesLoaded.store (false);
    s.stripPartsLoaded.store (false);
    s.isLoaded.store (false);
}

bool MachineAssets::loaded()
{
    return store().isLoaded.load();
}

void MachineAssets::loadAll()
{
    // The typefaces are made now; each picture waits for the first paint that draws it.
    auto& s = store();
    // Called by acquire under the mutex. A font whose resource is missing keeps a null typeface,
    // which fontOrFallback replaces with the system font.
    for (std::size_t i = 0; i < s.typefaces.size(); ++i)
    {
        int size = 0;
        const auto* data = EmbeddedResources::lookupByName (fontSlots[i].resource, size);
        s.typefaces[i] = data != nullptr ? juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size)) : nullptr;
    }
    // From here on first-use decoding is allowed.
    s.isLoaded.store (true);
}

#define TULO_DEFINE_IMAGE_ACCESSOR(accessor, resource) \
    const juce::Image& MachineAssets::accessor() { return imageAt (accessor##Id); }
// Defines one accessor for each list entry; buttonNew, for example, returns imageAt (buttonNewId).
TULO_MACHINE_IMAGES (TULO_DEFINE_IMAGE_ACCESSOR)
#undef TULO_DEFINE_IMAGE_ACCESSOR

#define TULO_DEFINE_PLATE_ACCESSOR(accessor, resource) \
    const juce::Image& MachineAssets::accessor() { return withPlates().plates[accessor##Id]; }
TULO_FACEPLATE_IMAGES (TULO_DEFINE_PLATE_ACCESSOR)
#undef TULO_DEFINE_PLATE_ACCESSOR

const juce::Image& MachineAssets::mixerStrip (bool dark)
{
    // The three strip accessors share one array of light and dark pairs: 0 and 1 here, 2 and 3 for
    // the master strip, 4 and 5 for the group strip.
    const std::size_t i = dark ? 1 : 0;
    return decodedOnFirstUse (store().mixerStrips[i], mixerStripResources[i]);
}

const juce::Image& MachineAssets::mixerMasterStrip (bool dark)
{
    const std::size_t i = dark ? 3 : 2;
    return decodedOnFirstUse (store().mixerStrips[i], mixerStripResources[i]);
}

const juce::Image& MachineAssets::mixerStripGroup (bool dark)
{
    const std::size_t i = dark ? 5 : 4;
    return decodedOnFirstUse (store().mixerStrips[i], mixerStripResources[i]);
}

const juce::Image& MachineAssets::button (bool pressed)
{
    // The base picture is an argument, so it is decoded on the first call even when a tinted copy
    // is returned.
    return tintedOr (pressed ? tintedButtonPressed : tintedButton, baseImage (0, pressed));
}

const juce::Image& MachineAssets::redButton (bool pressed)
{
    return tintedOr (pressed ? tintedRedButtonPressed : tintedRedButton, baseImage (1, pressed));
}

const juce::Image& MachineAssets::pad()
{
    return tintedOr (tintedPad, baseImage (2, false));
}

const juce::Image& MachineAssets::padMenuIcon (int index)
{
    // jassert checks in debug builds only, so callers must keep the index within 0 to 8
    // themselves.
    jassert (index >= 0 && index < 9);
    const auto i = static_cast<std::size_t> (index);
    return decodedOnFirstUse (store().padMenuIcons[i], padMenuResources[i]);
}

const juce::Image& MachineAssets::waveIcon (WaveIcon icon)
{
    const auto i = static_cast<std::size_t> (icon);
    return decodedOnFirstUse (store().waveIcons[i], waveResources[i]);
}

const juce::Image& MachineAssets::delayFaceplate (int type, bool bypassed)
{
    // The unsigned cast folds both range checks into one: -1 becomes a huge value and fails the
    // test just as 3 does.
    if (static_cast<unsigned int> (type) > 2u)
        return store().emptyImage;
    return withPlates().delayFaceplates[type][bypassed ? 1 : 0];
}

const juce::Image& MachineAssets::autowahFaceplate (int mode, bool bypassed)
{
    if (static_cast<unsigned int> (mode) > 1u)
        return store().emptyImage;
    return withPlates().autowahFaceplates[mode][bypassed ? 1 : 0];
}

const juce::Image& MachineAssets::stripLeftButton()
{
    return withStripParts().stripParts[leftButtonPart];
}

const juce::Image& MachineAssets::stripLeftButtonBlank()
{
    return withStripParts().stripParts[leftButtonBlankPart];
}

const juce::Image& MachineAssets::stripRightButton()
{
    return withStripParts().stripParts[rightButtonPart];
}

const juce::Image& MachineAssets::stripLedSocket()
{
    return withStripParts().stripParts[ledSocketPart];
}

const juce::Image& MachineAssets::stripLabelPlate()
{
    return withStripParts().stripParts[labelPlatePart];
}

juce::Image MachineAssets::sharedImage (const char* resource)
{
    auto& s = store();
    const std::scoped_lock lock (s.mutex);
    return sharedLocked (s, resource);
}

juce::Image MachineAssets::decodedPicture (const char* resource)
{
    // Bypasses the shared map and the loaded check, so the store keeps nothing and the caller
    // holds the result.
    return decodeNamed (resource);
}

juce::Rectangle<int> MachineAssets::pictureBounds (const char* resource)
{
    // Gives an empty rectangle while the store is not loaded, unlike decodedPicture, which works
    // at any time.
    if (! loaded())
        return {};
    int size = 0;
    const auto* data = static_cast<const juce::uint8*> (static_cast<const void*> (EmbeddedResources::lookupByName (resource, size)));
    if (data == nullptr || size <= 0)
        return {};
    // A PNG names its size first, in the IHDR chunk right after the signature.
    static constexpr juce::uint8 signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // The signature takes bytes 0 to 7, the chunk length 8 to 11 and the chunk name 12 to 15, so
    // width starts at 16 and height at 20. Reading both needs 24 bytes.
    if (size >= 24 && std::equal (std::begin (signature), std::end (signature), data) && std::equal (data + 12, data + 16, "IHDR"))
    {
        // PNG stores numbers with the high byte first: 00 00 01 2C is 300. A value too large for
        // int turns negative and fails the check below.
        const auto width = static_cast<int> (juce::ByteOrder::bigEndianInt (data + 16));
        const auto height = static_cast<int> (juce::ByteOrder::bigEndianInt (data + 20));
        if (width > 0 && height > 0)
            return { width, height };
    }
    // Anything without a usable PNG header, such as a JPEG, is decoded in full just to learn its
    // size.
    return decodeNamed (resource).getBounds();
}

juce::Image MachineAssets::sharedTintedIcon (const char* resource, juce::Colour colour)
{
    auto& s = store();
    const std::scoped_lock lock (s.mutex);
    // With no store to keep the result, every call decodes and tints afresh.
    if (! s.isLoaded.load())
        return tintIcon (decodeNamed (resource), colour);

    // Opaque red on mute_png gives the key mute_png@ffff0000, so tinted copies share the map with
    // the plain pictures without clashing.
    auto key = std::string (resource) + "@" + colour.toString().toStdString();
    if (const auto found = s.shared.find (key); found != s.shared.end())
        return found->second;
    // sharedLocked also keeps the untinted picture, so a second colour of the same icon needs no
    // new decode.
    auto tinted = tintIcon (sharedLocked (s, resource), colour);
    return s.shared.emplace (std::move (key), std::move (tinted)).first->second;
}

juce::Image MachineAssets::tintIcon (const juce::Image& source, juce::Colour colour)
{
    if (! source.isValid())
        return {};
    // Converting an image that is already ARGB returns a handle to the same pixels. Without
    // createCopy the loop below would paint over the shared source.
    auto tinted = source.convertedToFormat (juce::Image::ARGB).createCopy();
    const juce::Image::BitmapData pixels (tinted, juce::Image::BitmapData::readWrite);
    // Only the source's alpha survives. The colour's own alpha is replaced, so a half-transparent
    // red over an opaque pixel still gives opaque red.
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            pixels.setPixelColour (x, y, colour.withAlpha (pixels.getPixelColour (x, y).getAlpha()));
    return tinted;
}

juce::Image MachineAssets::effectIconFor (const juce::String& key)
{
    if (key.isEmpty())
        return {};

    // These icons are not in the store: releaseAll leaves them alone, and they need no acquire.
    auto& icons = EffectIcons::getInstance()->icons;
    if (const auto found = icons.find (key); found != icons.end())
        return found->second;

    ++iconLookups;
    int size = 0;
    // A key of Echo looks up fxiconEcho_png; the key's case is kept.
    const auto name = "fxicon" + key + "_png";
    juce::Image icon;
    if (const auto* data = EmbeddedResources::lookupByName (name.toRawUTF8(), size); data != nullptr && size > 0)
        icon = juce::ImageFileFormat::loadFrom (data, static_cast<std::size_t> (size));

    // An empty icon is stored as well, so an unknown key costs one lookup and later asks are hits.
    icons[key] = icon;
    return icon;
}

juce::Font MachineAssets::fontFor (const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font (typeface).withHeight (height);
}

juce::Font MachineAssets::europaFont (float height)
{
    return fontOrFallback (europaId, height);
}

juce::Font MachineAssets::europaBoldFont (float height)
{
    return fontOrFallback (europaBoldId, height);
}

juce::Font MachineAssets::bebasFont (float height)
{
    return fontOrFallback (bebasId, height);
}

juce::Font MachineAssets::kirtBoldFont (float height)
{
    return fontOrFallback (kirtBoldId, height);
}

juce::Font MachineAssets::timegoingFont (float height)
{
    return fontOrFallback (timegoingId, height);
}

juce::Font MachineAssets::tekoFont (float height)
{
    return fontOrFallback (tekoId, height);
}

juce::Font MachineAssets::unsciiFont (float height)
{
    return fontOrFallback (unsciiId, height);
}

juce::Font MachineAssets::lcdFont (float height)
{
    return fontOrFallback (lcdId, height);
}

juce::Colour MachineAssets::skinColour (int kind)
{
    auto& s = store();
    const auto index = static_cast<std::size_t> (kind);
    // An override is reported as opaque whatever alpha it was set with. kind indexes the arrays
    // directly, so it must be 0, 1 or 2.
    if (const auto& colour = s.overrides[index])
        return colour->withAlpha (1.0f);

    if (! s.naturalComputed[index])
    {
        // Measured from the unpressed base picture, never the tinted one, and kept because the
        // mean visits every pixel.
        s.naturalColours[index] = tulo::ui::averageColour (baseImage (kind, false));
        s.naturalComputed[index] = true;
    }
    return s.naturalColours[index];
}

std::optional<juce::Colour> MachineAssets::skinOverride (int kind)
{
    // Out of range and no override look the same to the caller: both give an empty optional.
    return kind >= 0 && kind <= 2 ? store().overrides[static_cast<std::size_t> (kind)] : std::nullopt;
}

void MachineAssets::setSkinColour (int kind, std::optional<juce::Colour> colour)
{
    auto& stored = store().overrides[static_cast<std::size_t> (kind)];
    // Setting the same colour again returns early and saves tinting the pictures anew.
    if (stored == colour)
        return;

    // Stored first because selectSkin reads the colour from the store. While nothing is loaded the
    // base pictures are empty and no tint is made; acquire makes it later.
    stored = colour;
    selectSkin (kind);
}

void MachineAssets::selectSkin (int kind)
{
    if (kind < 0 || kind > 2)
        return;

    auto& s = store();
    const auto& colour = s.overrides[static_cast<std::size_t> (kind)];
    const auto& normal = baseImage (kind, false);
    // The unpressed picture's mean serves for the pressed one too, which keeps their difference:
    // with means of 0.6 and 0.4, a tint channel of 0.5 averages about 0.5 unpressed and 0.3
    // pressed, clamping aside.
    const auto reference = colour ? tulo::ui::averageLuminance (normal) : 0.0f;
    const auto tint = [&] (const juce::Image& base)
    {
        // Without an override this returns an empty image, which clears the old tint and brings
        // the base picture back.
        return colour && base.isValid() ? tulo::ui::tintImage (base, *colour, reference) : juce::Image();
    };

    if (kind == 2)
    {
        s.tinted[tintedPad] = tint (normal);
        return;
    }

    s.tinted[kind == 0 ? tintedButton : tintedRedButton] = tint (normal);
    s.tinted[kind == 0 ? tintedButtonPressed : tintedRedButtonPressed] = tint (baseImage (kind, true));
}

void MachineAssets::drawLed (juce::Graphics& g, juce::Rectangle<float> bounds, bool lit)
{
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f || ! loaded())
        return;

    const auto& image = lit ? ledOn() : ledOff();
    if (image.isNull())
        return;

    // The glow is painted before the picture, so the LED itself lies on top of it.
    if (lit)
    {
        const auto centre = bounds.getCentre();
        // The glow reaches 1.6 times half the shorter side: bounds of 10 by 10 give a radius of 8,
        // which is 3 beyond each edge.
        const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f * 1.6f;
        const juce::Colour glow (0xffff2a2a);
        g.setGradientFill (juce::ColourGradient (glow.withAlpha (static_cast<juce::uint8> (140)), centre,
                                                 glow.withAlpha (static_cast<juce::uint8> (0)), { centre.x + radius, centre.y }, true));
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    }

    if (! g.isClipEmpty())
        g.drawImage (image, bounds, juce::RectanglePlacement::stretchToFit);
}

void MachineAssets::loadSkinImages()
{
    // Expects the store to be loaded and its mutex held, as withStripParts arranges; otherwise
    // both strips would be empty.
    auto& s = store();
    const auto& darkStrip = mixerStrip (true);
    const auto& lightStrip = mixerStrip (false);
    const auto rect = [] (float l, float t, float r, float b)
    { return juce::Rectangle<float>::leftTopRightBottom (l, t, r, b); };

    // Left, top, right and bottom as fractions, not pixels. The right button's rectangle is
    // applied to the dark and the light strip alike.
    const auto leftButton = rect (0.201342f, 0.852313f, 0.45302f, 0.893238f);
    const auto rightButton = rect (0.543624f, 0.852313f, 0.802013f, 0.893238f);

    s.stripParts[leftButtonPart] = cropRelative (darkStrip, leftButton);
    // Cropped separately because blendMiddleBand changes its argument in place; copying the handle
    // from the left button would share its pixels and alter both.
    s.stripParts[leftButtonBlankPart] = cropRelative (darkStrip, leftButton);
    blendMiddleBand (s.stripParts[leftButtonBlankPart]);
    s.stripParts[rightButtonPart] = composeStripButton (cropRelative (darkStrip, rightButton), cropRelative (lightStrip, rightButton));
    s.stripParts[ledSocketPart] = cropRelative (darkStrip, rect (0.288591f, 0.893238f, 0.369128f, 0.907473f));
    s.stripParts[labelPlatePart] = cropRelative (darkStrip, rect (0.033557f, 0.96382f, 0.966443f, 0.985172f));
}

int MachineAssets::effectIconLookupCount()
{
    // Cache hits do not move this number, so asking twice for the same key raises it by one at
    // most.
    return iconLookups.load();
}
