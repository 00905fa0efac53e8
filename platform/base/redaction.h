#pragma once
// Blanking secrets in texts that go to a user, a log or a protocol.
//
// A secret is replaced by "***" wherever no letter or digit touches it on
// either side (any other character bounds it: blanks, quotes, brackets, the
// log's "|", "=", ":", "/", "@", "*", "-", guillemets), and right after a
// client's "-p" option ("-ppw"). A secret of at least kMinSubstringSecret
// characters is blanked wherever it occurs, and so is one whose own first
// or last character is no letter or digit ("#12", "-pw", "ab!" also in
// "x#12y"); any other short one only so, since it would cut holes into
// words ("s***bject" for the account "u").
// A user name is blanked only where it stands as a value: a whole word
// (between blanks, quotes, brackets or at a sentence's end), the value of
// "key=value" or "key: value", or the user of a URL's user info
// ("ftps://user:password@host"); never inside a word or a path, however
// long: it is often the name of a home folder.
//
// Thread safety: plain functions.

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

inline constexpr size_t kMinSubstringSecret = 6;

// `text` with every place where `secret` stands as a value, or, for a
// secret of at least kMinSubstringSecret characters or one that begins or
// ends with no letter or digit, every occurrence, replaced by "***". An
// empty secret changes nothing.
std::string BlankSecret(std::string text, std::string_view secret);

// `text` with every place where `name` stands as a value replaced by "***".
std::string BlankName(std::string text, std::string_view name);

}  // namespace plat
