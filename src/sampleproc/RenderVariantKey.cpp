/*
 * Turns key text into a base and a list of edit tokens, answers questions about that list, and
 * writes it back as text. parse() peels tokens off the right end through parseToken(), whose
 * helpers accept a token only when its whole text fits the grammar; tokenText() is the writing
 * side, and the two must change together because keys are stored. The queries read the list from
 * its newest end, mostly by finding the last run of stretches or by skipping the kinds that may
 * lie on top of the one sought. Nothing here changes a parsed key: methods that give a key build a
 * new string.
 */
#include "sampleproc/RenderVariantKey.h"

#include <algorithm>
#include <limits>

namespace tulo
{
namespace
{
    using Key = RenderVariantKey;
    using Token = RenderVariantKey::Token;

    /** A non-empty run of ASCII digits, to the end of the text, that fits in 32 bits. Keys
        are read from files, so anything longer is no number rather than a wrapped one. */
    std::optional<int> parseDigits (const juce::String& text)
    {
        if (text.isEmpty())
            return std::nullopt;

        juce::int64 value = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (c < '0' || c > '9')
                return std::nullopt;

            value = value * 10 + static_cast<juce::int64> (c - '0');
            // Checked after each digit, so the 64-bit value cannot overflow however long the text
            // is: 2147483647 passes, and 2147483648 stops here.
            if (value > std::numeric_limits<int>::max())
                return std::nullopt;
        }

        return static_cast<int> (value);
    }

    /** Two digit strings either side of the first "-". */
    std::optional<std::pair<int, int>> parseRange (const juce::String& text)
    {
        // Only the first dash splits. In "10-20-30" the second half is "20-30", which is not all
        // digits, so the whole range is refused.
        const auto dash = text.indexOfChar ('-');
        if (dash < 0)
            return std::nullopt;

        const auto start = parseDigits (text.substring (0, dash));
        const auto end = parseDigits (text.substring (dash + 1));
        if (! start || ! end)
            return std::nullopt;

        return std::pair { *start, *end };
    }

    /** digits "-" (c|v) ["-c" digits] ["-m"], to the end of the body. */
    std::optional<Key::TimeStretch> parseStretchBody (const juce::String& body)
    {
        const auto dash = body.indexOfChar ('-');
        if (dash < 0)
            return std::nullopt;

        const auto permille = parseDigits (body.substring (0, dash));
        if (! permille)
            return std::nullopt;

        // For "1500-v-c30-m" this is "v-c30-m": the "v" picks the splice, "-m" is taken off the
        // end, and "-c30" is left for the cycle.
        auto rest = body.substring (dash + 1);
        if (! rest.startsWith ("c") && ! rest.startsWith ("v"))
            return std::nullopt;

        Key::TimeStretch stretch;
        stretch.permille = *permille;
        stretch.s950 = rest.startsWith ("v");
        rest = rest.substring (1);

        // The mono mark goes first, since the cycle's digits must run to the end of what is left.
        if (rest.endsWith ("-m"))
        {
            stretch.mono = true;
            rest = rest.dropLastCharacters (2);
        }

        if (rest.startsWith ("-c"))
        {
            const auto cycle = parseDigits (rest.substring (2));
            if (! cycle)
                return std::nullopt;

            // A flag of its own, so that "-c0" stays distinct from no cycle at all.
            stretch.hasCycle = true;
            stretch.cycleMs = *cycle;
            rest = {};
        }

        // Whatever is left over refuses the token, such as the marks in the wrong order
        // ("-m-c30").
        if (rest.isNotEmpty())
            return std::nullopt;

        return stretch;
    }

    std::optional<Token> parseChop (const juce::String& rest)
    {
        // For "#chop3:100-200" the text here is "3:100-200", giving index 3 and the range 100 to
        // 200.
        const auto colon = rest.indexOfChar (':');
        if (colon < 0)
            return std::nullopt;

        const auto index = parseDigits (rest.substring (0, colon));
        const auto range = parseRange (rest.substring (colon + 1));
        if (! index || ! range)
            return std::nullopt;

        return Key::Chop { *index, range->first, range->second };
    }

    template <typename Kind>
    bool is (const Token& token)
    {
        return std::holds_alternative<Kind> (token);
    }

    // The kinds that editPrefixLength() strips from the end of a key without a stretch. Adding one
    // here changes which key withoutTrailingEdits() gives for stored ids.
    bool isTrailingEdit (const Token& token)
    {
        return is<Key::Normalize> (token) || is<Key::Reverse> (token) || is<Key::InputGain> (token) || is<Key::NoMakeup> (token);
    }

    std::vector<Token> firstTokens (const std::vector<Token>& tokens, int count)
    {
        // The count is clamped to the list, so a negative one gives an empty list and a large one
        // the whole of it.
        return { tokens.begin(), tokens.begin() + juce::jlimit (0, static_cast<int> (tokens.size()), count) };
    }

