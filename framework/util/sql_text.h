#pragma once
// Text for SQL statements to the database server: full-text search terms and
// date literals. Pure functions, any thread.
//
// These prepare the content of a literal, they do not make it safe: single
// quotes pass unchanged, so a caller binds the result as a parameter or
// escapes it before it stands in a statement.

#include <string>
#include <string_view>

#include "platform/base/date.h"

namespace juv {

// A user's search text as the search text of the server's full-text search
// (CONTAINS): CR LF pairs removed, trimmed, upper case (1252), and each of the
// operator words AND, NOT and OR that stands alone between blanks put in
// double quotes so that it is searched as a word. With `wildcards`, a
// non-empty result gets "*" in front and behind where it has none.
std::string JUV_CLEANSTRINGFORSQLSEARCH(std::string_view text, bool wildcards = false);

// "YYYY-MM-DD"; the empty date gives "0000-00-00".
std::string JUV_DATE_TO_SQLFORMAT(plat::Date date);

}  // namespace juv
