#pragma once
// The tagged contact memo APARTNER of the account tables: up to 10 contacts,
// each with name, function, telephone and e-mail, as tagged values.
//
// Format (other programs read and write the same field, so it stays exactly
// as it is; nothing is escaped):
//   element   "<" TAG NN "> " value " </" TAG NN ">"
//   TAG       NAME, FUNKTION, TELEFON, EMAIL, in this order within a contact
//   NN        "01" to "10", consecutive over the contacts that have a value
//   value     trimmed, never empty; a field without value has no element
// Elements follow each other without separator; no contact, empty memo.
//
// The reader finds each of the 40 tag pairs on its own (first occurrence,
// case-sensitive), so element order and text between the elements do not
// matter. Writing back what was read gives the identical text, which the
// contact window relies on to tell whether the form was changed.
//
// Thread safety: plain functions, any thread.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace juv {

inline constexpr int kMemoContacts = 10;
inline constexpr int kMemoContactFields = 4;  // name, function, telephone, e-mail

// One contact as the reader returns it, each text trimmed, possibly empty.
struct ContactRow {
  std::string name;
  std::string funktion;
  std::string telefon;
  std::string email;
  bool operator==(const ContactRow&) const = default;
};

// The memo from the 40 input fields of the contact form (fields 4k-3 to 4k:
// contact k). Empty contact slots get no number, so later contacts move up.
// Missing fields (fewer than 40) count as blank; further ones are ignored.
std::string Make_AP_MEMO_aus_Cargo(std::span<const std::string> fields);

// One row per contact number "01" to "10" that yields any value, in number
// order, without gaps.
std::vector<ContactRow> Get_Ansprechpartner_Array_aus_MEMO(std::string_view memo);

}  // namespace juv
