#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <variant>
#include <vector>

namespace tulo
{
/** The parsed form of a pad's sample id: the key of the source (`base`) followed by one edit
    token per derivation ("#rev", "#norm", "#ts:1500-v", ...). Keys are stored in projects, so
    the grammar is a file format: parsing never fails, text that is not a token stays in the
    base, and a number too large for 32 bits makes no token. */
struct RenderVariantKey
{
    // The nine token kinds, in their fixed order (the kind number is the variant index).
    struct Normalize
    {
        bool operator== (const Normalize&) const = default;
    };

    struct Reverse
    {
        bool operator== (const Reverse&) const = default;
    };

    struct InputGain
    {
        int gainDb = 0;
        bool operator== (const InputGain&) const = default;
    };

    /** Follows an InputGain applied with make-up gain off. */
    struct NoMakeup
    {
        bool operator== (const NoMakeup&) const = default;
    };

    struct TimeStretch
    {
        int permille = 1000; // tenths of a percent; 1000 leaves the length alone
        bool s950 = false; // the cyclic splice rather than the spectral stretch
        int cycleMs = 0;
        bool hasCycle = false;
        bool mono = false;
        bool operator== (const TimeStretch&) const = default;
    };

    struct Truncate
    {
        int start = 0;
        int end = 0;
        bool operator== (const Truncate&) const = default;
    };

    struct Trim
    {
        int start = 0;
        int end = 0;
        bool operator== (const Trim&) const = default;
    };

    struct Chop
    {
        int index = 0;
        int start = 0;
        int end = 0;
        bool operator== (const Chop&) const = default;
    };

    struct Resample
    {
        int generation = 0; // 0 writes "#rs", n writes "#rs" and n
        bool operator== (const Resample&) const = default;
    };

    using Token = std::variant<Normalize, Reverse, InputGain, NoMakeup, TimeStretch, Truncate, Trim, Chop, Resample>;

    juce::String base;
    std::vector<Token> tokens; // in key order, leftmost first

    /** Splits a key from the right, stopping at the first text that is not a token. */
    static RenderVariantKey parse (const juce::String& key);
    static juce::String join (const juce::String& base, const std::vector<Token>& tokens);
    static juce::String tokenText (const Token& token);
    /** The token a text starting with "#" spells, to its end; nothing otherwise. */
    static std::optional<Token> parseToken (const juce::String& text);

    juce::String toString() const { return join (base, tokens); }

    /** The position of the last TimeStretch token, or −1. */
    int lastTimeStretchIndex() const;
    /** The key without the run of consecutive stretches that ends at the last one, nor
        anything after it; the whole key when nothing is stretched. */
    juce::String keyBeforeTimeStretch() const;
    /** 100 × the product of the stretch run's factors (non-positive ones skipped); 100
        when nothing is stretched. */
    double cumulativeStretchPercent() const;
    std::vector<Token> tokensAfterLastTimeStretch() const;

    /** The gain of the InputGain that the trailing normalise, reverse, no-make-up and
        stretch tokens sit on; 0 when another token comes first. */
    int lastInputGain() const;
    /** True when a NoMakeup lies under the trailing normalise, reverse and stretch tokens. */
    bool noMakeupInEffect() const;
    bool isReversed() const; // an odd number of Reverse tokens
    bool hasNormalize() const;

    /** How many leading tokens a render keeps: up to the last stretch when there is one,
        else all but the run of trailing edits (normalise, reverse, gain, no make-up). */
    int editPrefixLength() const;
    juce::String withoutTrailingEdits() const;

    /** The key of the next resample of this render: x gives x#rs, x#rs gives x#rs2, and so on. */
    juce::String nextResampleKey() const;
};

/** The queries callers ask most of a key text; each parses it first. */
namespace renderKey
{
    int inputGainOf (const juce::String& key);
    /** The cumulative stretch, clamped to 10..800 percent. */
    double stretchPercentOf (const juce::String& key);
    bool noMakeupOf (const juce::String& key);
} // namespace renderKey
} // namespace tulo
