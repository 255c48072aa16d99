/*
 * Collects keypad digits into one bounded decimal number. begin() opens an entry, inputDigit()
 * keeps a digit only while an in-range number can still follow, and the digit that fills the entry
 * sends the number to the listeners. A completed entry stays active with its buffer full, so
 * further digits are refused until clear() or begin() empties it.
 */
#include "NumpadInputManager.h"

#include <algorithm>

namespace
{
long long powerOfTen (int exponent)
{
    long long value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}
} // namespace

template <typename Call>
void NumpadInputManager::notify (Call&& call)
{
    // Loops over a copy, so a listener may add or remove listeners from its callback without
    // invalidating the iteration; the change counts from the next notification.
    const auto current = listeners;
    for (auto* listener : current)
        call (*listener);
}

void NumpadInputManager::begin (Configuration configuration)
{
    config = configuration;
    // The clamp keeps count within typed, which has maximumDigits slots.
    config.digits = juce::jlimit (1, maximumDigits, config.digits);
    resetTyped();
    active = true;
}

int NumpadInputManager::typedValue() const
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + typed[(size_t) i];
    return value;
}

int NumpadInputManager::inputDigit (int digit)
{
    // A full buffer refuses everything: with leading zeros the candidate of a further digit
    // may still fall in range, and taking it would write past the buffer and complete twice.
    if (! active || digit < 0 || digit > 9 || count >= config.digits)
        return refused;

    const auto candidate = typedValue() * 10 + digit;
    const auto position = count;
    const auto typedCount = count + 1;

    if (typedCount < config.digits)
    {
        if (! canStillReach (candidate, typedCount))
            return refused;

        typed[(size_t) position] = digit;
        count = typedCount;
        notify ([digit, position] (Listener& l)
                { l.digitEntered (digit, position); });
        return taken;
    }

    if (candidate < config.minimum || candidate > config.maximum)
        return refused;

    typed[(size_t) position] = digit;
    count = typedCount;
    notify ([digit, position] (Listener& l)
            { l.digitEntered (digit, position); });
    notify ([candidate] (Listener& l)
            { l.numberEntered (candidate); });
    return completed;
}

bool NumpadInputManager::canStillReach (int partialValue, int typedCount) const
{
    // The untyped digits run from all zeros to all nines. With a range of 1 to 128 and three
    // digits, a first 2 spans 200 to 299 and is refused, while a 1 spans 100 to 199 and is taken.
    const auto remaining = std::max (0, config.digits - typedCount);
    const auto scale = powerOfTen (remaining);
    const auto lowest = (long long) partialValue * scale;
    const auto highest = lowest + scale - 1;
    return lowest <= config.maximum && highest >= config.minimum;
}

void NumpadInputManager::cancel()
{
    if (! active)
        return;

    active = false;
    resetTyped();
    notify ([] (Listener& l)
            { l.entryCancelled(); });
}

void NumpadInputManager::clear()
{
    if (! active)
        return;

    resetTyped();
    notify ([] (Listener& l)
            { l.entryCleared(); });
}

void NumpadInputManager::resetTyped()
{
    typed.fill (0);
    count = 0;
}

void NumpadInputManager::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.push_back (listener);
}

void NumpadInputManager::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}
