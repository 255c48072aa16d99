#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tulo::library
{
/** Owns one prepared statement and finalizes it on every path out of the scope. */
class StatementHandle
{
public:
    StatementHandle() = default;
    /** Prepares the text on the connection; `get` stays null when that fails. */
    StatementHandle (sqlite3* db, const char* sql);
    ~StatementHandle();

    StatementHandle (StatementHandle&& other) noexcept;
    StatementHandle& operator= (StatementHandle&& other) noexcept;

    sqlite3_stmt* get() const noexcept { return statement; }
    explicit operator bool() const noexcept { return statement != nullptr; }

private:
    sqlite3_stmt* statement = nullptr;

    JUCE_DECLARE_NON_COPYABLE (StatementHandle)
};

void bindText (sqlite3_stmt* statement, int index, const juce::String& text);
void bindOptionalText (sqlite3_stmt* statement, int index, const std::optional<juce::String>& text);
void bindOptionalInt64 (sqlite3_stmt* statement, int index, std::optional<int64_t> value);
void bindOptionalInt (sqlite3_stmt* statement, int index, std::optional<int> value);
void bindOptionalDouble (sqlite3_stmt* statement, int index, std::optional<double> value);
/** An empty vector binds NULL, so no zero-length blob is ever stored. */
void bindBlob (sqlite3_stmt* statement, int index, const std::vector<uint8_t>& bytes);

juce::String columnText (sqlite3_stmt* statement, int column);
std::optional<juce::String> columnOptionalText (sqlite3_stmt* statement, int column);
std::optional<int> columnOptionalInt (sqlite3_stmt* statement, int column);
std::optional<int64_t> columnOptionalInt64 (sqlite3_stmt* statement, int column);
std::optional<double> columnOptionalDouble (sqlite3_stmt* statement, int column);
std::optional<std::vector<uint8_t>> columnBlob (sqlite3_stmt* statement, int column);

/** The text with "\", "%" and "_" escaped by "\", for LIKE ... ESCAPE '\'. */
juce::String escapeLike (const juce::String& text);

/** `sqlite3_exec` of a statement without rows; true on success. */
bool execute (sqlite3* db, const char* sql);
} // namespace tulo::library