    /** The first of the stretches that run up to the last one. */
    int stretchRunStart (const std::vector<Token>& tokens, int last)
    {
        // `last` must be the index of a stretch, so callers deal with -1 first. In reverse,
        // stretch, stretch, normalise with `last` at 2, the run starts at 1.
        auto start = last;
        while (start > 0 && is<Key::TimeStretch> (tokens[static_cast<std::size_t> (start - 1)]))
            --start;
        return start;
    }

    /** The newest token that is not one of the kinds a render lays on top of it. */
    template <typename Skipped>
    const Token* newestTokenBelow (const std::vector<Token>& tokens, Skipped skipped)
    {
        // The pointer given back points into `tokens` and holds only while that vector is
        // unchanged; it is null when every token is skipped or there are none.
        for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
            if (! skipped (*it))
                return &*it;

        return nullptr;
    }
} // namespace

//==============================================================================
std::optional<Token> RenderVariantKey::parseToken (const juce::String& text)
{
    // Tokens without a number must match exactly, so "#norm2" falls through every case and is no
    // token.
    if (text == "#norm")
        return Normalize {};
    if (text == "#rev")
        return Reverse {};
    if (text == "#nomk")
        return NoMakeup {};

    if (text.startsWith ("#ig"))
    {
        if (const auto gain = parseDigits (text.substring (3)))
            return InputGain { *gain };
        return std::nullopt;
    }

    if (text.startsWith ("#ts:"))
    {
        if (const auto stretch = parseStretchBody (text.substring (4)))
            return *stretch;
        return std::nullopt;
    }

    if (text.startsWith ("#trunc:") || text.startsWith ("#trim:"))
    {
        const auto truncate = text.startsWith ("#trunc:");
        const auto range = parseRange (text.fromFirstOccurrenceOf (":", false, false));
        if (! range)
            return std::nullopt;

        if (truncate)
            return Truncate { range->first, range->second };
        return Trim { range->first, range->second };
    }

    if (text.startsWith ("#chop"))
        return parseChop (text.substring (5));

    if (text.startsWith ("#rs"))
    {
        const auto rest = text.substring (3);
        if (rest.isEmpty())
            return Resample { 0 };

        // "#rs0" is no token: generation 0 is written as a bare "#rs".
        if (const auto generation = parseDigits (rest); generation && *generation > 0)
            return Resample { *generation };
        return std::nullopt;
    }

    return std::nullopt;
}

// Works from the right because a base may hold "#" itself: "a#b.wav#rev#norm" gives the base
// "a#b.wav" with a reverse and a normalise. An unknown piece also shields what stands left of it,
// so "x#rev#foo#norm" keeps "x#rev#foo" as its base and yields one token.
RenderVariantKey RenderVariantKey::parse (const juce::String& key)
{
    RenderVariantKey parsed;
    parsed.base = key;

    std::vector<Token> reversed;

    while (parsed.base.isNotEmpty())
    {
        const auto hash = parsed.base.lastIndexOfChar ('#');
        if (hash < 0)
            break;

        const auto token = parseToken (parsed.base.substring (hash));
        if (! token)
            break;

        reversed.push_back (*token);
        // Each pass shortens the base by at least the "#", so the loop ends; a key made of tokens
        // alone leaves an empty base.
        parsed.base = parsed.base.substring (0, hash);
    }

    // Tokens were collected newest first; the queries and join() need them in key order.
    parsed.tokens.assign (reversed.rbegin(), reversed.rend());
    return parsed;
}

juce::String RenderVariantKey::tokenText (const Token& token)
{
    // One overload per kind: std::visit does not compile if a kind of the variant has none.
    struct Writer
    {
        juce::String operator() (const Normalize&) const { return "#norm"; }
        juce::String operator() (const Reverse&) const { return "#rev"; }
        juce::String operator() (const InputGain& t) const { return "#ig" + juce::String (t.gainDb); }
        juce::String operator() (const NoMakeup&) const { return "#nomk"; }

        juce::String operator() (const TimeStretch& t) const
        {
            // The cycle is written before the mono mark, the one order parseStretchBody() accepts:
            // 1500 permille, splice, 30 ms and mono give "#ts:1500-v-c30-m".
            auto text = "#ts:" + juce::String (t.permille) + (t.s950 ? "-v" : "-c");
            if (t.hasCycle)
                text << "-c" << t.cycleMs;
            if (t.mono)
                text << "-m";
            return text;
        }

        juce::String operator() (const Truncate& t) const { return "#trunc:" + juce::String (t.start) + "-" + juce::String (t.end); }
        juce::String operator() (const Trim& t) const { return "#trim:" + juce::String (t.start) + "-" + juce::String (t.end); }

        juce::String operator() (const Chop& t) const
        {
            return "#chop" + juce::String (t.index) + ":" + juce::String (t.start) + "-" + juce::String (t.end);
        }

        juce::String operator() (const Resample& t) const
        {
            return t.generation == 0 ? juce::String ("#rs") : "#rs" + juce::String (t.generation);
        }
    };

    return std::visit (Writer {}, token);
}

juce::String RenderVariantKey::join (const juce::String& base, const std::vector<Token>& tokens)
{
    auto key = base;
    for (const auto& token : tokens)
        key << tokenText (token);
    return key;
}

