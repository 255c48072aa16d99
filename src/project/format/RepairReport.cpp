/*
 * Turns loosely typed ValueTree properties into usable numbers and records the repairs this takes.
 * The property helpers share one path: readFiniteNumber takes a numeric value or number-like text,
 * a property it refuses is removed, and where limits are given a value outside them is overwritten
 * with the nearer one. Nodes are edited in place, while the caller's RepairReport gathers counts
 * and lines across calls. varToInt32 and leadingInteger are the lenient counterpart: they yield a
 * number for whatever they are given and report nothing.
 */
#include "project/format/RepairReport.h"

#include "state/Identifiers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tulo::project
{
namespace
{
    bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

    /** Reads the longest prefix of sign, digits, point, fraction and exponent; what does not
        fit ends the number ("1-2" reads 1, "e" reads 0). Magnitudes beyond a double read as
        infinity and tiny ones as 0, however many digits the text has. */
    double readDecimalPrefix (const std::string& text)
    {
        size_t i = 0;
        const size_t n = text.size();
        bool negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';

        std::string mantissa;
        long long decimalExponent = 0; // where the first significant digit sits, relative to the point
        bool significantSeen = false;
        size_t integerDigits = 0;
        for (; i < n && isDigit (text[i]); ++i, ++integerDigits)
        {
            // Leading zeros add neither digits nor scale. "12.5" ends up as mantissa "125" with
            // decimalExponent 2, that is 0.125e2.
            if (text[i] != '0' || significantSeen)
            {
                if (! significantSeen)
                    decimalExponent = 0;
                significantSeen = true;
                ++decimalExponent;
                // Digits past the fortieth are dropped from the mantissa, but decimalExponent has
                // already counted them, so the magnitude stays right.
                if (mantissa.size() < 40)
                    mantissa += text[i];
            }
        }

        size_t fractionDigits = 0;
        long long leadingFractionZeros = 0;
        if (i < n && text[i] == '.')
        {
            for (++i; i < n && isDigit (text[i]); ++i, ++fractionDigits)
            {
                if (text[i] == '0' && ! significantSeen)
                {
                    ++leadingFractionZeros;
                    continue;
                }
                // Zeros between the point and the first significant digit push the scale down:
                // "0.05" gives mantissa "5" and decimalExponent -1, that is 0.5e-1.
                if (! significantSeen)
                    decimalExponent = -leadingFractionZeros;
                significantSeen = true;
                if (mantissa.size() < 40)
                    mantissa += text[i];
            }
        }

        // Without a significant digit the exponent cannot matter, so "0e999" is 0 and not
        // infinity.
        if (integerDigits + fractionDigits == 0 || ! significantSeen)
            return negative ? -0.0 : 0.0;

        long long exponent = 0;
        if (i < n && (text[i] == 'e' || text[i] == 'E'))
        {
            size_t j = i + 1;
            bool exponentNegative = false;
            if (j < n && (text[j] == '+' || text[j] == '-'))
                exponentNegative = text[j++] == '-';
            // An "e" with no digit after it is ignored, so "2e+" reads 2.
            if (j < n && isDigit (text[j]))
            {
                // The cap keeps the multiplication from overflowing on endless exponent digits and
                // is still far beyond what a double can hold.
                for (; j < n && isDigit (text[j]); ++j)
                    exponent = std::min (exponent * 10 + (text[j] - '0'), 1000000000LL);
                if (exponentNegative)
                    exponent = -exponent;
            }
        }

        // The number is 0.<mantissa> x 10^(decimalExponent + exponent).
        const long long scale = decimalExponent + exponent;
        // Tested on the sum, because a long digit run and a negative exponent may cancel out. The
        // bounds are wider than a double's range; what lies between is left to from_chars.
        if (scale > 400)
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        if (scale < -400)
            return negative ? -0.0 : 0.0;

        const std::string normalised = "0." + mantissa + "e" + std::to_string (scale);
        double value = 0.0;
        const auto result = std::from_chars (normalised.data(), normalised.data() + normalised.size(), value);
        // from_chars leaves value untouched when out of range, so the sign of the scale decides:
        // "2e308" has scale 309 and becomes infinity.
        if (result.ec == std::errc::result_out_of_range)
            value = scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -value : value;
    }

    // Tests characters, not grammar. Text such as "nan", "0x10" or "12 px" is refused whole
    // instead of being read up to its first odd character.
    bool isNumberText (const juce::String& text)
    {
        return text.isNotEmpty() && text.containsOnly ("0123456789.-+eE");
    }

    /** `readFiniteNumber` of a property that is present; false when it is absent. */
    bool readProperty (const juce::ValueTree& node, const juce::Identifier& property, double& number)
    {
        return node.hasProperty (property) && readFiniteNumber (node.getProperty (property), number);
    }

    juce::String propertyPath (const juce::String& path, const juce::Identifier& property)
    {
        return path + "/" + property.toString();
    }
} // namespace

void RepairReport::addFixed (const juce::String& path, const juce::String& message)
{
    ++fixedCount;
    lines.add (path + ": " + message);
}

void RepairReport::addDropped (const juce::String& path, const juce::String& message)
{
    ++droppedCount;
    lines.add (path + ": " + message);
}

// Leaves number untouched when it returns false. Booleans, void values and objects are refused,
// and so is text that overflows, such as "1e999".
bool readFiniteNumber (const juce::var& value, double& number)
{
    double read = 0.0;
    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        read = static_cast<double> (value);
    }
    else if (value.isString())
    {
        const auto text = value.toString().trim();
        if (! isNumberText (text))
            return false;
        read = readDecimalPrefix (text.toStdString());
    }
    else
    {
        return false;
    }

    if (! std::isfinite (read))
        return false;
    number = read;
    return true;
}

