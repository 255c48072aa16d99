/*
 * Completes a state tree by adding missing children and properties while leaving present values
 * alone, so running it again changes nothing more. Changes bypass undo, since no undo manager is
 * passed.
 */
#include "project/format/StateDefaults.h"

#include "state/Identifiers.h"

namespace tulo::project
{
namespace
{
    // A ValueTree is a handle to a shared node, so properties set on the returned child appear in
    // the root's tree.
    juce::ValueTree getOrAppend (juce::ValueTree& root, const juce::Identifier& type)
    {
        auto child = root.getChildWithName (type);
        if (! child.isValid())
        {
            child = juce::ValueTree (type);
            root.appendChild (child, nullptr);
        }
        return child;
    }

    void setIfAbsent (juce::ValueTree& node, const juce::Identifier& property, const juce::var& value)
    {
        // Only presence counts: a property with an unsuitable value is kept.
        if (! node.hasProperty (property))
            node.setProperty (property, value, nullptr);
    }
} // namespace

juce::String isoTimestamp (const juce::Time& time)
{
    // Whole seconds and milliseconds are joined before formatting: 7 s and 45 ms give 7.045,
    // padded to six characters as "07.045".
    const auto seconds = time.getSeconds() + time.getMilliseconds() / 1000.0;
    auto text = juce::String::formatted ("%04d-%02d-%02dT%02d:%02d:%06.03f", time.getYear(), time.getMonth() + 1,
                                         time.getDayOfMonth(), time.getHours(), time.getMinutes(), seconds);

    const auto offsetMinutes = time.getUTCOffsetSeconds() / 60;
    if (offsetMinutes == 0)
        return text + "Z";
    // The width of three includes the sign: 330 minutes give "+05:30". The minutes lose their sign
    // through abs, so -210 gives "-03:30".
    return text + juce::String::formatted ("%+03d:%02d", offsetMinutes / 60, std::abs (offsetMinutes % 60));
}

void ensureMetadataDefaults (juce::ValueTree& root)
{
    auto metadata = getOrAppend (root, ids::metadata);
    setIfAbsent (metadata, ids::name, juce::String());
    setIfAbsent (metadata, ids::createdAt, isoTimestamp (juce::Time::getCurrentTime()));
    setIfAbsent (metadata, ids::bpm, 90.0);
}

void ensureTurntableDefaults (juce::ValueTree& root)
{
    auto deck = getOrAppend (root, ids::turntable);
    setIfAbsent (deck, ids::turntableSelectedPad, 0);
    setIfAbsent (deck, ids::turntableEngaged, false);
    setIfAbsent (deck, ids::crossfaderPosition, 0.5);
    setIfAbsent (deck, ids::crossfaderCurve, 1.0);
    setIfAbsent (deck, ids::crossfaderHamster, true);
    setIfAbsent (deck, ids::turntableUpfaderCh1, 1.0);
    setIfAbsent (deck, ids::turntableUpfaderCh2, 1.0);
    // The list holds pointers, so the identifiers are not copied.
    for (const auto* property : { &ids::eqCh0Hi, &ids::eqCh0Mid, &ids::eqCh0Low, &ids::eqCh1Hi, &ids::eqCh1Mid, &ids::eqCh1Low })
        setIfAbsent (deck, *property, 0.5);
}
} // namespace tulo::project
