#pragma once
// The hex field cipher: enciphers short texts (card numbers, passwords typed
// into the cipher tool) under the installation's key cCryptKey and writes the
// result as hexadecimal digits, two per character.
//
// The cipher keeps the length and is its own inverse: AES-256 in counter mode
// with a key derived from the secret and a fixed counter start, so that one
// text always gives the same digits (stored values can be compared) and
// enciphering the enciphered bytes gives the text back. There is no built-in
// key: without cCryptKey every call fails.
//
// Thread safety: plain functions, any thread.

#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/base/secret.h"

namespace juv {

// The keyed, length-keeping, self-inverse byte cipher. InvalidArgument for an
// empty key.
plat::Result<std::string> KeyedCipher(const plat::Secret& key, std::string_view bytes);

// Hex digits (upper case) of the enciphered text under oMainWindow().cCryptKey.
plat::Result<std::string> JUV_Hex_EnCrypt(std::string_view text);
// The text back from the digits; InvalidArgument for anything but pairs of
// hex digits.
plat::Result<std::string> JUV_Hex_DeCrypt(std::string_view hex);

}  // namespace juv
