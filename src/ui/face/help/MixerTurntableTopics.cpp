/*
 * Supplies the help texts for the mixer desk and the turntable deck as one constant table. Ids
 * start with "mixer." or "turntable." and continue with the part of the interface they belong to,
 * such as a pad strip, a group strip or the master strip. Each id has a single entry with a null
 * condition, so these texts are the same whatever the HelpContext says. The file-local array holds
 * the words, and mixerTurntableTopics hands out a view of it without copying.
 */
#include "ui/face/help/HelpConditions.h"
#include "ui/face/help/HelpTopicEntry.h"

#include <iterator>

namespace tulo::help
{
namespace
{
    // The mixer desk and the turntable deck.
    constexpr HelpTopicEntry entries[] {
        { "mixer.header.bank", nullptr, "Bank", "Chooses which bank's eight pads the strips show." },
        { "mixer.header.mix-prev", nullptr, "Previous Mix", "Steps to the previous stored Mix." },
        { "mixer.header.mix-next", nullptr, "Next Mix", "Steps to the next stored Mix." },
        { "mixer.header.mix-name", nullptr, "Mix name", "The stored Mix shown. Click to rename it." },
        { "mixer.header.load", nullptr, "Load", "Recalls the stored Mix shown onto the desk." },
        { "mixer.header.ab", nullptr, "A/B", "Swaps between the current desk and the stored Mix, to compare them." },
        { "mixer.header.save", nullptr, "Save", "Stores the desk as the Mix shown." },
        { "mixer.header.export", nullptr, "Export", "Renders the mix to an audio file." },
        { "mixer.header.midi-learn", nullptr, "MIDI Learn", "Turns assign mode on: click a control, then move a knob on your controller to bind it." },
        { "mixer.header.theme", nullptr, "Theme", "Changes the desk's colours." },
        { "mixer.scroll", nullptr, "Scroll", "Drag to see more strips." },
        { "mixer.strip.number", nullptr, "Pad", "This strip belongs to the pad of this number. Click to select the pad." },
        { "mixer.strip.fx", nullptr, "FX", "Opens the pad's effect chain in the Effects Rack." },
        { "mixer.strip.gain", nullptr, "Gain", "Sets the pad's level before the EQ and compressor." },
        { "mixer.strip.comp", nullptr, "Comp", "Sets how hard the strip's compressor holds the pad's peaks down." },
        { "mixer.strip.eq-hi", nullptr, "EQ high", "Raises or lowers the pad's treble." },
        { "mixer.strip.eq-hi-mid", nullptr, "EQ high mid", "Raises or lowers the pad's upper middle." },
        { "mixer.strip.eq-lo-mid", nullptr, "EQ low mid", "Raises or lowers the pad's lower middle." },
        { "mixer.strip.eq-low", nullptr, "EQ low", "Raises or lowers the pad's bass." },
        { "mixer.strip.group-lcd", nullptr, "Group", "The group this pad feeds, or none." },
        { "mixer.strip.group-minus", nullptr, "Group down", "Moves the pad to the previous group number." },
        { "mixer.strip.group-plus", nullptr, "Group up", "Moves the pad to the next group number." },
        { "mixer.strip.meter", nullptr, "Meter", "Shows the pad's level as it plays." },
        { "mixer.strip.fader", nullptr, "Fader", "Sets the pad's level in the mix. Double-click to reset." },
        { "mixer.strip.mute", nullptr, "Mute", "Silences the pad." },
        { "mixer.strip.solo", nullptr, "Solo", "Plays only the soloed pads." },
        { "mixer.strip.name", nullptr, "Name", "The pad's name. Click to rename it." },
        { "mixer.group.number", nullptr, "Group {n}", "This strip is group {n}, not a pad. It appears when two or more pads feed the group, and it controls them together." },
        { "mixer.group.fx", nullptr, "FX", "Opens the group's effect chain in the Effects Rack." },
        { "mixer.group.gain", nullptr, "Gain", "Sets the group's level before its effects." },
        { "mixer.group.fader", nullptr, "Fader", "Sets the level of every pad in the group together." },
        { "mixer.group.mute", nullptr, "Mute", "Silences every pad of the group." },
        { "mixer.group.solo", nullptr, "Solo", "Plays only the soloed groups and pads." },
        { "mixer.group.name", nullptr, "Name", "The group's name. Click to rename it." },
        { "mixer.master.trim", nullptr, "Trim", "Sets the level going into the master strip." },
        { "mixer.master.comp", nullptr, "Comp", "Sets how hard the master compressor holds the mix's peaks down." },
        { "mixer.master.fx", nullptr, "FX", "Opens the master effect chain in the Effects Rack." },
        { "mixer.master.meter", nullptr, "Meter", "Shows the level of the whole mix." },
        { "mixer.master.fader", nullptr, "Master", "Sets the level of the whole mix." },
        { "mixer.master.run-stop", nullptr, "Run / Stop", "Starts or stops the sequencer, as Run/Stop on the machine does." },
        { "turntable.start-stop", nullptr, "Start / Stop", "Starts or stops the platter. The record speeds up and slows down as a real one does." },
        { "turntable.speed-33", nullptr, "33", "Plays at 33 1/3 revolutions per minute." },
        { "turntable.speed-45", nullptr, "45", "Plays at 45 revolutions per minute." },
        { "turntable.speed-78", nullptr, "78", "Plays at 78 revolutions per minute." },
        { "turntable.pitch", nullptr, "Pitch", "Speeds the record up or slows it down. Double-click to reset." },
        { "turntable.pitch-range", nullptr, "Range", "Sets how far the pitch slider reaches: 8, 16 or 50 percent." },
        { "turntable.quartz", nullptr, "Quartz", "Locks the speed to exactly the chosen rpm, ignoring the pitch slider." },
        { "turntable.platter", nullptr, "Platter", "Drag to scratch the record; let go to let it play on." },
        { "turntable.label", nullptr, "Label", "The record on the platter: the pad's sound. Drop a pad here to load another." },
        { "turntable.tonearm", nullptr, "Tonearm", "Drag to place the needle anywhere on the record." },
        { "turntable.mixer-left", nullptr, "Left channel", "The deck's channel on the mixer." },
        { "turntable.mixer-right", nullptr, "Right channel", "The machine's channel on the mixer." },
        { "turntable.cue", nullptr, "Cue", "Jumps back to the cue point and plays from there while held." },
        { "turntable.midi-learn", nullptr, "MIDI Learn", "Turns assign mode on, to bind the deck's controls to your controller." },
        { "turntable.mixer.eq-hi", nullptr, "EQ high", "Raises or cuts the channel's treble." },
        { "turntable.mixer.eq-mid", nullptr, "EQ mid", "Raises or cuts the channel's middle." },
        { "turntable.mixer.eq-low", nullptr, "EQ low", "Raises or cuts the channel's bass." },
        { "turntable.mixer.waveform", nullptr, "Waveform", "Shows the record's sound around the needle." },
        { "turntable.mixer.level", nullptr, "Level", "Sets the channel's level before the crossfader." },
        { "turntable.mixer.cf-curve", nullptr, "Curve", "Sets the crossfader's curve: smooth for blends, sharp for cuts." },
        { "turntable.mixer.crossfader", nullptr, "Crossfader", "Fades between the two channels." },
    };
} // namespace

// Returns the table by value, but that is just a pointer and a count. The array has static
// storage, so the pointer and the strings behind it stay valid for as long as the program runs,
// and the caller has nothing to free. To make a text depend on the context, put the conditioned
// entry directly above the present one with the same id and leave the null one last, so that the
// id still has an answer when the condition fails.
HelpTopicTable mixerTurntableTopics()
{
    // The count comes from the array itself, so adding or removing a row needs no change here. The
    // two values must stay in the order in which HelpTopicTable declares its members, pointer
    // first, because this is aggregate initialization. Only "mixer.group.number" carries the "{n}"
    // placeholder, in both its title and its text: for group 3 they are meant to read "Group 3"
    // and "This strip is group 3, not a pad." The table passes the placeholder on as it stands, so
    // the number has to be filled in by whoever shows the text.
    return { entries, std::size (entries) };
}
} // namespace tulo::help
