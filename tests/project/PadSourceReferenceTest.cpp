/*
 * Checks the text shown to a user whose pad audio cannot be found: the reference derived from a
 * source key, the short pad label, the notice with its count, and the set of receipt ids still
 * unresolved. The functions are called directly on literal keys and hand-filled reports, with no
 * project or file involved.
 */
#include "project/format/PadSourceReference.h"

#include <gtest/gtest.h>

using namespace tulo::project;

TEST (PadSourceReference, DerivesTheReferenceOfEveryKeyForm)
{
    // A live key has no reference. Stock keys are kept whole, while URIs and paths shrink to their
    // last part, with escapes decoded and any query or fragment removed.
    struct Case
    {
        const char* key;
        const char* reference;
        bool live;
    };

    // In these literals a \x escape takes in every hex digit that follows it, so a letter from a
    // to f right after one would change the byte.
    const Case cases[] = {
        { "pad:3:take1", "", true },
        { "stock:kick.wav", "stock:kick.wav", false },
        { "file:///C:/Samples/My%20Kick.wav", "My Kick.wav", false },
        { "FILE:///x/a+b.wav", "a b.wav", false },
        { "content://media/loop%C3%A9.wav?x=1#frag", "loop\xc3\xa9.wav", false },
        { "C:\\Samples\\Loops\\break.aif", "break.aif", false },
        { "D:break.wav", "break.wav", false },
        { "/Users/x/snare.wav", "snare.wav", false },
        // No separator and no NUL may enter a name through an escape.
        { "file:///x/..%2F..%2Fetc%2fpasswd", "..%2F..%2Fetc%2fpasswd", false },
        { "file:///x/a%5Cb%00c.wav", "a%5Cb%00c.wav", false },
        // Bytes that are not UTF-8 read as U+FFFD.
        { "file:///x/bad%FF%C3.wav", "bad\xef\xbf\xbd\xef\xbf\xbd.wav", false },
        { "file:///x/cut%2", "cut%2", false },
    };

    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected value, so a call that forgets to set the flag
        // fails.
        bool live = ! c.live;
        EXPECT_EQ (sourceReference (juce::String::fromUTF8 (c.key), live), juce::String::fromUTF8 (c.reference)) << c.key;
        EXPECT_EQ (live, c.live) << c.key;
    }
}

TEST (PadSourceReference, LabelsArePrintableAndShort)
{
    // The name wins over the reference. A reference loses its stock: prefix and only its last
    // extension, and the result holds at most 24 characters. Characters outside ASCII are removed
    // after the choice is made, so a name made up entirely of them gives an empty label instead of
    // falling back to the reference.
    EXPECT_EQ (padLabel ("  Kick  ", "stock:x.wav"), "Kick");
    EXPECT_EQ (padLabel ("", "stock:snare_01.wav"), "snare_01");
    EXPECT_EQ (padLabel ("", "archive.tar.gz"), "archive.tar");
    EXPECT_EQ (padLabel ("", ""), "");
    EXPECT_EQ (padLabel ("abcdefghijklmnopqrstuvwxyz0123", ""), "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ (padLabel (juce::String::fromUTF8 ("\xe3\x82\xad\xe3\x83\x83\xe3\x82\xaf"), "stock:k.wav"), "");
    EXPECT_EQ (padLabel (juce::String::fromUTF8 ("Caf\xc3\xa9 "), ""), "Caf");
}

TEST (PadSourceReference, MissingAudioNoticeNamesFourPadsAndWhy)
{
    ReadReport report;
    EXPECT_EQ (missingAudioMessage (report), "");
    EXPECT_EQ (missingCountText (report), "");

    // Four names are spelled out and the fifth becomes "+1 more".
    report.missing = { "A1 Kick", "A2", "B5 Snare", "C1", "D8 Hat" };
    report.missingPads = 5;
    EXPECT_EQ (missingAudioMessage (report), "Missing audio: A1 Kick, A2, B5 Snare, C1, +1 more. Those pads are silent.");
    EXPECT_EQ (missingCountText (report), "5 pads missing");

    // A missing base alone leaves missingPads at 0, so the sentence about silence is left out,
    // while the count text still says 1 because it follows the list.
    ReadReport baseOnly;
    baseOnly.missing = { "A3 Bass (gain base)" };
    EXPECT_EQ (missingAudioMessage (baseOnly), "Missing audio: A3 Bass (gain base).");
    EXPECT_EQ (missingCountText (baseOnly), "1 pad missing");

    ReadReport store;
    store.missing = { "A1" };
    store.missingPads = 1;
    store.unresolvedReceipts = true;
    EXPECT_EQ (missingAudioMessage (store), "Missing audio: A1. That pad is silent. The shared sample store was cleaned or Tulo was reinstalled.");
    store.audioOnTablet = true;
    EXPECT_TRUE (missingAudioMessage (store).endsWith (" This session's pad audio lives in Tulo's shared store on iPad and isn't available here."));
}

TEST (PadSourceReference, UnresolvedReceiptIdsAreSortedAndUnique)
{
    // "bbbb" occurs on a pad and on a base with different sizes and must appear once; the record
    // without a receipt adds nothing.
    UnresolvedReceipts receipts;
    PadAudioRecord a, b, none;
    a.receipt = Receipt { "bbbb", 1 };
    b.receipt = Receipt { "aaaa", 2 };
    BaseAudioRecord base;
    base.receipt = Receipt { "bbbb", 3 };
    // Records own their audio through a unique_ptr, so they can be moved into the map but not
    // copied.
    receipts.pads.emplace ("tulo:A:1", std::move (a));
    receipts.pads.emplace ("tulo:A:2", std::move (b));
    receipts.pads.emplace ("tulo:A:3", std::move (none));
    receipts.bases.emplace ("tulo:A:1", std::move (base));
    EXPECT_EQ (receipts.receiptIds(), (std::set<juce::String> { "aaaa", "bbbb" }));
}