juce::String realText (double value) { return juce::String (value); }

// Truncates toward zero within the range, so 2.9 gives 2. NaN is tested first because it fails
// both comparisons, and the limits come before the cast because casting an out-of-range double is
// undefined.
juce::int32 saturateToInt32 (double value) noexcept
{
    if (std::isnan (value))
        return 0;
    if (value <= static_cast<double> (std::numeric_limits<juce::int32>::min()))
        return std::numeric_limits<juce::int32>::min();
    if (value >= static_cast<double> (std::numeric_limits<juce::int32>::max()))
        return std::numeric_limits<juce::int32>::max();
    return static_cast<juce::int32> (value);
}

juce::int32 saturateToInt32 (juce::int64 value) noexcept
{
    return static_cast<juce::int32> (juce::jlimit<juce::int64> (std::numeric_limits<juce::int32>::min(),
                                                                std::numeric_limits<juce::int32>::max(),
                                                                value));
}

// Cannot fail, unlike readFiniteNumber: booleans count as 1 or 0 and unsupported types as 0. Text
// goes through leadingInteger, so "1e3" gives 1 here but 1000 there.
juce::int32 varToInt32 (const juce::var& value)
{
    if (value.isInt())
        return static_cast<int> (value);
    if (value.isInt64())
        return saturateToInt32 (static_cast<juce::int64> (value));
    if (value.isDouble())
        return saturateToInt32 (static_cast<double> (value));
    if (value.isBool())
        return static_cast<bool> (value) ? 1 : 0;
    if (value.isString())
        return leadingInteger (value.toString());
    return 0;
}

juce::int32 leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = p.getAndAdvance() == '-';

    juce::int64 magnitude = 0;
    // Stopping at 2^32 keeps the 64-bit product from overflowing yet stays above the int32 range,
    // so "99999999999" still saturates to the int32 maximum, or to the minimum with a minus sign.
    while (isDigit (*p))
        magnitude = std::min<juce::int64> (magnitude * 10 + (p.getAndAdvance() - '0'), juce::int64 { 1 } << 32);

    return saturateToInt32 (negative ? -magnitude : magnitude);
}

