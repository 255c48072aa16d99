#pragma once

#include <functional>

namespace tulo
{
/** One callable member of a face part as the part's walk reports it: set or still empty, and
    whether the machine that built the part is meant to set it (a few are set in one
    deliverable only, or by the window around the machine). */
struct ServiceMember
{
    ServiceMember (const char* memberName, bool isAssigned, bool isExpected = true, const char* groupName = "")
        : name (memberName), assigned (isAssigned), expected (isExpected), group (groupName)
    {
    }

    const char* name;
    bool assigned;
    bool expected;
    /** The record the member belongs to within its part, empty for the part's own. */
    const char* group;
};

using ServiceVisitor = std::function<void (const ServiceMember&)>;
} // namespace tulo

/** Declares one row of a services table as an empty `std::function` member. */
#define TULO_DECLARE_SERVICE(name, ...) std::function<__VA_ARGS__> name;
/** Reports one row of a services table to `visit`, expected unless the walk says otherwise. */
#define TULO_VISIT_SERVICE(name, ...) visit ({ #name, static_cast<bool> (name), expectedService (#name), "" });
