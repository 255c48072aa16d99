#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/* The text inside WAV and AIFF metadata chunks. The framework's readers take every such text
   for UTF-8 and read past a sequence cut short by a chunk's end, yet old tools write Latin-1
   and some write UTF-16 with a byte-order mark. So a chunk whose text is not UTF-8 is handed
   to a reader rewritten, its text turned into UTF-8, rather than dropped. */
namespace tulo::chunkText
{
/** Whether the bytes up to the first NUL (or all of them) are whole UTF-8 sequences. */
bool isUtf8 (const juce::uint8* bytes, size_t size);

/** The text the bytes hold, up to their first NUL: UTF-16 after its byte-order mark, UTF-8
    when they are that (a UTF-8 byte-order mark dropped), otherwise Latin-1. */
juce::String decode (const juce::uint8* bytes, size_t size);

/** The body of a WAV chunk (`aiff` false) or an AIFF chunk with every text in it as UTF-8 and
    its layout otherwise kept: the entries of a LIST (INFO and adtl), the fields of a bext,
    the whole of an axml, iXML or Trkn, the names of MARK and COMT; the tags of a cate keep
    their bytes, with four zeros after them that end the last. Nothing for other chunks, whose
    text cannot change length. The layout must already be known sound. */
std::optional<juce::MemoryBlock> repairedBody (const char* id, const juce::uint8* body, size_t size, bool aiff);
} // namespace tulo::chunkText