// Checks only that a present property is readable. An absent one is fine, and numeric text stays
// stored as text.
void requireNumber (juce::ValueTree& node, const juce::Identifier& property, const juce::String& path, RepairReport& report)
{
    double number = 0.0;
    if (! node.hasProperty (property) || readProperty (node, property, number))
        return;

    node.removeProperty (property, nullptr);
    report.addFixed (propertyPath (path, property), kNonNumericMessage);
}

void clampRealProperty (juce::ValueTree& node,
                        const juce::Identifier& property,
                        double low,
                        double high,
                        const juce::String& path,
                        RepairReport& report)
{
    if (! node.hasProperty (property))
        return;

    double v = 0.0;
    if (! readProperty (node, property, v))
    {
        // Removal leaves the property absent, so later readers see it as never set. The null undo
        // manager keeps the repair out of any undo history.
        node.removeProperty (property, nullptr);
        report.addFixed (propertyPath (path, property), kNonNumericMessage);
        return;
    }

    const double c = v < low ? low : (v > high ? high : v);
    // A value within the limits is not rewritten, so numeric text keeps its type here, unlike in
    // clampIntProperty.
    if (c == v)
        return;

    node.setProperty (property, c, nullptr);
    report.addFixed (propertyPath (path, property), realText (v) + " -> " + realText (c));
}

void clampIntProperty (juce::ValueTree& node,
                       const juce::Identifier& property,
                       juce::int32 low,
                       juce::int32 high,
                       const juce::String& path,
                       RepairReport& report)
{
    if (! node.hasProperty (property))
        return;

    double v = 0.0;
    if (! readProperty (node, property, v))
    {
        node.removeProperty (property, nullptr);
        report.addFixed (propertyPath (path, property), kNonNumericMessage);
        return;
    }

    // The fraction goes before the limits are applied: with a high of 10, 10.9 becomes 10 and is
    // not reported as clamped.
    const juce::int32 e = saturateToInt32 (v);
    const juce::int32 c = e < low ? low : (e > high ? high : e);
    if (c != e)
    {
        node.setProperty (property, c, nullptr);
        report.addFixed (propertyPath (path, property), juce::String (e) + " -> " + juce::String (c));
    }
    else if (! node.getProperty (property).isInt())
    {
        // Normalises the stored type without a report: text "7" or the double 7.9 is replaced by
        // the integer 7.
        node.setProperty (property, e, nullptr);
    }
}

// The chain is passed by value, but a ValueTree is a handle to shared data, so the edits reach the
// caller's tree.
void repairEffectChain (juce::ValueTree chain, const juce::String& path, RepairReport& report)
{
    if (! chain.isValid())
        return;

    for (int i = 0; i < chain.getNumChildren(); ++i)
    {
        auto slot = chain.getChild (i);
        if (! slot.hasType (ids::effectSlot))
            continue;

        // The index counts all children, including skipped ones of other types, so it matches the
        // child's position in the tree.
        const auto q = path + "/effectSlot[" + juce::String (i) + "]";
        clampRealProperty (slot, ids::wetDry, 0.0, 1.0, q, report);

        if (slot.getProperty (ids::effectType).toString() == "reverb")
        {
            double wetDry = 0.0;
            // Runs after the clamp, so 1.5 is already 1.0 and gets one report line. A missing
            // wetDry is filled in as well, and an unreadable one yields two lines: its removal and
            // the forced value.
            if (! (readProperty (slot, ids::wetDry, wetDry) && wetDry == 1.0))
            {
                slot.setProperty (ids::wetDry, 1.0, nullptr);
                report.addFixed (q, "reverb wetDry forced to 1.0");
            }
        }
    }
}
} // namespace tulo::project
