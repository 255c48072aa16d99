#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** Turns the numeric keypad's digit keys into numbers: an owner opens an entry with a range
    and a digit count, feeds digits one by one and learns from each whether it was taken,
    refused or completed the number. Message thread only. */
class NumpadInputManager final
{
public:
    static constexpr int maximumDigits = 3;

    struct Configuration
    {
        int minimum = 0;
        int maximum = 0;
        int digits = 0;
        // Two further values the menus hand in (9 and 1); carried, not used here.
        int firstSpare = 0;
        int secondSpare = 0;
    };

    enum Result
    {
        taken = 0,
        refused = 1,
        completed = 2
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void digitEntered (int, int) {}
        virtual void numberEntered (int) {}
        virtual void entryCancelled() {}
        virtual void entryCleared() {}
    };

    NumpadInputManager() = default;

    /** Opens an entry, clearing earlier digits. Sends nothing. */
    void begin (Configuration configuration);
    /** Returns `taken`, `refused` or `completed` (after `numberEntered` has been sent). */
    int inputDigit (int digit);
    void cancel();
    void clear();

    /** Whether a number starting with `partialValue` (of `typedCount` digits) can still land
        in range once the remaining digits are typed. */
    bool canStillReach (int partialValue, int typedCount) const;

    bool isActive() const noexcept { return active; }
    int getCount() const noexcept { return count; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    template <typename Call>
    void notify (Call&& call);
    void resetTyped();
    int typedValue() const;

    bool active = false;
    Configuration config;
    std::array<int, maximumDigits> typed {};
    int count = 0;
    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (NumpadInputManager)
};
