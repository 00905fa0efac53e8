// TableOrders: the keys a record gets in every order, before and after a
// change, and the direct key of a text field straight from the record bytes.
#include "platform/table/table_orders.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/table/collation.h"
#include "platform/table/record_view.h"
#include "platform/text/case_1252.h"

namespace plat::table {
namespace {

std::string Upper(std::string_view s) { return plat::text::Upper1252(s); }

// A code page's upper case by byte, and whether it maps the bytes below
// 0x80 as ASCII does (a-z to A-Z, the others to themselves): then eight of
// them go at once.
struct UpperRule {
  std::array<char, 256> table;
  bool ascii = false;
};

UpperRule RuleOf(CodePage page) {
  UpperRule rule;
  for (int c = 0; c < 256; ++c) rule.table[c] = static_cast<char>(German(page).upper[c]);
  rule.ascii = true;
  for (int c = 0; c < 0x80; ++c) {
    const int plain = c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
    rule.ascii = rule.ascii && static_cast<unsigned char>(rule.table[c]) == plain;
  }
  return rule;
}

// Made before main: a key made or compared per record asks for one, and a
// static of the function would be looked at each time. UPPER() as the
// expressions make it (GermanUpper).
const UpperRule kRule1252 = RuleOf(CodePage::k1252);
const UpperRule kRule858 = RuleOf(CodePage::k850);

const UpperRule& UpperTable(bool ansi) { return ansi ? kRule1252 : kRule858; }

constexpr uint64_t kEveryByte = 0x0101010101010101ULL;

// Eight bytes below 0x80 in upper case: a byte from 'a' to 'z' loses 0x20.
// No sum carries into the next byte, as each byte stays below 0x80 + 0x1F.
inline uint64_t UpperAsciiWord(uint64_t w) {
  const uint64_t from_a = w + kEveryByte * (0x80 - 'a');
  const uint64_t past_z = w + kEveryByte * (0x80 - 'z' - 1);
  const uint64_t lower = from_a & ~past_z & (kEveryByte * 0x80);
  return w ^ (lower >> 2);
}

// Two states of a record that differ in the deletion flag at most. Memos
// are written to new blocks, so equal pointers mean equal memos.
bool OnlyDeletionDiffers(std::string_view a, std::string_view b) {
  return a.size() == b.size() && !a.empty() && a.substr(1) == b.substr(1);
}

// Whether the order's key or FOR expression may read the deletion flag.
bool ReadsDeleted(const Order& order) {
  return Upper(order.key.text()).find("DELETED") != std::string::npos ||
         Upper(order.condition.text()).find("DELETED") != std::string::npos;
}

}  // namespace

void DirectKey(const Expression::FieldText& direct, const KeySpec& key_spec,
               const DbfHeader& header, std::string_view record, char* out) {
  const FieldDescriptor& f = header.fields[direct.slot];
  const size_t n = std::min<size_t>(f.length, static_cast<size_t>(key_spec.length));
  const char* from = record.data() + f.offset;
  if (direct.upper) {
    const UpperRule& upper = UpperTable(direct.ansi);
    if (!upper.ascii || n < 8) {
      for (size_t i = 0; i < n; ++i) out[i] = upper.table[static_cast<unsigned char>(from[i])];
    } else {
      // Every key of an UPPER() order is made so: most names are ASCII, and
      // an umlaut sends only its own eight bytes through the table. The
      // last eight bytes overlap the words before them, made once more
      // from the same field bytes.
      const auto eight = [&](size_t i) {
        uint64_t w;
        std::memcpy(&w, from + i, 8);
        if ((w & kEveryByte * 0x80) == 0) {
          w = UpperAsciiWord(w);
          std::memcpy(out + i, &w, 8);
          return;
        }
        for (size_t j = i; j < i + 8; ++j) {
          out[j] = upper.table[static_cast<unsigned char>(from[j])];
        }
      };
      size_t i = 0;
      for (; i + 8 <= n; i += 8) eight(i);
      if (i < n) eight(n - 8);
    }
  } else {
    std::memcpy(out, from, n);
  }
  if (n < static_cast<size_t>(key_spec.length)) {
    std::memset(out + n, ' ', static_cast<size_t>(key_spec.length) - n);
  }
}

Result<std::optional<std::string>> TableOrders::KeyOf(const Order& order,
                                                      const RecordView& record) const {
  std::string key;
  Result<bool> in = KeyInto(order, record, &key);
  if (!in.ok()) return in.status();
  if (!*in) return std::optional<std::string>();
  return std::optional<std::string>(std::move(key));
}

Result<bool> TableOrders::KeyBegins(const Order& order, const RecordView& record,
                                    std::string_view sought) {
  // A field or its upper case is its own key: compared in place, eight
  // bytes at a time where they are ASCII, without making the key.
  if (order.direct && DirectKey(*order.direct, order.key_spec, dbf_.header(), record.bytes())) {
    const FieldDescriptor& f = dbf_.header().fields[order.direct->slot];
    const size_t n = sought.size();
    if (n <= static_cast<size_t>(f.length) && n <= static_cast<size_t>(order.key_spec.length)) {
      const char* from = record.bytes().data() + f.offset;
      if (!order.direct->upper) return std::memcmp(from, sought.data(), n) == 0;
      const UpperRule& upper = UpperTable(order.direct->ansi);
      size_t i = 0;
      if (upper.ascii && n >= 8) {
        // The last eight bytes overlap the words before them.
        const auto same = [&](size_t at) {
          uint64_t w, k;
          std::memcpy(&w, from + at, 8);
          std::memcpy(&k, sought.data() + at, 8);
          return (w & kEveryByte * 0x80) == 0 && UpperAsciiWord(w) == k;
        };
        while (i + 8 <= n && same(i)) i += 8;
        if (i + 8 > n && (i == n || same(n - 8))) return true;
      }
      for (; i < n; ++i) {
        if (upper.table[static_cast<unsigned char>(from[i])] != sought[i]) return false;
      }
      return true;
    }
  }
  Result<bool> in = KeyInto(order, record, &landed_key_, false);
  if (!in.ok()) return in.status();
  return landed_key_.compare(0, sought.size(), sought) == 0;
}

Result<bool> TableOrders::KeyInto(const Order& order, const RecordView& record, std::string* out,
                                  bool with_condition) const {
  if (with_condition && !order.condition.empty()) {
    Result<Value> in = order.condition.Evaluate(record);
    if (!in.ok()) return in.status();
    if (!in->AsLogical()) return false;
  }
  if (order.direct && DirectKey(*order.direct, order.key_spec, dbf_.header(), record.bytes())) {
    out->resize(static_cast<size_t>(order.key_spec.length));
    DirectKey(*order.direct, order.key_spec, dbf_.header(), record.bytes(), out->data());
    return true;
  }
  Result<Value> v = order.key.Evaluate(record);
  if (!v.ok()) return v.status();
  Result<std::string> key = MakeIndexKey(*v, order.key_spec);
  if (!key.ok()) return key.status();
  *out = std::move(*key);
  return true;
}

Status TableOrders::KeyFor(const Order& order, const RecordView& view,
                           std::optional<std::string>* key) const {
  // The key's buffer is kept for the next change: most keys are too long
  // for a string's own bytes.
  if (!*key) key->emplace();
  if (order.direct && order.condition.empty() &&
      DirectKey(*order.direct, order.key_spec, dbf_.header(), view.bytes())) {
    // A text field's key, which nothing refuses: without KeyInto's frame.
    (*key)->resize(static_cast<size_t>(order.key_spec.length));
    DirectKey(*order.direct, order.key_spec, dbf_.header(), view.bytes(), (*key)->data());
    return Status::Ok();
  }
  Result<bool> in = KeyInto(order, view, &**key);
  if (!in.ok()) return in.status();
  if (!*in) {
    key->reset();
  } else if (order.key_spec.format == IndexFormat::kCdx &&
             (*key)->size() > static_cast<size_t>(order.key_spec.length)) {
    // CDX refuses a key longer than its tag's: found now, before any write.
    return Status::InvalidArgument("index key longer than the tag's key length");
  }
  return Status::Ok();
}

Result<TableOrders::Change> TableOrders::Keys(RecNo recno, const std::string* before,
                                              const std::string& after) const {
  Change change;
  Status s = Keys(recno, before, after, &change);
  if (!s.ok()) return s;
  return change;
}

Status TableOrders::Keys(RecNo recno, const std::string* before, const std::string& after,
                         Change* change, bool before_unread) const {
  change->recno = recno;
  change->appended = before == nullptr;
  change->before.resize(orders_.size());
  change->after.resize(orders_.size());
  change->any_outside = false;
  change->before_unread = before_unread;
  // The blank record this area appended with its keys: the orders hold the
  // keys made then.
  const bool appended = before != nullptr && recno != 0 && recno == added_.recno &&
                        *before == added_record_ && added_.after.size() == orders_.size();
  const RecordView new_view(dbf_.header(), after, memo_, recno);
  for (size_t i = 0, n = orders_.size(); i < n; ++i) {
    const Order& order = orders_[i];
    bool old_known = true;
    if (appended) {
      change->before[i].swap(added_.after[i]);
    } else if (before != nullptr) {
      const RecordView old_view(dbf_.header(), *before, memo_, recno);
      old_known = !before_unread && KeyFor(order, old_view, &change->before[i]).ok();
      if (!old_known) {
        // A rebuild of ours left such a record out, but another program
        // may have keyed it: its entry, if any, is found by its number.
        Result<std::optional<std::string>> held = order.index->EntryOf(recno);
        if (!held.ok()) return held.status();  // nothing is written
        change->before[i] = std::move(*held);
      }
    } else {
      change->before[i].reset();
    }
    if (!order.condition.empty()) {
      if (change->outside.size() != orders_.size()) change->outside.resize(orders_.size());
      change->outside[i].reset();
      if (!appended && before != nullptr && old_known && !change->before[i]) {
        // Left out by our FOR: another program's FOR may have let it in.
        const RecordView old_view(dbf_.header(), *before, memo_, recno);
        std::string key;
        Result<bool> made = KeyInto(order, old_view, &key, false);
        if (made.ok() && *made) {
          change->outside[i] = std::move(key);
          change->any_outside = true;
        }
      }
    }
    Status k = KeyFor(order, new_view, &change->after[i]);
    if (k.ok()) continue;
    if (appended) added_.recno = 0;
    change->after[i].reset();
    if (!old_known && change->before[i] && OnlyDeletionDiffers(*before, after) &&
        !ReadsDeleted(order)) {
      // A delete or recall: the key reads nothing that changed, so the
      // other program's entry still describes the record.
      change->after[i] = change->before[i];
      continue;
    }
    // Refused unless the record neither is nor can be in the order: an
    // entry left under its old key would no longer describe it.
    if (old_known || change->before[i]) {
      return Status::InvalidArgument(order.file.string() + " (" + order.index->name() + "): " +
                                     dbf_.path().filename().string() + " record " +
                                     std::to_string(recno) + ": no key can be made (" +
                                     k.message() + "), the change is not written");
    }
  }
  if (appended) added_.recno = 0;  // its keys are taken
  return Status::Ok();
}

}  // namespace plat::table
