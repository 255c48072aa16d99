/*
 * Holds the current mode, segment, song and tempo, and tells registered listeners about changes on
 * the caller's stack. A setter clamps its input, returns early if nothing moved, stores the value
 * and only then notifies, so a listener that reads the getters sees the new state. Two separate
 * listener lists exist: the manager's own hears every kind of change, the control-surface one
 * hears mode changes only.
 */
#include "ScreenModeManager.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int lastIndex = 99;
constexpr double tempoTolerance = 0.001;
constexpr int tempoTextWidth = 6;

template <typename Pointer>
void appendUnlessNull (std::vector<Pointer>& list, Pointer listener)
{
    if (listener != nullptr)
        list.push_back (listener);
}

template <typename Pointer>
void removeAll (std::vector<Pointer>& list, Pointer listener)
{
    list.erase (std::remove (list.begin(), list.end(), listener), list.end());
}
} // namespace

// A listener removed during a round is still called from the copy, so it has to stay alive until
// the round ends.
template <typename Call>
void ScreenModeManager::notify (Call&& call)
{
    // A copy, so a listener removing itself mid-call does not skip its neighbour.
    const auto current = listeners;
    for (auto* listener : current)
        call (*listener);
}

void ScreenModeManager::setTempo (double bpm)
{
    const auto clamped = juce::jlimit (minimumTempo, maximumTempo, bpm);
    // Compared with the last stored tempo, so small steps add up: from 90.0, a set to 90.0006 is
    // dropped but 90.0012 goes through.
    if (std::abs (clamped - tempo) <= tempoTolerance)
        return;

    tempo = clamped;
    notify ([clamped] (Listener& l)
            { l.tempoChanged (clamped); });
}

void ScreenModeManager::setSegment (int newSegment)
{
    const auto clamped = juce::jlimit (0, lastIndex, newSegment);
    if (clamped == segment)
        return;

    segment = clamped;
    notify ([clamped] (Listener& l)
            { l.segmentChanged (clamped); });
}

void ScreenModeManager::setSong (int newSong)
{
    const auto clamped = juce::jlimit (0, lastIndex, newSong);
    if (clamped == song)
        return;

    song = clamped;
    notify ([clamped] (Listener& l)
            { l.songChanged (clamped); });
}

// Stores the clamped segment without calling a listener, so a display that follows the callbacks
// keeps its old value until told otherwise.
void ScreenModeManager::setSegmentQuietly (int newSegment)
{
    segment = juce::jlimit (0, lastIndex, newSegment);
}

void ScreenModeManager::setSongQuietly (int newSong)
{
    song = juce::jlimit (0, lastIndex, newSong);
}

void ScreenModeManager::toggleMode()
{
    mode = mode == segmentMode ? songMode : segmentMode;
    // Fixed for the whole round, so both lists get the same value even if a listener toggles
    // again.
    const auto newMode = mode;
    notify ([newMode] (Listener& l)
            { l.modeChanged (newMode); });

    const auto current = sourceListeners;
    for (auto* listener : current)
        listener->songSegmentModeChanged (newMode);
}

juce::String ScreenModeManager::formatTempo() const
{
    // Whole hundredths first, so 119.999 carries into 120.00 rather than showing 119.100.
    const auto hundredths = static_cast<long long> (std::llround (tempo * 100.0));
    // The padding keeps the leading zero of the fraction: 90.05 is 9005 hundredths and gives
    // "90.05", not "90.5".
    auto text = juce::String (hundredths / 100) + "." + juce::String (static_cast<int> (hundredths % 100)).paddedLeft ('0', 2);
    return text.paddedLeft (' ', tempoTextWidth);
}

void ScreenModeManager::addListener (Listener* listener)
{
    appendUnlessNull (listeners, listener);
}

void ScreenModeManager::removeListener (Listener* listener)
{
    removeAll (listeners, listener);
}

void ScreenModeManager::addListener (tulo::ScreenModeSource::Listener* listener)
{
    appendUnlessNull (sourceListeners, listener);
}

void ScreenModeManager::removeListener (tulo::ScreenModeSource::Listener* listener)
{
    removeAll (sourceListeners, listener);
}
