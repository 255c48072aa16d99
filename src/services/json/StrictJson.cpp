/*
 * Checks untrusted text in two forms, JSON and URLs, without keeping state between calls.
 * parseHardened screens the raw bytes, then parses with a callback that watches depth and repeated
 * keys; a refusal comes back as a discarded value, which callers must test for. hasOnlyKeys can
 * then check the members of a parsed object. isWellFormedUrl cuts out the authority and passes its
 * host and port to the small helpers; it judges form alone and contacts nothing.
 */
#include "StrictJson.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vyr::json
{
nlohmann::json parseHardened (const char* text, std::size_t size, std::size_t maxBytes, int maxDepth)
{
    // JSON text cannot produce a discarded value, so a document that is just null remains distinct
    // from a refusal.
    const auto rejected = nlohmann::json (nlohmann::json::value_t::discarded);
    if (maxBytes == 0 || maxDepth <= 0)
        return rejected;
    if (text == nullptr || size == 0 || size > maxBytes)
        return rejected;
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    // The parser would skip a UTF-8 byte order mark silently, so it has to be caught here.
    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        return rejected;
    // The parser takes a zero byte as the end of input, so text after one would go unread.
    if (std::find (bytes, bytes + size, static_cast<unsigned char> (0)) != bytes + size)
        return rejected;

    bool reject = false;
    // One key set per open object, innermost last. The same name may recur in a nested or sibling
    // object, but not twice in one.
    std::vector<std::set<std::string>> openObjectKeys;

    const nlohmann::json::parser_callback_t watch = [&] (int depth, nlohmann::json::parse_event_t event, nlohmann::json& value)
    {
        // The outermost object starts at depth 0 and its members arrive at depth 1. With maxDepth
        // 1, {"a":1} passes and {"a":{"b":1}} does not, as b arrives at 2. Returning false merely
        // drops the element, so the flag is what refuses the whole text.
        if (depth > maxDepth)
        {
            reject = true;
            return false;
        }

        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start)
            openObjectKeys.emplace_back();
        else if (event == Event::object_end && ! openObjectKeys.empty())
            openObjectKeys.pop_back();
        else if (event == Event::key && ! openObjectKeys.empty() && value.is_string())
            if (! openObjectKeys.back().insert (value.get_ref<const std::string&>()).second)
                reject = true;

        return true;
    };

    // The two false arguments turn off exceptions and comment support: a syntax error yields a
    // discarded value, and a comment counts as one.
    auto parsed = nlohmann::json::parse (text, text + size, watch, false, false);
    if (reject || parsed.is_discarded())
        return rejected;
    return parsed;
}

// Allowed keys are not required ones: an empty object passes. Nested objects are not examined.
bool hasOnlyKeys (const nlohmann::json& value, std::span<const std::string_view> allowedKeys)
{
    if (! value.is_object())
        return false;
    for (const auto& member : value.items())
        if (std::find (allowedKeys.begin(), allowedKeys.end(), std::string_view (member.key())) == allowedKeys.end())
            return false;
    return true;
}
} // namespace vyr::json

