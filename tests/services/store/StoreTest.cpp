#include "services/store/StoreLinks.h"

#include <gtest/gtest.h>

TEST (StoreLinks, OnlyPlainHttpsAddressesWithAHostPass)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://maker.example/store/kit", true },
        { "https://a", true },
        { "https://", false }, // eight characters: no host
        { "http://maker.example/store", false }, // not https
        { "HTTPS://maker.example/store", false }, // the scheme is case-sensitive
        { "https:///maker.example", false }, // "/" as ninth character
        { "https://?q=1", false }, // "?" as ninth character
        { "https://#top", false }, // "#" as ninth character
        { "https:// maker.example", false }, // a space as ninth character
        { "https://maker.example/a b", false }, // a space anywhere
        { "https://maker.example/\tb", false }, // a control character
        { "https://maker.example/caf\xc3\xa9", false }, // beyond ASCII
        { "", false },
    };
    for (const auto& [link, safe] : cases)
        EXPECT_EQ (tulo::isSafeStoreLink (juce::String::fromUTF8 (link)), safe) << link;
}
