#pragma once

#include "services/news/NewsService.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tulo::test
{
/** A news store in memory that counts its writes. */
struct MemoryNewsStore final : vyr::news::INewsStore
{
    std::optional<std::string> feed;
    std::vector<juce::String> readIds;
    int feedSaves = 0, readIdSaves = 0;

    std::optional<std::string> loadFeed() override { return feed; }
    void saveFeed (std::string_view text) override
    {
        feed = std::string (text);
        ++feedSaves;
    }
    std::vector<juce::String> loadReadIds() override { return readIds; }
    void saveReadIds (const std::vector<juce::String>& ids) override
    {
        readIds = ids;
        ++readIdSaves;
    }
};

/** Answers every fetch with `answer` and keeps the addresses asked for. */
struct ScriptedNewsFetcher final : vyr::news::INewsFetcher
{
    std::optional<std::string> answer;
    std::vector<std::string> asked;

    std::optional<std::string> fetch (std::string_view url) override
    {
        asked.emplace_back (url);
        return answer;
    }
};

/** A feed document that carries the items as they are. */
inline std::string newsFeedText (const std::vector<vyr::news::NewsItem>& items)
{
    auto list = nlohmann::json::array();
    for (const auto& item : items)
    {
        nlohmann::json entry {
            { "id", item.id.toStdString() },
            { "publishedAt", item.publishedAt.toStdString() },
            { "text", { { "en", { { "title", item.title.toStdString() }, { "summary", item.summary.toStdString() }, { "body", item.body.toStdString() } } } } },
        };
        if (item.link.isNotEmpty())
            entry["link"] = item.link.toStdString();
        list.push_back (std::move (entry));
    }
    return nlohmann::json { { "schemaVersion", 1 }, { "items", std::move (list) } }.dump();
}

/** A news service over a memory store and a scripted feed. */
struct NewsRig
{
    ScriptedNewsFetcher fetcher;
    MemoryNewsStore store;
    vyr::news::NewsService service { fetcher, store, "https://news.example", "tulo" };

    /** One refresh that finds the items on the network, or finds no network. */
    void deliver (const std::vector<vyr::news::NewsItem>& items, bool reachable)
    {
        fetcher.answer = reachable ? std::optional<std::string> (newsFeedText (items)) : std::nullopt;
        service.runRefresh();
    }
};
} // namespace tulo::test