namespace vyr
{
namespace
{
    bool isAsciiDigit (unsigned char c) { return c >= '0' && c <= '9'; }
    bool isAsciiLetter (unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    bool isHexLetter (unsigned char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    // The prefix must be given in lower case, since only the text is folded. Folding covers ASCII
    // alone and does not depend on the locale.
    bool startsWithoutCase (std::string_view text, std::string_view prefix)
    {
        if (text.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
        {
            auto c = static_cast<unsigned char> (text[i]);
            if (c >= 'A' && c <= 'Z')
                c = static_cast<unsigned char> (c - 'A' + 'a');
            if (c != static_cast<unsigned char> (prefix[i]))
                return false;
        }
        return true;
    }

    bool allDigits (std::string_view text)
    {
        return std::all_of (text.begin(), text.end(), [] (char c)
                            { return isAsciiDigit (static_cast<unsigned char> (c)); });
    }

    bool isValidPort (std::string_view port)
    {
        if (port.empty())
            return true;
        // Limiting the length to five digits first means stol cannot overflow or throw. 65535
        // passes, 65536 does not.
        if (port.size() > 5 || ! allDigits (port))
            return false;
        return std::stol (std::string (port)) <= 65535;
    }

    bool isValidIpv4 (std::string_view host)
    {
        int labels = 0;
        for (std::size_t start = 0;;)
        {
            const auto dot = host.find ('.', start);
            const auto label = host.substr (start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
            // The length and digit tests must precede stoi, which throws on text without a number.
            if (label.empty() || label.size() > 3 || ! allDigits (label) || std::stoi (std::string (label)) > 255)
                return false;
            ++labels;
            if (dot == std::string_view::npos)
                break;
            start = dot + 1;
        }
        return labels == 4;
    }

    bool isValidHostName (std::string_view host)
    {
        if (host.empty())
            return false;
        bool hasLetterOrDigit = false;
        for (const auto ch : host)
        {
            const auto c = static_cast<unsigned char> (ch);
            const bool alphanumeric = isAsciiLetter (c) || isAsciiDigit (c);
            if (! alphanumeric && c != '-' && c != '.' && c != '_')
                return false;
            hasLetterOrDigit = hasLetterOrDigit || alphanumeric;
        }
        if (! hasLetterOrDigit)
            return false;

        const auto lastDot = host.rfind ('.');
        const auto lastLabel = lastDot == std::string_view::npos ? host : host.substr (lastDot + 1);
        // A numeric last label commits the name to being a full IPv4 address, so 1.2.3 and host.5
        // are refused.
        if (! lastLabel.empty() && allDigits (lastLabel))
            return isValidIpv4 (host);
        return true;
    }
} // namespace

bool isWellFormedUrl (std::string_view url)
{
    std::size_t schemeLength = 0;
    if (url.size() > 7 && startsWithoutCase (url, "https://"))
        schemeLength = 8;
    else if (url.size() >= 7 && startsWithoutCase (url, "http://"))
        schemeLength = 7;
    else
        return false;

    for (const auto ch : url)
    {
        const auto c = static_cast<unsigned char> (ch);
        // Refuses spaces and control characters anywhere in the URL. Bytes from 0x80 up get
        // through here but are refused in the authority below.
        if (c < 0x21 || c == 0x7f)
            return false;
    }

    const auto rest = url.substr (schemeLength);
    const auto authority = rest.substr (0, rest.find_first_of ("/?#"));
    if (authority.empty())
        return false;
    for (const auto ch : authority)
    {
        const auto c = static_cast<unsigned char> (ch);
        // Text before an @ could pose as the host, and some URL parsers read a backslash as a
        // slash, which would end the host elsewhere.
        if (c == '@' || c == '\\' || c >= 0x80)
            return false;
    }

    // A bracketed literal holds colons of its own, so it is handled before the port split. Its
    // content is checked by character set, and only a port may follow the bracket.
    if (authority.front() == '[')
    {
        const auto close = authority.find (']');
        if (close == std::string_view::npos || close == 1)
            return false;
        for (const auto ch : authority.substr (1, close - 1))
        {
            const auto c = static_cast<unsigned char> (ch);
            if (! isAsciiDigit (c) && c != '.' && c != ':' && ! isHexLetter (c))
                return false;
        }
        const auto after = authority.substr (close + 1);
        if (after.empty())
            return true;
        if (after.front() != ':')
            return false;
        return isValidPort (after.substr (1));
    }

    const auto colon = authority.find (':');
    const auto host = authority.substr (0, colon);
    // Outside brackets a second colon would leave it unclear where the port begins.
    if (colon != std::string_view::npos && authority.find (':', colon + 1) != std::string_view::npos)
        return false;
    if (! isValidHostName (host))
        return false;
    return colon == std::string_view::npos || isValidPort (authority.substr (colon + 1));
}
} // namespace vyr
