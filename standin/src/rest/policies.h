#pragma once
// Row-level security of the account service: the client trusts the service to keep users to
// their own rows, so these rules are the only thing that does.
#include "core/caller.h"
#include "core/json.h"
#include "rest/database.h"

namespace standin {

enum class Access { Select, Update, Delete };

// USING: may the caller see (or change, or delete) this existing row?
bool row_visible(const Database& db, const Caller& caller, const std::string& table, const Json& row, Access access);

// What of a visible row the caller may read: a sharee reads a shared integration with its
// owner-only columns (the key's ciphertext and its salt version) as null, and filters and
// orders on those nulls, so nothing of them can be probed either.
Json readable_row(const Database& db, const Caller& caller, const std::string& table, const Json& row);

// WITH CHECK: may the caller write this new row version?
bool row_writable(const Database& db, const Caller& caller, const std::string& table, const Json& row);

}  // namespace standin
