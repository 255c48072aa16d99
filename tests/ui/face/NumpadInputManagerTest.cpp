/*
 * Types digits into a NumpadInputManager and checks both the code each inputDigit call returns and
 * the events a listener hears. In the expected values 0 means the digit was taken, 1 that it was
 * refused and 2 that it completed the number. The fixture registers its listener before each test,
 * and feed calls begin before typing, so a sequence never continues an earlier one. A refused
 * digit leaves no event behind.
 */
#include "ui/face/NumpadInputManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct RecordingListener final : NumpadInputManager::Listener
{
    void digitEntered (int digit, int position) override { events.push_back ("digit " + std::to_string (digit) + "@" + std::to_string (position)); }
    void numberEntered (int value) override { events.push_back ("number " + std::to_string (value)); }
    void entryCancelled() override { events.push_back ("cancelled"); }
    void entryCleared() override { events.push_back ("cleared"); }

    std::vector<std::string> events;
};

struct NumpadInputManagerTest : ::testing::Test
{
    void SetUp() override { numpad.addListener (&listener); }

    std::vector<int> feed (NumpadInputManager::Configuration config, std::vector<int> digits)
    {
        numpad.begin (config);
        std::vector<int> results;
        for (auto d : digits)
            results.push_back (numpad.inputDigit (d));
        return results;
    }

    // Counts events that start with the prefix. Searching backwards from position 0 can match only
    // at the very beginning, so "number" finds "number 42" whatever the value.
    int countOf (const std::string& prefix) const
    {
        int n = 0;
        for (const auto& e : listener.events)
            n += e.rfind (prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    NumpadInputManager numpad;
    RecordingListener listener;
};
} // namespace

TEST_F (NumpadInputManagerTest, FirstDigitIsTakenOnlyWhenTheRangeCanStillBeReached)
{
    for (int d = 0; d <= 9; ++d)
    {
        // Starting again drops the digit taken in the round before. If the 1 were kept, the
        // following 2 would make 12 and return 2 instead of 0.
        numpad.begin ({ 10, 21, 2 });
        // In two digits, 1 leads to 10..19 and 2 to 20..21, while 0 gives at most 09 and 3 at
        // least 30.
        EXPECT_EQ (numpad.inputDigit (d), d == 1 || d == 2 ? 0 : 1) << d;
    }
}

TEST_F (NumpadInputManagerTest, DigitSequencesTakeRefuseAndComplete)
{
    struct Case
    {
        NumpadInputManager::Configuration config;
        std::vector<int> digits;
        std::vector<int> results;
        std::vector<std::string> events;
    };
    // In the first row a second 2 would make 22, above 21, so it is refused and the entry stays at
    // 2 until the 1 makes 21. In the third row 13 could only become 130..139, above 127, but 10
    // can still become 100..109. The last row passes 10, which is not a single digit.
    const std::vector<Case> cases {
        { { 10, 21, 2 }, { 2, 2, 1 }, { 0, 1, 2 }, { "digit 2@0", "digit 1@1", "number 21" } },
        { { 1, 9, 1 }, { 0, 7 }, { 1, 2 }, { "digit 7@0", "number 7" } },
        { { 0, 127, 3 }, { 1, 3, 0 }, { 0, 1, 0 }, { "digit 1@0", "digit 0@1" } },
        { { 0, 127, 3 }, { 1, 2, 7 }, { 0, 0, 2 }, { "digit 1@0", "digit 2@1", "digit 7@2", "number 127" } },
        { { 0, 99, 2 }, { 10 }, { 1 }, {} },
    };
    for (const auto& c : cases)
    {
        listener.events.clear();
        EXPECT_EQ (feed (c.config, c.digits), c.results);
        EXPECT_EQ (listener.events, c.events);
    }
}

TEST_F (NumpadInputManagerTest, CompletedNumberWithLeadingZerosRefusesEveryFurtherDigit)
{
    // The next digit's candidate (0..9) still falls in range; only the full count stops it.
    for (const NumpadInputManager::Configuration config : { NumpadInputManager::Configuration { 0, 99, 2 }, NumpadInputManager::Configuration { 1, 99, 2 } })
    {
        listener.events.clear();
        // 00 lies below a minimum of 1, so that range needs another second digit: 0 then 5
        // completes as 5.
        const auto second = config.minimum == 0 ? 0 : 5;
        EXPECT_EQ (feed (config, { 0, second }), (std::vector<int> { 0, 2 }));
        for (int d = 0; d <= 9; ++d)
            for (int repeat = 0; repeat < 3; ++repeat)
                EXPECT_EQ (numpad.inputDigit (d), 1) << d;

        EXPECT_EQ (countOf ("number"), 1);
        EXPECT_EQ (numpad.getCount(), 2);
    }
}

TEST_F (NumpadInputManagerTest, ClearReopensAFullEntryAndCancelClosesIt)
{
    feed ({ 0, 99, 2 }, { 4, 2 });
    // Clearing empties the entry but leaves it open, so the 3 is taken although 42 had filled both
    // places.
    numpad.clear();
    EXPECT_TRUE (numpad.isActive());
    EXPECT_EQ (numpad.inputDigit (3), 0);

    numpad.cancel();
    EXPECT_FALSE (numpad.isActive());
    EXPECT_EQ (numpad.inputDigit (3), 1);
    EXPECT_EQ (countOf ("cleared"), 1);
    EXPECT_EQ (countOf ("cancelled"), 1);
}

TEST_F (NumpadInputManagerTest, ClosedEntrySendsNothing)
{
    EXPECT_EQ (numpad.inputDigit (5), 1);
    numpad.cancel();
    numpad.clear();
    EXPECT_TRUE (listener.events.empty());
}

TEST_F (NumpadInputManagerTest, ListenerAddedTwiceHearsTwiceAndOneRemoveDropsBoth)
{
    // SetUp has already added this listener, so this is its second registration.
    numpad.addListener (&listener);
    numpad.addListener (nullptr);
    feed ({ 1, 9, 1 }, { 3 });
    EXPECT_EQ (countOf ("number"), 2);

    numpad.removeListener (&listener);
    feed ({ 1, 9, 1 }, { 3 });
    // Still the two calls from the first entry: the second one completed without reaching the
    // listener.
    EXPECT_EQ (countOf ("number"), 2);
}

TEST_F (NumpadInputManagerTest, CanStillReachTable)
{
    // The second argument is how many digits have been typed: 2 after one digit can still become
    // 20 or 21, but 22 after two is final and too high.
    numpad.begin ({ 10, 21, 2 });
    EXPECT_TRUE (numpad.canStillReach (1, 1));
    EXPECT_TRUE (numpad.canStillReach (2, 1));
    EXPECT_FALSE (numpad.canStillReach (3, 1));
    EXPECT_FALSE (numpad.canStillReach (0, 1));
    EXPECT_TRUE (numpad.canStillReach (21, 2));
    EXPECT_FALSE (numpad.canStillReach (22, 2));
}