//==============================================================================
int RenderVariantKey::lastTimeStretchIndex() const
{
    for (auto i = static_cast<int> (tokens.size()) - 1; i >= 0; --i)
        if (is<TimeStretch> (tokens[static_cast<std::size_t> (i)]))
            return i;

    return -1;
}

juce::String RenderVariantKey::keyBeforeTimeStretch() const
{
    const auto last = lastTimeStretchIndex();
    if (last < 0)
        return toString();

    // The whole run goes, not just its last stretch: "x#rev#ts:1500-c#ts:800-c#norm" gives
    // "x#rev".
    return join (base, firstTokens (tokens, stretchRunStart (tokens, last)));
}

double RenderVariantKey::cumulativeStretchPercent() const
{
    const auto last = lastTimeStretchIndex();
    if (last < 0)
        return 100.0;

    double factor = 1.0;

    // Stretches in a row multiply: 1500 and 500 permille give 1.5 × 0.5, so 75 percent. A stretch
    // before another kind of token is outside the run and does not count.
    for (auto i = stretchRunStart (tokens, last); i <= last; ++i)
    {
        const auto permille = std::get<TimeStretch> (tokens[static_cast<std::size_t> (i)]).permille;
        // "#ts:0-c" parses, and a zero factor would wipe out the whole product.
        if (permille > 0)
            factor *= permille / 1000.0;
    }

    return 100.0 * factor;
}

std::vector<Token> RenderVariantKey::tokensAfterLastTimeStretch() const
{
    const auto last = lastTimeStretchIndex();
    // Without a stretch the list is empty, rather than holding every token.
    if (last < 0)
        return {};

    return { tokens.begin() + last + 1, tokens.end() };
}

int RenderVariantKey::lastInputGain() const
{
    // "x#ig6#nomk#ts:1500-v#norm" gives 6, while "x#ig6#trunc:0-100" gives 0 because the
    // truncation lies on top. A result of 0 can also come from "#ig0".
    const auto* below = newestTokenBelow (tokens, [] (const Token& t)
                                          { return is<Normalize> (t) || is<Reverse> (t) || is<NoMakeup> (t) || is<TimeStretch> (t); });

    if (below != nullptr && is<InputGain> (*below))
        return std::get<InputGain> (*below).gainDb;

    return 0;
}

bool RenderVariantKey::noMakeupInEffect() const
{
    // Gains are not skipped here, so a newer one hides the mark: "x#ig6#nomk#rev" is true,
    // "x#ig6#nomk#ig3" false.
    const auto* below = newestTokenBelow (tokens, [] (const Token& t)
                                          { return is<Normalize> (t) || is<Reverse> (t) || is<TimeStretch> (t); });

    return below != nullptr && is<NoMakeup> (*below);
}

bool RenderVariantKey::isReversed() const
{
    // Counts over the whole key, whatever lies between: two reverses cancel out even with a
    // normalise between them.
    const auto reverses = std::count_if (tokens.begin(), tokens.end(), is<Reverse>);
    return reverses % 2 == 1;
}

bool RenderVariantKey::hasNormalize() const
{
    return std::any_of (tokens.begin(), tokens.end(), is<Normalize>);
}

int RenderVariantKey::editPrefixLength() const
{
    // With a stretch present, tokens of any kind after the last one are left out of the prefix.
    if (const auto last = lastTimeStretchIndex(); last >= 0)
        return last + 1;

    // Without a stretch, only the unbroken run at the end goes: "x#rev#trim:0-10#norm" keeps two
    // tokens, because the reverse lies under the trim.
    auto length = static_cast<int> (tokens.size());
    while (length > 0 && isTrailingEdit (tokens[static_cast<std::size_t> (length - 1)]))
        --length;

    return length;
}

juce::String RenderVariantKey::withoutTrailingEdits() const
{
    return join (base, firstTokens (tokens, editPrefixLength()));
}

juce::String RenderVariantKey::nextResampleKey() const
{
    if (! tokens.empty() && is<Resample> (tokens.back()))
    {
        const auto generation = std::get<Resample> (tokens.back()).generation;

        // The largest generation has no successor that parses back; a fresh "#rs" keeps
        // the next key distinct.
        if (generation != std::numeric_limits<int>::max())
        {
            auto next = tokens;
            // A bare "#rs" counts as the first generation, so its successor is "#rs2".
            next.back() = Resample { generation == 0 ? 2 : generation + 1 };
            return join (base, next);
        }
    }

    return toString() + "#rs";
}

//==============================================================================
namespace renderKey
{
    int inputGainOf (const juce::String& key)
    {
        return RenderVariantKey::parse (key).lastInputGain();
    }

    double stretchPercentOf (const juce::String& key)
    {
        // 50 permille is 5 percent and comes back as 10; a key without a stretch gives 100, which
        // the clamp leaves alone.
        return juce::jlimit (10.0, 800.0, RenderVariantKey::parse (key).cumulativeStretchPercent());
    }

    bool noMakeupOf (const juce::String& key)
    {
        return RenderVariantKey::parse (key).noMakeupInEffect();
    }
} // namespace renderKey
} // namespace tulo
