#pragma once

#include "processor/HostStateDocument.h"
#include "project/document/ProjectDocument.h"

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** The host-state role over the open project document: captures go through its host-state
    writer and chunk cache, a restore is one of its apply scopes, and its load notices reach
    the host-state listeners too. */
class ProjectHostStateDocument final : public HostStateDocument, private project::ProjectDocument::Listener
{
public:
    ProjectHostStateDocument (project::ProjectDocument& document, std::function<bool()> isRenderingSuspended);
    ~ProjectHostStateDocument() override;

    project::LoadResult captureHostState (juce::MemoryBlock& destination, int mode) override;
    std::shared_ptr<const juce::MemoryBlock> getCachedChunk() const override;
    void setCachedChunk (std::shared_ptr<const juce::MemoryBlock> chunk) override;

    void beginRestore() override;
    void endRestore (const project::LoadResult& result) override;
    bool isRestoreOpen() const override { return ! scopes.empty(); }

    void keepReadReport (const project::ReadReport& report) override { document.setLastReadReport (report); }

    void addListener (HostStateDocument::Listener* listener) override;
    void removeListener (HostStateDocument::Listener* listener) override;
    void notifyLoadFinished (const project::LoadResult& result) override;
    void notifyNotice (int code, const juce::String& text) override;

private:
    void loadFinished (const project::LoadResult& result) override;

    template <typename Call>
    void callListeners (Call&& call);

    project::ProjectDocument& document;
    std::function<bool()> renderingSuspended;
    std::vector<std::unique_ptr<project::ProjectDocument::ApplyScope>> scopes;
    std::vector<HostStateDocument::Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (ProjectHostStateDocument)
};
} // namespace tulo
