/*
 * Wraps the SQLite C interface in owned statements and typed access to values. A caller prepares a
 * StatementHandle, binds parameters counted from 1, steps it and reads columns counted from 0.
 * Empty optionals are bound as NULL, and NULL columns come back as empty optionals. The bind
 * functions report no errors.
 */
#include "library/LibraryStatement.h"

#include <sqlite3.h>

namespace tulo::library
{
StatementHandle::StatementHandle (sqlite3* db, const char* sql)
{
    // Only the first statement in the text is compiled; SQLite ignores what follows it.
    if (db != nullptr && sqlite3_prepare_v2 (db, sql, -1, &statement, nullptr) != SQLITE_OK)
    {
        sqlite3_finalize (statement);
        statement = nullptr;
    }
}

StatementHandle::~StatementHandle()
{
    // Finalizing null does nothing, so failed and moved-from handles need no test.
    sqlite3_finalize (statement);
}

StatementHandle::StatementHandle (StatementHandle&& other) noexcept
    : statement (std::exchange (other.statement, nullptr))
{
}

StatementHandle& StatementHandle::operator= (StatementHandle&& other) noexcept
{
    // Without this test a self-move would finalize the statement and then keep the dead pointer.
    if (this != &other)
    {
        sqlite3_finalize (statement);
        statement = std::exchange (other.statement, nullptr);
    }
    return *this;
}

void bindText (sqlite3_stmt* statement, int index, const juce::String& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the string may be a
    // temporary. An empty string is bound as empty text, not as NULL.
    sqlite3_bind_text (statement, index, text.toRawUTF8(), -1, SQLITE_TRANSIENT);
}

void bindOptionalText (sqlite3_stmt* statement, int index, const std::optional<juce::String>& text)
{
    if (text.has_value())
        bindText (statement, index, *text);
    else
        sqlite3_bind_null (statement, index);
}

void bindOptionalInt64 (sqlite3_stmt* statement, int index, std::optional<int64_t> value)
{
    if (value.has_value())
        sqlite3_bind_int64 (statement, index, *value);
    else
        sqlite3_bind_null (statement, index);
}

void bindOptionalInt (sqlite3_stmt* statement, int index, std::optional<int> value)
{
    if (value.has_value())
        sqlite3_bind_int64 (statement, index, *value);
    else
        sqlite3_bind_null (statement, index);
}

void bindOptionalDouble (sqlite3_stmt* statement, int index, std::optional<double> value)
{
    if (value.has_value())
        sqlite3_bind_double (statement, index, *value);
    else
        sqlite3_bind_null (statement, index);
}

void bindBlob (sqlite3_stmt* statement, int index, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        sqlite3_bind_null (statement, index);
    else
        sqlite3_bind_blob64 (statement, index, bytes.data(), static_cast<sqlite3_uint64> (bytes.size()), SQLITE_TRANSIENT);
}

juce::String columnText (sqlite3_stmt* statement, int column)
{
    // Read before the byte count, since this call may convert the value to UTF-8 and change its
    // length. NULL becomes an empty string here.
    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement, column));
    if (text == nullptr)
        return {};
    return juce::String::fromUTF8 (text, sqlite3_column_bytes (statement, column));
}

std::optional<juce::String> columnOptionalText (sqlite3_stmt* statement, int column)
{
    // The type is asked first, because it is no longer defined once a read has converted the
    // value.
    if (sqlite3_column_type (statement, column) == SQLITE_NULL)
        return std::nullopt;
    return columnText (statement, column);
}

std::optional<int> columnOptionalInt (sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type (statement, column) == SQLITE_NULL)
        return std::nullopt;
    // Meant for values that fit an int; wider ones need columnOptionalInt64.
    return static_cast<int> (sqlite3_column_int64 (statement, column));
}

std::optional<int64_t> columnOptionalInt64 (sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type (statement, column) == SQLITE_NULL)
        return std::nullopt;
    return static_cast<int64_t> (sqlite3_column_int64 (statement, column));
}

std::optional<double> columnOptionalDouble (sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type (statement, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double (statement, column);
}

std::optional<std::vector<uint8_t>> columnBlob (sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type (statement, column) == SQLITE_NULL)
        return std::nullopt;
    // SQLite owns these bytes only until the next step or finalize, hence the copy below. A
    // zero-length blob reads as nullopt, like NULL.
    const auto* bytes = static_cast<const uint8_t*> (sqlite3_column_blob (statement, column));
    const auto size = sqlite3_column_bytes (statement, column);
    if (bytes == nullptr || size <= 0)
        return std::nullopt;
    return std::vector<uint8_t> (bytes, bytes + size);
}

juce::String escapeLike (const juce::String& text)
{
    // The backslash goes first, or those added for the wildcards would be doubled: 50%_a becomes
    // 50\%\_a.
    return text.replace ("\\", "\\\\").replace ("%", "\\%").replace ("_", "\\_");
}

bool execute (sqlite3* db, const char* sql)
{
    // Runs several statements separated by semicolons and stops at the first error; outside a
    // transaction the earlier ones stay in effect.
    return db != nullptr && sqlite3_exec (db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}
} // namespace tulo::library
