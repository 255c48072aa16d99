/*
 * Pools the receipt hashes of pads and bases in one set, skipping records without a receipt; the
 * map keys play no part.
 */
#include "project/format/ReadReport.h"

namespace tulo::project
{
std::set<juce::String> UnresolvedReceipts::receiptIds() const
{
    std::set<juce::String> ids;
    for (const auto& [key, record] : pads)
        if (record.receipt.has_value())
            ids.insert (record.receipt->hash);
    for (const auto& [key, base] : bases)
        if (base.receipt.has_value())
            ids.insert (base.receipt->hash);
    return ids;
}
} // namespace tulo::project
