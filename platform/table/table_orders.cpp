#include "platform/table/table_orders.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include "platform/base/thread_settings.h"
#include "platform/table/big_buffer.h"
#include "platform/table/cdx_index.h"
#include "platform/table/ntx_index.h"
#include "platform/table/record_view.h"
#include "platform/text/case_1252.h"
#include "platform/text/case_858.h"

namespace plat::table {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  return plat::text::EqualIgnoringCase1252(a, b);
}

std::string Upper(std::string_view s) { return plat::text::Upper1252(s); }

// The key length an NTX or CDX of type N gets when the key is no plain field.
constexpr int kDefaultNumericKeyLength = 10;
constexpr int kCdxNumericKeyLength = 8;
// Records read at once while building an order.
constexpr size_t kReadBytes = 4 * 1024 * 1024;
// Records left out of a rebuild named one by one; the rest are counted.
constexpr uint64_t kLeftOutNamed = 20;
// Fewer records are keyed by the calling thread alone.
constexpr uint32_t kParallelFrom = 50000;
// Entries read either side of an order's first write in an open: about a
// leaf's worth.
constexpr size_t kProofEntries = 24;

// Why an order sorted by another rule than the bytes' is kept.
constexpr char kOtherSequence[] = "Sätze in einer anderen Sortierfolge als der hier gebildeten";

std::array<char, 256> ByteTable(char (*map)(char)) {
  std::array<char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = map(static_cast<char>(c));
  return t;
}

// A code page's upper case by byte, and whether it maps the bytes below
// 0x80 as ASCII does (a-z to A-Z, the others to themselves): then eight of
// them go at once.
struct UpperRule {
  std::array<char, 256> table;
  bool ascii = false;
};

UpperRule RuleOf(char (*map)(char)) {
  UpperRule rule{ByteTable(map)};
  rule.ascii = true;
  for (int c = 0; c < 0x80; ++c) {
    const int plain = c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
    rule.ascii = rule.ascii && static_cast<unsigned char>(rule.table[c]) == plain;
  }
  return rule;
}

const UpperRule& UpperTable(bool ansi) {
  static const UpperRule rule_1252 = RuleOf(text::UpperByte1252);
  static const UpperRule rule_858 = RuleOf(text::UpperByte858);
  return ansi ? rule_1252 : rule_858;
}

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

std::optional<Expression::FieldText> DirectOf(const Expression& key, const KeySpec& key_spec) {
  if (key_spec.type != 'C') return std::nullopt;
  return key.AsFieldText();
}

}  // namespace

bool DirectKey(const Expression::FieldText& direct, const KeySpec& key_spec,
               const DbfHeader& header, std::string_view record) {
  const FieldDescriptor& f = header.fields[direct.slot];
  return key_spec.type == 'C' && record.size() >= static_cast<size_t>(f.offset) + f.length;
}

void DirectKey(const Expression::FieldText& direct, const KeySpec& key_spec,
               const DbfHeader& header, std::string_view record, char* out) {
  const FieldDescriptor& f = header.fields[direct.slot];
  const size_t n = std::min<size_t>(f.length, static_cast<size_t>(key_spec.length));
  const char* from = record.data() + f.offset;
  if (direct.upper) {
    const UpperRule& upper = UpperTable(direct.ansi);
    size_t i = 0;
    // Every key of an UPPER() order is made so: most names are ASCII.
    for (; upper.ascii && i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, from + i, 8);
      if ((w & kEveryByte * 0x80) != 0) break;
      w = UpperAsciiWord(w);
      std::memcpy(out + i, &w, 8);
    }
    for (; i < n; ++i) out[i] = upper.table[static_cast<unsigned char>(from[i])];
  } else {
    std::memcpy(out, from, n);
  }
  std::memset(out + n, ' ', static_cast<size_t>(key_spec.length) - n);
}

TableOrders::TableOrders(DbfFile& dbf, MemoFile* memo, TableEngine engine, ShareMode mode,
                         std::string alias)
    : dbf_(dbf), memo_(memo), engine_(engine), mode_(mode), alias_(std::move(alias)) {}

TableOrders::~TableOrders() = default;

std::filesystem::path TableOrders::StructuralPath() const {
  std::filesystem::path p = dbf_.path();
  const std::string ext = p.extension().string();
  bool upper = !ext.empty() && ext[1] >= 'A' && ext[1] <= 'Z';
  p.replace_extension(upper ? ".CDX" : ".cdx");
  return p;
}

int TableOrders::Find(std::string_view name) const {
  for (size_t i = 0; i < places_.size(); ++i) {
    const Place& p = places_[i];
    const std::string& held = p.kept >= 0 ? kept_[p.kept].name : orders_[p.order].index->name();
    if (SameName(held, name)) return static_cast<int>(i) + 1;
  }
  return 0;
}

void TableOrders::AddOrder(Order order) {
  proven_all_ = false;
  orders_.push_back(std::move(order));
  places_.push_back({static_cast<int>(orders_.size()) - 1, -1});
}

void TableOrders::DropOrder(size_t position) {
  orders_.erase(orders_.begin() + static_cast<long>(position));
  const int dropped = static_cast<int>(position);
  std::erase_if(places_, [&](const Place& p) { return p.order == dropped; });
  for (Place& p : places_) {
    if (p.order > dropped) --p.order;
  }
}

Result<KeySpec> TableOrders::SpecFor(const Expression& key, IndexFormat format, int length,
                                     int decimals) {
  std::string blank(dbf_.header().record_length, ' ');
  RecordView view(dbf_.header(), blank, nullptr, 0);
  Result<Value> sample = key.Evaluate(view);
  if (!sample.ok()) return sample.status();
  KeySpec key_spec;
  key_spec.format = format;
  key_spec.type = sample->type() == 'M' ? 'C' : sample->type();
  key_spec.length = length;
  if (key_spec.type == 'N' && format == IndexFormat::kNtx) {
    // An NTX keeps the number's text at the width and decimals its header
    // gives, for a field and an expression alike; a new one takes those
    // STR() gives the number.
    key_spec.decimals = length == 0 ? key.Number().decimals : decimals;
    if (length == 0) key_spec.length = key.Number().width;
    // Decimals that leave no room for a digit and the point hold no number:
    // every key made would be asterisks, and a seek would find anything.
    if (length != 0 && decimals > 0 && decimals > length - 2) {
      return Status::InvalidArgument("Schlüssellänge " + std::to_string(length) + " mit " +
                                     std::to_string(decimals) + " Dezimalstellen fasst keine Zahl");
    }
  } else if (key_spec.type == 'N') {
    // A CDX keeps every number in 8 bytes; the decimals are for showing it.
    key_spec.decimals = key.Number().decimals;
  }
  if (key_spec.length == 0) {
    switch (key_spec.type) {
      case 'C': {
        int n = static_cast<int>(sample->AsString().size());
        if (n == 0 && dbf_.record_count() > 0) {
          std::string record;
          Status s = dbf_.ReadRecord(1, record);
          if (!s.ok()) return s;
          RecordView first(dbf_.header(), record, memo_, 1);
          Result<Value> v = key.Evaluate(first);
          if (v.ok()) n = static_cast<int>(v->AsString().size());
        }
        key_spec.length = n;
        break;
      }
      case 'N':
        key_spec.length = kDefaultNumericKeyLength;
        break;
      case 'D':
        key_spec.length = 8;
        break;
      case 'L':
        key_spec.length = 1;
        break;
      default:
        break;
    }
    if (format == IndexFormat::kCdx && (key_spec.type == 'N' || key_spec.type == 'D')) {
      key_spec.length = kCdxNumericKeyLength;
    }
  }
  if (key_spec.length <= 0 || key_spec.length > 240) {
    return Status::InvalidArgument("Schlüssel " + key.text() + ": Schlüssellänge " +
                                   std::to_string(key_spec.length) + " nicht verwendbar");
  }
  // NTX keeps numbers as text: a wider key than any number's text is no
  // index this or another program could have written for this expression.
  if (format == IndexFormat::kNtx && key_spec.type == 'N' &&
      key_spec.length > static_cast<int>(kMaxNumberText)) {
    return Status::InvalidArgument("Schlüssel " + key.text() + ": Schlüssellänge " +
                                   std::to_string(key_spec.length) + " breiter als eine Zahl (" +
                                   std::to_string(kMaxNumberText) + ")");
  }
  return key_spec;
}

Result<Order> TableOrders::Prepare(IndexOrder* index, const std::filesystem::path& file) {
  Order order;
  order.index = index;
  order.file = file;
  const ExprResolver resolver = FieldResolver(dbf_.header(), alias_);
  Result<Expression> key = Expression::Compile(index->key_expression(), resolver);
  if (!key.ok()) return Status::NotSupported(file.string() + ": " + key.status().message());
  order.key = std::move(*key);
  if (!index->for_expression().empty()) {
    Result<Expression> cond = Expression::Compile(index->for_expression(), resolver);
    if (!cond.ok()) return Status::NotSupported(file.string() + ": " + cond.status().message());
    order.condition = std::move(*cond);
  }
  const IndexFormat format =
      engine_ == TableEngine::kDbfNtx ? IndexFormat::kNtx : IndexFormat::kCdx;
  Result<KeySpec> key_spec = SpecFor(order.key, format, index->key_length(), index->key_decimals());
  if (!key_spec.ok())
    return Status::NotSupported(file.string() + ": " + key_spec.status().message());
  order.key_spec = *key_spec;
  order.direct = DirectOf(order.key, order.key_spec);
  return order;
}

Status TableOrders::Open(const std::filesystem::path& file) {
  // An order this program cannot follow (NotSupported) is kept as it
  // stands, the file held open as any index; what is damaged refuses the open.
  if (engine_ == TableEngine::kDbfNtx) {
    Result<std::unique_ptr<IndexOrder>> ntx = OpenNtx(file, mode_, true);
    if (!ntx.ok()) {
      if (ntx.status().kind() != Status::Kind::kNotSupported) return ntx.status();
      Result<TableFile> held = TableFile::Open(file, mode_);
      if (!held.ok()) return held.status();
      kept_files_.push_back(std::move(*held));
      Keep(file, file.stem().string(), "", ntx.status());
      return Status::Ok();
    }
    Result<Order> order = Prepare(ntx->get(), file);
    const Status fits = order.ok() ? CheckKeyLength(*order, file, "Index") : order.status();
    if (fits.kind() == Status::Kind::kNotSupported) {
      Keep(file, (*ntx)->name(), (*ntx)->key_expression(), fits);
      ntx_.push_back(std::move(*ntx));
      return Status::Ok();
    }
    if (!order.ok()) return order.status();
    Status repaired = Repair(*order);
    if (!repaired.ok()) return repaired;
    ntx_.push_back(std::move(*ntx));
    AddOrder(std::move(*order));
    return Status::Ok();
  }
  Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(file, mode_, true);
  if (!cdx.ok()) return cdx.status();
  // Each tag in the file's sequence: followed (an order) or kept (its why).
  struct Added {
    IndexOrder* tag;
    std::optional<Order> order;
    Status why;
  };
  std::vector<Added> added;
  for (IndexOrder* tag : (*cdx)->Tags()) {
    Result<Order> order = Prepare(tag, file);
    Status fits = order.ok() ? CheckCdxFit(*order, file) : order.status();
    if (fits.kind() == Status::Kind::kNotSupported) {
      added.push_back({tag, std::nullopt, fits});
      continue;
    }
    if (!fits.ok()) return fits;
    // Other writers leave it open whether the keys are text or binary; the
    // key expression's type tells.
    if (order->key_spec.type == 'N' || order->key_spec.type == 'D') {
      Status s = (*cdx)->SetKeyType(tag->name(), order->key_spec.type);
      if (!s.ok()) return s;
    }
    Status repaired = Repair(*order);
    if (!repaired.ok()) return repaired;
    added.push_back({tag, std::move(*order), Status::Ok()});
  }
  cdx_.push_back(OpenCdx{file, std::move(*cdx)});
  for (Added& a : added) {
    if (a.order) {
      AddOrder(std::move(*a.order));
    } else {
      Keep(file, a.tag->name(), a.tag->key_expression(), a.why);
    }
  }
  return Status::Ok();
}

void TableOrders::Keep(const std::filesystem::path& file, std::string name,
                       std::string key_expression, const Status& why) {
  // The table layer names the file first; the entry names it on its own.
  std::string text = why.message();
  const std::string prefix = file.string() + ": ";
  if (text.starts_with(prefix)) text.erase(0, prefix.size());
  kept_.push_back({file, std::move(name), std::move(key_expression), std::move(text)});
  places_.push_back({-1, static_cast<int>(kept_.size()) - 1});
}

void TableOrders::SkipStructural() {
  if (engine_ != TableEngine::kFoxCdx) return;
  std::filesystem::path p = StructuralPath();
  std::error_code ec;
  if (!std::filesystem::exists(p, ec)) {
    p.replace_extension(p.extension() == ".cdx" ? ".CDX" : ".cdx");
    if (!std::filesystem::exists(p, ec)) return;
  }
  skipped_structural_ = p;
}

Status TableOrders::WriteRefusal() const {
  if (kept_.empty() && skipped_structural_.empty()) return Status::Ok();  // every write asks
  const std::string table = dbf_.path().filename().string();
  if (!kept_.empty()) {
    const KeptOrder& k = kept_.front();
    std::string more;
    if (kept_.size() > 1) more = " and " + std::to_string(kept_.size() - 1) + " more";
    return Status::AccessDenied(table + ": read-only, order " + k.name + " of " + k.file.string() +
                                more + " cannot be kept in step here (" + k.why + ")");
  }
  if (!skipped_structural_.empty()) {
    return Status::AccessDenied(table + ": read-only, opened without its index " +
                                skipped_structural_.string() + ", whose tags would miss the change");
  }
  return Status::Ok();
}

// A tag whose keys cannot come from this table's records, most likely a CDX
// left beside a newer table of the same name. Only what no writer of the
// format does is refused: text keys for a tag that stores numbers or dates
// in binary, numbers or dates for a tag whose keys are not 8 bytes, and text
// keys that, even for a blank record, are longer than the tag's keys.
// (Other writers leave the type of binary keys unrecorded, so numbers over a
// text tag cannot be told apart.)
Status TableOrders::CheckCdxFit(const Order& order, const std::filesystem::path& file) const {
  // Opened, such a tag would refuse the first key after its record was
  // written, and every rebuild.
  const char type = order.key_spec.type;
  if ((type == 'N' || type == 'D') && order.index->key_length() != kCdxNumericKeyLength) {
    return Status::NotSupported(
        file.string() + ": Tag " + order.index->name() + " (" + order.index->key_expression() +
        "): Schlüssellänge " + std::to_string(order.index->key_length()) + " statt " +
        std::to_string(kCdxNumericKeyLength) + " für " + (type == 'N' ? "Zahlen" : "Datumswerte"));
  }
  std::string blank(dbf_.header().record_length, ' ');
  const RecordView view(dbf_.header(), blank, nullptr, 0);
  Result<Value> sample = order.key.Evaluate(view);
  if (!sample.ok()) return Status::NotSupported(file.string() + ": " + sample.status().message());
  if (sample->type() != 'C' && sample->type() != 'M') return Status::Ok();
  const IndexOrder& tag = *order.index;
  const bool binary_tag = tag.key_type() == 'N' || tag.key_type() == 'D';
  const size_t length = sample->AsString().size();
  const size_t tag_length = static_cast<size_t>(tag.key_length());
  if (!binary_tag) {
    const Status fits = CheckKeyLength(order, file, "Tag");
    if (!fits.ok()) return fits;
  }
  if (!binary_tag && length <= tag_length) return Status::Ok();
  return Status::Corruption(file.string() + ": tag " + tag.name() + " (" + tag.key_expression() +
                            ") does not fit the table " + dbf_.path().filename().string() +
                            " (an index of an older table of that name?)");
}

// Keys of another length than ours are another program's form of the key:
// the order is kept (NotSupported), the table opens. Only where our length
// is one for every record (Expression::FixedLength) is it the blank
// record's; an order of a key that trims or picks is left to the key
// comparisons.
Status TableOrders::CheckKeyLength(const Order& order, const std::filesystem::path& file,
                                   const char* kind) const {
  const char type = order.key_spec.type;
  const bool ntx = engine_ == TableEngine::kDbfNtx;
  // An NTX number takes the header's width; CDX numbers and dates are
  // CheckCdxFit's.
  if (type == 'N' || (!ntx && type == 'D')) return Status::Ok();
  const size_t stored = static_cast<size_t>(order.index->key_length());
  const std::string named = file.string() + ": " + kind + " " + order.index->name() + " (" +
                            order.index->key_expression() + "): Schlüssellänge " +
                            std::to_string(stored) + " statt ";
  if (type == 'D' || type == 'L') {
    const size_t ours = type == 'D' ? 8 : 1;
    if (stored == ours) return Status::Ok();
    return Status::NotSupported(named + std::to_string(ours));
  }
  if (!order.key.FixedLength()) return Status::Ok();
  std::string blank(dbf_.header().record_length, ' ');
  const RecordView view(dbf_.header(), blank, nullptr, 0);
  Result<Value> sample = order.key.Evaluate(view);
  if (!sample.ok()) return Status::NotSupported(file.string() + ": " + sample.status().message());
  if (!sample->IsChar()) return Status::Ok();
  const size_t ours = sample->AsString().size();
  if (ours == stored) return Status::Ok();
  // A date as text with the century set the other way (DTOC() written with
  // it off: 8 bytes where we make 10) says so.
  ThreadSettings& settings = CurrentSettings();
  settings.century = !settings.century;
  Result<Value> other = order.key.Evaluate(view);
  settings.century = !settings.century;
  const bool century = other.ok() && other->IsChar() && other->AsString().size() == stored;
  return Status::NotSupported(named + std::to_string(ours) +
                              (century ? ", wie eine andere Datumseinstellung sie bildet" : ""));
}

Status TableOrders::OpenStructural() {
  if (engine_ != TableEngine::kFoxCdx) return Status::Ok();
  std::filesystem::path p = StructuralPath();
  std::error_code ec;
  if (!std::filesystem::exists(p, ec)) {
    std::filesystem::path other = p;
    other.replace_extension(p.extension() == ".cdx" ? ".CDX" : ".cdx");
    if (!std::filesystem::exists(other, ec)) return Status::Ok();
    p = other;
  }
  return Open(p);
}

Result<std::optional<std::string>> TableOrders::KeyOf(const Order& order,
                                                      const RecordView& record) const {
  std::string key;
  Result<bool> in = KeyInto(order, record, &key);
  if (!in.ok()) return in.status();
  if (!*in) return std::optional<std::string>();
  return std::optional<std::string>(std::move(key));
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

void TableOrders::MarkAllStale() {
  for (Order& order : orders_) (void)order.index->MarkStale();
}

Status TableOrders::BeginAppend() {
  for (Order& order : orders_) {
    Status s = Mark(order.index);
    if (!s.ok()) {
      (void)EndChange({});
      return s;
    }
  }
  return Status::Ok();
}

Status TableOrders::Mark(IndexOrder* index) {
  if (std::find(marked_.begin(), marked_.end(), index) != marked_.end()) return Status::Ok();
  Status s = index->BeginRecordChange();
  if (s.ok()) marked_.push_back(index);
  return s;
}

Status TableOrders::EndChange(const std::vector<IndexOrder*>& failed) {
  Status first;
  for (IndexOrder* index : marked_) {
    const bool kept = std::find(failed.begin(), failed.end(), index) != failed.end();
    Status s = index->EndRecordChange(kept);
    if (first.ok() && !s.ok()) first = s;
  }
  marked_.clear();
  return first;
}

Status TableOrders::KeyFor(const Order& order, const RecordView& view,
                           std::optional<std::string>* key) const {
  // The key's buffer is kept for the next change: most keys are too long
  // for a string's own bytes.
  if (!*key) key->emplace();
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
  for (size_t i = 0; i < orders_.size(); ++i) {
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

Status TableOrders::Update(const Change& change, const std::function<Status()>& write_record,
                           bool carry_marks) {
  // The record changes: the keys of its append no longer describe it.
  if (change.recno == added_.recno) added_.recno = 0;
  const bool carry = carry_marks && mode_ == ShareMode::kShared;
  if (!proven_all_ || change.any_outside) {
    Status proven = ProveChange(change);
    if (!proven.ok()) {
      (void)EndChange({});
      return proven;
    }
  }
  // Exclusive, nobody else changes the orders: each is checked first, before
  // its mark, and a refusal leaves every file as it was.
  if (mode_ == ShareMode::kExclusive && !orders_.empty()) {
    Status checked = Check(change);
    if (!checked.ok()) {
      (void)EndChange({});
      return checked;
    }
  }
  for (size_t i = 0; i < orders_.size(); ++i) {
    if (change.before[i] == change.after[i]) continue;
    // Marked before the record is written: a writer killed in between
    // leaves the mark, and the next open rebuilds the order.
    Status s = Mark(orders_[i].index);
    if (!s.ok()) {
      (void)EndChange({});
      return s;
    }
  }
  // Shared, the change is made in every order's pages in memory, under
  // their locks, before the record is written: an old entry that is not
  // there or a damaged page refuses it with nothing written.
  bool staged = false;
  if (mode_ == ShareMode::kShared) {
    Result<bool> stage = StageWaiting(&change, carry);
    Status checked = stage.status();
    staged = stage.ok() && *stage;
    // Locks stayed busy: checked under each order's own lock, then changed
    // one by one after the record, as before.
    if (stage.ok() && !staged) checked = Check(change);
    if (!checked.ok()) {
      (void)EndChange({});
      return checked;
    }
  }
  Status s = write_record();
  if (!s.ok()) {
    // Part of the record may be on disk: the marks stay as damage marks.
    if (staged) {
      for (size_t i = 0; i < orders_.size(); ++i) orders_[i].index->DropStaged();
    }
    std::vector<IndexOrder*> all = marked_;
    (void)EndChange(all);
    return s;
  }
  std::vector<Status> applied;  // staged only: no allocation per change otherwise
  if (staged) {
    applied.resize(orders_.size());
    // The record is out: every order's pages follow at once, and only then
    // go the marks and the locks.
    for (size_t i = 0; i < orders_.size(); ++i) applied[i] = orders_[i].index->WriteStaged();
    for (size_t i = 0; i < orders_.size(); ++i) {
      Status e = orders_[i].index->EndStaged();
      if (applied[i].ok()) applied[i] = e;
    }
  }
  Status first;
  std::vector<IndexOrder*> failed;
  for (size_t i = 0; i < orders_.size(); ++i) {
    Order& order = orders_[i];
    s = staged ? applied[i] : ApplyOne(order, change, i, carry);
    if (s.ok()) continue;
    // The record is written already: this order now lacks its change. It is
    // marked so that nobody trusts it until it is rebuilt, and the other
    // orders still get theirs.
    (void)order.index->MarkStale();
    failed.push_back(order.index);
    if (first.ok()) first = s;
  }
  if (carry && first.ok()) return Status::Ok();  // the marks go on to the append
  s = EndChange(failed);
  return first.ok() ? s : first;
}

// Every old entry of `change` where the key we make says, and the pages on
// the way to it and to each new entry's place readable, without a change.
// Exclusive, every page read stays cached for the change itself.
Status TableOrders::Check(const Change& change) {
  for (size_t i = 0; i < orders_.size(); ++i) {
    const std::optional<std::string>& before = change.before[i];
    const std::optional<std::string>& after = change.after[i];
    if (before == after) continue;
    const IndexOrder::KeyMove move{before ? &*before : nullptr, after ? &*after : nullptr,
                                   change.recno, 0, change.appended};
    Status s = orders_[i].index->CheckMoves(&move, 1);
    if (!s.ok()) return Refuse(i, change.recno, s);
  }
  return Status::Ok();
}

// A change order `i` cannot take, found before anything was written. An
// order that holds the record under another key than ours, or whose pages
// are damaged, is kept as it stands from now on: named, and no write goes
// through it.
Status TableOrders::Refuse(size_t i, RecNo recno, const Status& why) {
  added_.recno = 0;  // the orders change
  const Status::Kind kind = why.kind();
  // A page whose keys run in another sequence than ours: a write there
  // would put the key in a wrong place.
  if (kind == Status::Kind::kNotSupported) return KeepRefusing(i, kOtherSequence, true);
  if (kind != Status::Kind::kNotFound && kind != Status::Kind::kCorruption) return why;
  const std::string table = dbf_.path().filename().string();
  const std::string what = kind == Status::Kind::kNotFound
                               ? "Satz " + std::to_string(recno) + " von " + table +
                                     " steht unter einem anderen Schlüssel als dem hier gebildeten"
                               : "beschädigt: " + why.message();
  return KeepRefusing(i, what, kind == Status::Kind::kNotFound);
}

Status TableOrders::KeepRefusing(size_t i, const std::string& what, bool foreign) {
  added_.recno = 0;  // the orders change
  const Order& order = orders_[i];
  const std::filesystem::path file = order.file;
  const std::string name = order.index->name();
  // Its mark, if any, stays in marked_: the caller ends it with the others.
  Keep(i, what, 0);
  const std::string message = file.string() + " (" + name + "): " + what +
                              "; der Index bleibt, wie er ist, die Änderung wird nicht geschrieben";
  return foreign ? Status::AccessDenied(message) : Status::Corruption(message);
}

// A change checks its own record's old entry only: where the other
// program's form of a key is alike ours for that record (a blank date, a
// name without umlauts, a new record's blank keys), our key would go in
// among keys of another form or sequence. So the first write through each
// order reads the entries where it goes, and the records they name.
Status TableOrders::Prove(size_t i, const std::string& key, RecNo unread) {
  Order& order = orders_[i];
  if (order.proven) return Status::Ok();
  Result<std::vector<IndexEntry>> near = order.index->EntriesNear(key, kProofEntries);
  if (!near.ok()) return Refuse(i, 0, near.status());
  const size_t length = static_cast<size_t>(order.index->key_length());
  const bool binary = order.key_spec.format == IndexFormat::kCdx &&
                      (order.key_spec.type == 'N' || order.key_spec.type == 'D');
  Result<uint32_t> count = dbf_.RefreshCount();
  if (!count.ok()) return count.status();
  const std::string table = dbf_.path().filename().string();
  KeySequence sequence(order.index->descending());
  std::string record;
  std::optional<std::string> ours;
  for (const IndexEntry& e : *near) {
    if (e.key.size() != length || !sequence.Follows(e.key)) {
      return KeepRefusing(i, kOtherSequence, true);
    }
    // Beyond the table: damage, or a record not counted yet; a rebuild
    // tells which.
    if (e.recno == 0 || e.recno > *count || e.recno == unread) continue;
    Status s = dbf_.ReadRecord(e.recno, record);
    if (!s.ok()) return s;
    const RecordView view(dbf_.header(), record, memo_, e.recno);
    if (!KeyFor(order, view, &ours).ok()) continue;  // no key made here: nothing to compare
    if (!ours) {
      return KeepRefusing(i,
                          "Satz " + std::to_string(e.recno) + " von " + table +
                              " steht im Index, den die Bedingung hier ausschließt",
                          true);
    }
    ours->resize(length, binary ? '\0' : ' ');
    if (*ours != e.key) {
      return KeepRefusing(i,
                          "Satz " + std::to_string(e.recno) + " von " + table +
                              " steht unter einem anderen Schlüssel als dem hier gebildeten",
                          true);
    }
  }
  order.proven = true;
  return Status::Ok();
}

Status TableOrders::CheckSeek(int number, std::string_view key) {
  const size_t i = static_cast<size_t>(places_[number - 1].order);
  Order& order = orders_[i];
  if (order.sought) return Status::Ok();
  Result<std::vector<IndexEntry>> near = order.index->EntriesNear(key, kProofEntries);
  if (!near.ok()) return RefuseRead(number, near.status());
  const size_t length = static_cast<size_t>(order.index->key_length());
  KeySequence sequence(order.index->descending());
  for (const IndexEntry& e : *near) {
    if (e.key.size() == length && sequence.Follows(e.key)) continue;
    return RefuseRead(number, Status::NotSupported(kOtherSequence));
  }
  order.sought = true;
  return Status::Ok();
}

Status TableOrders::RefuseRead(int number, const Status& why) {
  const Status::Kind kind = why.kind();
  if (kind != Status::Kind::kNotSupported && kind != Status::Kind::kCorruption) return why;
  if (number < 1 || number > size() || places_[number - 1].order < 0) return why;
  const size_t i = static_cast<size_t>(places_[number - 1].order);
  const std::string file = orders_[i].file.string(), name = orders_[i].index->name();
  const bool other_sequence = kind == Status::Kind::kNotSupported;
  const std::string what = other_sequence ? kOtherSequence : "beschädigt: " + why.message();
  added_.recno = 0;  // the orders change
  Keep(i, what, 0);
  const std::string message = file + " (" + name + "): " + what + "; der Index bleibt, wie er ist";
  return other_sequence ? Status::NotSupported(message) : Status::Corruption(message);
}

Status TableOrders::ProveAppendAnew(const std::string& record, const Change* pending) {
  if (mode_ != ShareMode::kShared) return Status::Ok();
  if (pending != nullptr && (!proven_all_ || pending->any_outside)) {
    Status s = ProveChange(*pending);
    if (!s.ok()) return s;
  }
  if (proven_all_) return Status::Ok();
  // A key that cannot be made refuses the append itself.
  if (!Keys(dbf_.record_count() + 1, nullptr, record, &proving_).ok()) return Status::Ok();
  return ProveChange(proving_);
}

bool TableOrders::NeedsProof(const Change& change) const {
  if (proven_all_) return false;
  for (size_t i = 0; i < orders_.size() && i < change.before.size(); ++i) {
    if (!orders_[i].proven && change.before[i] != change.after[i]) return true;
  }
  return false;
}

Status TableOrders::ProveChange(const Change& change) {
  bool all = true;
  for (size_t i = 0; i < orders_.size() && i < change.before.size(); ++i) {
    const std::optional<std::string>& before = change.before[i];
    const std::optional<std::string>& after = change.after[i];
    if (change.any_outside && !orders_[i].condition.empty() && i < change.outside.size() &&
        change.outside[i]) {
      Result<bool> held = orders_[i].index->Locate(*change.outside[i], change.recno);
      if (!held.ok()) return Refuse(i, change.recno, held.status());
      if (*held) {
        return KeepRefusing(i,
                            "Satz " + std::to_string(change.recno) + " von " +
                                dbf_.path().filename().string() +
                                " steht im Index, den die Bedingung hier ausschließt",
                            true);
      }
    }
    if (orders_[i].proven) continue;
    if (before == after) {
      all = false;
      continue;
    }
    Status s = Prove(i, after ? *after : *before, change.before_unread ? change.recno : 0);
    if (!s.ok()) return s;
  }
  proven_all_ = all && change.before.size() >= orders_.size();
  return Status::Ok();
}

Result<bool> TableOrders::StageWaiting(const Change* change, bool keep_mark) {
  if (mode_ != ShareMode::kShared) return false;
  // Only one lock is waited for at a time, with none held: another lock
  // could be held by a writer that waits for one of ours. Each round waits
  // for the lock that was busy in the last.
  int wait_for = -1;
  for (int round = 0; round < kStageRounds; ++round) {
    Result<bool> staged = Stage(change, nullptr, keep_mark, wait_for);
    if (!staged.ok() || *staged || busy_ < 0) return staged;
    wait_for = busy_;
  }
  return false;
}

// Takes every changing order's write lock and makes its change in memory,
// so that the records and all pages can then be written in one burst. Only
// the lock of order `wait_for` is waited for (-1: the first changing
// order's, -2: none): another lock could be held by a writer that waits for
// one of ours. True when staged. False when an order cannot stage or a lock
// is busy (then busy_ names that order) or cannot be had: nothing stays
// staged, and the caller changes the orders one by one after the record, as
// before. Not ok when an order cannot take the change, its old entry
// missing or a page damaged (see Refuse): nothing is staged.
Result<bool> TableOrders::Stage(const Change* first, const Change* second, bool keep_mark,
                                int wait_for) {
  busy_ = -1;
  if (mode_ != ShareMode::kShared) return false;
  // Every order's moves, back to back: those of order i from starts[i].
  std::vector<IndexOrder::KeyMove>& moves = moves_;
  std::vector<size_t>& starts = move_starts_;
  moves.clear();
  starts.assign(1, 0);
  for (size_t i = 0; i < orders_.size(); ++i) {
    // A record that leaves its (blank) key for the next appended record,
    // which takes the same key: the entry is renumbered instead of removed
    // and inserted again, one change of one page where the two sit side by
    // side, as they do, no record number lying between them.
    if (first != nullptr && second != nullptr && second->appended &&
        second->recno > first->recno && first->before[i] && second->after[i] &&
        first->before[i] != first->after[i] && *first->before[i] == *second->after[i]) {
      moves.push_back({&*first->before[i], nullptr, first->recno, second->recno});
      if (first->after[i]) moves.push_back({nullptr, &*first->after[i], first->recno});
    } else {
      for (const Change* c : {first, second}) {
        if (c == nullptr || c->before[i] == c->after[i]) continue;
        moves.push_back({c->before[i] ? &*c->before[i] : nullptr,
                         c->after[i] ? &*c->after[i] : nullptr, c->recno});
      }
    }
    starts.push_back(moves.size());
    if (starts[i + 1] > starts[i] && !orders_[i].index->CanStage()) return false;
  }
  bool first_lock = true;
  for (size_t i = 0; i < orders_.size(); ++i) {
    if (starts[i + 1] == starts[i]) continue;
    IndexOrder* index = orders_[i].index;
    if (!keep_mark && std::find(marked_.begin(), marked_.end(), index) != marked_.end()) {
      index->EndRecordChangeWithNext();
    }
    const bool wait = wait_for == -1 ? first_lock : wait_for == static_cast<int>(i);
    first_lock = false;
    Status s = index->Stage(moves.data() + starts[i], starts[i + 1] - starts[i], wait);
    if (s.ok()) continue;
    for (size_t j = 0; j < i; ++j) orders_[j].index->DropStaged();
    if (s.kind() != Status::Kind::kNotFound && s.kind() != Status::Kind::kCorruption &&
        s.kind() != Status::Kind::kNotSupported) {
      // A lock busy, or its call failed: changed one by one, as before.
      if (s.kind() == Status::Kind::kLocked) busy_ = static_cast<int>(i);
      return false;
    }
    // Named by the first record whose key moves in that order.
    const bool first_moves = first != nullptr && first->before[i] != first->after[i];
    return Refuse(i, first_moves ? first->recno : second->recno, s);
  }
  for (Order& order : orders_) order.index->ReadyStaged();
  return true;
}

Result<bool> TableOrders::StageAppend(RecNo recno, const std::string& record,
                                      const Change* pending) {
  added_.recno = 0;
  if (mode_ != ShareMode::kShared || marked_.size() != orders_.size()) return false;
  Status s = Keys(recno, nullptr, record, &added_);
  // The proofs take index locks of their own, which are not waited for
  // under the append lock (ProveAppend made them before): should one still
  // be needed, the change goes the unstaged way, proven there.
  if (s.ok() && !proven_all_ &&
      ((pending != nullptr && NeedsProof(*pending)) || NeedsProof(added_))) {
    added_.recno = 0;
    return false;
  }
  if (!s.ok()) {
    added_.recno = 0;
    return s;
  }
  // The caller holds the table's append lock: no index lock is waited for.
  Result<bool> staged = Stage(pending, &added_, true, -2);
  if (!staged.ok() || !*staged) {
    added_.recno = 0;
    return staged;
  }
  if (added_record_ != record) added_record_ = record;  // most often the same blank record
  return true;
}

Status TableOrders::CheckAppend(RecNo recno, const std::string& record) {
  if (mode_ != ShareMode::kExclusive || orders_.empty()) return Status::Ok();
  // Keys straight from the field bytes, without FOR, are the same for every
  // append of the blank record: made once for these orders.
  bool same = appending_orders_.size() == orders_.size();
  for (size_t i = 0; same && i < orders_.size(); ++i) {
    same = appending_orders_[i] == orders_[i].index && orders_[i].direct &&
           orders_[i].condition.empty();
  }
  if (!same) {
    // New keys: each order checks its own anew.
    appending_orders_.clear();
    if (!Keys(recno, nullptr, record, &appending_).ok()) return Status::Ok();
    for (const Order& order : orders_) appending_orders_.push_back(order.index);
  }
  for (size_t i = 0; i < orders_.size(); ++i) {
    if (!appending_.after[i] || (same && orders_[i].index->AppendedChecked())) continue;
    if (!orders_[i].proven) {
      Status s = Prove(i, *appending_.after[i]);
      if (!s.ok()) {
        appending_orders_.clear();
        return s;
      }
    }
    Status s = orders_[i].index->CheckAppended(*appending_.after[i], recno);
    if (!s.ok()) return Refuse(i, recno, s);
  }
  return Status::Ok();
}

Status TableOrders::EndStagedAppend(bool appended) {
  if (!appended) {
    added_.recno = 0;
    for (Order& order : orders_) order.index->DropStaged();
    return Status::Ok();
  }
  std::vector<Status>& written = written_;
  written.assign(orders_.size(), Status::Ok());
  for (size_t i = 0; i < orders_.size(); ++i) written[i] = orders_[i].index->WriteStaged();
  Status first;
  for (size_t i = 0; i < orders_.size(); ++i) {
    Status s = orders_[i].index->EndStaged();
    if (written[i].ok()) written[i] = s;
    if (written[i].ok()) continue;
    // The record is there, its key perhaps not: nobody may trust the order
    // until it is rebuilt. Its mark stays set.
    (void)orders_[i].index->MarkStale();
    if (first.ok()) first = written[i];
  }
  return first;
}

Status TableOrders::ApplyOne(Order& order, const Change& change, size_t i, bool keep_mark) {
  const std::optional<std::string>& before = change.before[i];
  const std::optional<std::string>& after = change.after[i];
  if (before == after) return Status::Ok();
  // The order's last step of the change also clears its mark.
  const bool marked =
      !keep_mark && std::find(marked_.begin(), marked_.end(), order.index) != marked_.end();
  if (marked) order.index->EndRecordChangeWithNext();
  if (before && after) return order.index->Replace(*before, *after, change.recno);
  if (before) return order.index->Remove(*before, change.recno);
  return order.index->Insert(*after, change.recno);
}

// Nobody may change records while the order is built anew: an exclusive
// open, or a shared one that gets the file lock. Otherwise the order is
// refused, and its message names the file.
Status TableOrders::Repair(Order& order) {
  const Status& why = order.index->interruption();
  if (why.ok()) return why;
  if (mode_ == ShareMode::kReadOnly) {
    return Status::Corruption(why.message() + " (the table is open read-only)");
  }
  const LockScheme& scheme = LockSchemeOf(engine_);
  if (mode_ == ShareMode::kShared) {
    Result<bool> got = dbf_.file().TryLockWrite(scheme.file_offset, scheme.file_length);
    if (!got.ok()) return got.status();
    if (!*got) {
      return Status::Corruption(why.message() +
                                " (other workstations hold locks on the table, so it cannot be"
                                " rebuilt now)");
    }
  }
  Result<FlatEntries> entries = Entries(order.key, order.condition, order.key_spec, &order);
  Status s = entries.ok() ? order.index->RebuildFlat(std::move(*entries)) : entries.status();
  if (mode_ == ShareMode::kShared) {
    Status u = dbf_.file().Unlock(scheme.file_offset, scheme.file_length);
    if (s.ok()) s = u;
  }
  return s;
}

Result<FlatEntries> TableOrders::Entries(const Expression& key, const Expression& condition,
                                         const KeySpec& key_spec, const Order* order) {
  Result<uint32_t> count = dbf_.RefreshCount();
  if (!count.ok()) return count.status();
  const size_t klen = static_cast<size_t>(key_spec.length);
  // What the index pads a shorter key with: blanks, or zero bytes for the
  // binary keys of CDX; NTX cuts a longer one, CDX refuses it.
  const bool cdx = key_spec.format == IndexFormat::kCdx;
  const char fill = cdx && (key_spec.type == 'N' || key_spec.type == 'D') ? '\0' : ' ';
  FlatEntries entries;
  entries.key_length = klen;
  entries.keys.reserve(size_t{*count} * klen);
  entries.recnos.reserve(*count);
  // Tens of megabytes filled once: one fault per 2 MiB, not one per 4 kB.
  AdviseHugePages(entries.keys.data(), entries.keys.capacity());
  AdviseHugePages(entries.recnos.data(), entries.recnos.capacity() * sizeof(RecNo));
  const size_t length = dbf_.header().record_length;
  const uint32_t per_read = std::max<uint32_t>(1, static_cast<uint32_t>(kReadBytes / length));
  // Keys of a large table are computed by several threads, a block of
  // records at a time; they read only the block, the immutable expressions
  // and the memo file (positioned reads), each with the caller's settings.
  const unsigned threads =
      *count < kParallelFrom ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  const ThreadSettings settings = CurrentSettings();
  const std::optional<Expression::FieldText> direct = DirectOf(key, key_spec);
  std::string block;
  std::vector<FlatEntries> parts(threads);
  std::vector<Status> failures(threads);
  // Per part, the records left out (order given): record number and why.
  std::vector<std::vector<std::pair<RecNo, std::string>>> left_out(threads);
  uint64_t left_out_count = 0;
  if (order != nullptr) left_out_recnos_.clear();
  for (RecNo first = 1; first <= *count; first += per_read) {
    const uint32_t n = std::min(per_read, *count - first + 1);
    Status s = dbf_.ReadRecords(first, n, block);
    if (!s.ok()) return s;
    auto work = [&](unsigned part) {
      FlatEntries& out = parts[part];
      out.keys.clear();
      out.recnos.clear();
      left_out[part].clear();
      // One record's content does not stop a rebuild: it is left out.
      auto refuse = [&](RecNo recno, const Status& why) {
        if (order == nullptr) {
          failures[part] = Status::InvalidArgument(dbf_.path().filename().string() + " record " +
                                                   std::to_string(recno) + ": " + why.message());
          return false;
        }
        left_out[part].emplace_back(recno, why.message());
        return true;
      };
      try {
        if (threads > 1) CurrentSettings() = settings;
        std::string record;
        const uint32_t from = n * part / threads, to = n * (part + 1) / threads;
        // Room for every record's key; cut to the keys made at the end.
        out.keys.resize(size_t{to - from} * klen);
        out.recnos.reserve(to - from);
        auto add = [&](RecNo recno) {
          out.recnos.push_back(recno);
          return out.keys.data() + (out.recnos.size() - 1) * klen;
        };
        for (uint32_t i = from; i < to; ++i) {
          const std::string_view bytes = std::string_view(block).substr(i * length, length);
          if (direct && condition.empty() && DirectKey(*direct, key_spec, dbf_.header(), bytes)) {
            DirectKey(*direct, key_spec, dbf_.header(), bytes, add(first + i));
            continue;
          }
          record.assign(bytes);
          const RecordView view(dbf_.header(), record, memo_, first + i);
          if (!condition.empty()) {
            Result<Value> in = condition.Evaluate(view);
            if (!in.ok()) {
              if (refuse(first + i, in.status())) continue;
              return;
            }
            if (!in->AsLogical()) continue;
          }
          if (direct && DirectKey(*direct, key_spec, dbf_.header(), bytes)) {
            DirectKey(*direct, key_spec, dbf_.header(), bytes, add(first + i));
            continue;
          }
          Result<Value> v = key.Evaluate(view);
          if (!v.ok()) {
            if (refuse(first + i, v.status())) continue;
            return;
          }
          Result<std::string> k = MakeIndexKey(*v, key_spec);
          if (!k.ok()) {
            if (refuse(first + i, k.status())) continue;
            return;
          }
          if (cdx && k->size() > klen) {
            if (refuse(first + i,
                       Status::InvalidArgument("index key longer than the tag's key length"))) {
              continue;
            }
            return;
          }
          char* to_key = add(first + i);
          const size_t used = std::min(k->size(), klen);
          std::memcpy(to_key, k->data(), used);
          std::memset(to_key + used, fill, klen - used);
        }
        out.keys.resize(out.recnos.size() * klen);
      } catch (const std::exception& e) {
        failures[part] = Status::IoError(std::string("building keys: ") + e.what());
      }
    };
    if (threads == 1) {
      work(0);
    } else {
      std::vector<std::thread> pool;
      for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work, t);
      for (std::thread& t : pool) t.join();
    }
    for (unsigned t = 0; t < threads; ++t) {
      if (!failures[t].ok()) return failures[t];
      for (const auto& [recno, why] : left_out[t]) {
        left_out_recnos_.push_back(recno);
        if (++left_out_count > kLeftOutNamed) continue;
        left_out_.push_back(order->file.string() + " (" + order->index->name() + "): " +
                            dbf_.path().filename().string() + " record " + std::to_string(recno) +
                            " left out, no key can be made (" + why + ")");
      }
      entries.keys.append(parts[t].keys);
      entries.recnos.insert(entries.recnos.end(), parts[t].recnos.begin(), parts[t].recnos.end());
    }
  }
  left_out_count_ += left_out_count;
  if (left_out_count > kLeftOutNamed) {
    left_out_.push_back(order->file.string() + " (" + order->index->name() + "): " +
                        std::to_string(left_out_count - kLeftOutNamed) +
                        " more records left out, no key can be made");
  }
  return entries;
}

Result<int> TableOrders::Create(const IndexCreateOptions& options) {
  added_.recno = 0;  // the orders change
  if (mode_ == ShareMode::kReadOnly) {
    return Status::AccessDenied(dbf_.path().string() + ": opened read-only");
  }
  const ExprResolver resolver = FieldResolver(dbf_.header(), alias_);
  Result<Expression> key = Expression::Compile(options.key_expression, resolver);
  if (!key.ok()) return key.status();
  Expression condition;
  if (!options.for_expression.empty()) {
    Result<Expression> c = Expression::Compile(options.for_expression, resolver);
    if (!c.ok()) return c.status();
    condition = std::move(*c);
  }
  const IndexFormat format =
      engine_ == TableEngine::kDbfNtx ? IndexFormat::kNtx : IndexFormat::kCdx;
  Result<KeySpec> key_spec = SpecFor(*key, format, 0);
  if (!key_spec.ok()) return key_spec.status();
  // An order kept as another program wrote it is not made over.
  for (const KeptOrder& k : kept_) {
    const bool same = engine_ == TableEngine::kDbfNtx
                          ? k.file == options.file || k.file == options.file.string() + ".ntx"
                          : (options.file.empty() ? StructuralPath() : options.file) == k.file &&
                                SameName(k.name, options.tag.empty() ? k.file.stem().string()
                                                                     : options.tag);
    if (same) {
      return Status::AccessDenied(k.file.string() + ": order " + k.name +
                                  " is kept as another program wrote it (" + k.why + ")");
    }
  }
  Result<FlatEntries> entries = Entries(*key, condition, *key_spec);
  if (!entries.ok()) return entries.status();

  if (engine_ == TableEngine::kDbfNtx) {
    std::filesystem::path file = options.file;
    if (file.extension().empty()) file += ".ntx";
    // A file this area has open is replaced: drop our handle first.
    for (size_t i = 0; i < orders_.size(); ++i) {
      if (orders_[i].file == file) {
        ntx_.erase(std::remove_if(ntx_.begin(), ntx_.end(),
                                  [&](const auto& p) { return p.get() == orders_[i].index; }),
                   ntx_.end());
        DropOrder(i);
        break;
      }
    }
    NtxCreateOptions o;
    o.key_expression = options.key_expression;
    o.for_expression = options.for_expression;
    o.key_length = key_spec->length;
    o.key_decimals = key_spec->decimals;
    o.unique = options.unique;
    o.descending = options.descending;
    o.key_type = key_spec->type;
    Result<std::unique_ptr<IndexOrder>> ntx = CreateNtxFlat(file, o, std::move(*entries));
    if (!ntx.ok()) return ntx.status();
    if (mode_ != ShareMode::kExclusive) {
      ntx->reset();
      ntx = OpenNtx(file, mode_);
      if (!ntx.ok()) return ntx.status();
    }
    Result<Order> order = Prepare(ntx->get(), file);
    if (!order.ok()) return order.status();
    ntx_.push_back(std::move(*ntx));
    AddOrder(std::move(*order));
    return size();
  }

  const std::filesystem::path bag = options.file.empty() ? StructuralPath() : options.file;
  CdxTagOptions o;
  o.name = Upper(options.tag.empty() ? bag.stem().string() : options.tag);
  o.key_expression = options.key_expression;
  o.for_expression = options.for_expression;
  o.key_length = key_spec->length;
  o.unique = options.unique;
  o.descending = options.descending;
  o.key_type = key_spec->type == 'N' || key_spec->type == 'D' ? key_spec->type : 'C';
  CdxFile* cdx = nullptr;
  for (auto& c : cdx_) {
    if (c.path == bag) cdx = c.file.get();
  }
  if (cdx == nullptr) {
    std::error_code ec;
    const std::filesystem::file_status found = std::filesystem::symlink_status(bag, ec);
    if (std::filesystem::is_symlink(found)) {
      return Status::AccessDenied(bag.string() + ": a link, not written through");
    }
    if (!std::filesystem::exists(found)) {
      Result<std::unique_ptr<CdxFile>> created = CdxFile::Create(bag);
      if (!created.ok()) return created.status();
    }
    Result<std::unique_ptr<CdxFile>> opened = CdxFile::Open(bag, mode_);
    if (!opened.ok()) return opened.status();
    cdx_.push_back(OpenCdx{bag, std::move(*opened)});
    cdx = cdx_.back().file.get();
  } else {
    // The tag is replaced; its old IndexOrder dies with it.
    for (size_t i = 0; i < orders_.size(); ++i) {
      if (orders_[i].file == bag && SameName(orders_[i].index->name(), o.name)) {
        DropOrder(i);
        break;
      }
    }
  }
  Result<IndexOrder*> tag = cdx->AddTagFlat(o, std::move(*entries));
  if (!tag.ok()) return tag.status();
  if (bag == StructuralPath() && dbf_.header().is_fox()) {
    Status s = dbf_.AddTableFlags(kDbfFlagStructuralCdx);
    if (!s.ok()) return s;
  }
  Result<Order> order = Prepare(*tag, bag);
  if (!order.ok()) return order.status();
  AddOrder(std::move(*order));
  return size();
}

Status TableOrders::Reindex(bool compare_first) {
  added_.recno = 0;  // every key is made anew
  disagreeing_.clear();
  Status s;
  if (mode_ == ShareMode::kExclusive) {
    if (engine_ == TableEngine::kDbfNtx) {
      for (size_t i = 0; s.ok() && i < orders_.size(); ++i) s = ReplaceNtx(i, compare_first);
    } else {
      for (size_t i = 0; s.ok() && i < cdx_.size(); ++i) s = ReplaceCdx(i, compare_first);
    }
  } else {
    for (Order& order : orders_) {
      Result<std::optional<FlatEntries>> entries = RebuildEntries(order, compare_first);
      s = entries.ok() ? Status::Ok() : entries.status();
      if (s.ok() && *entries) s = order.index->RebuildFlat(std::move(**entries));
      if (!s.ok()) break;
    }
  }
  // Kept also when a later order failed: their pages were not touched.
  KeepNoted();
  return s;
}

Status TableOrders::KeepDisagreeing() {
  added_.recno = 0;
  disagreeing_.clear();
  // Records the comparison cannot key are named by the rebuild that follows,
  // if any, under the record numbers it leaves.
  std::vector<std::string> left_out = std::move(left_out_);
  const uint64_t left_out_count = left_out_count_;
  Status s;
  for (Order& order : orders_) {
    Result<std::optional<FlatEntries>> entries = RebuildEntries(order, true);
    if (!entries.ok()) {
      s = entries.status();
      break;
    }
  }
  left_out_ = std::move(left_out);
  left_out_count_ = left_out_count;
  KeepNoted();
  return s;
}

Result<std::optional<FlatEntries>> TableOrders::RebuildEntries(Order& order, bool compare) {
  if (Noted(order.index)) return std::optional<FlatEntries>();
  Result<FlatEntries> entries = Entries(order.key, order.condition, order.key_spec, &order);
  if (!entries.ok()) return entries.status();
  // A marked order may lack changes; it is made anew as before.
  if (compare && order.index->interruption().ok()) {
    bool other_sequence = false;
    const uint64_t differing = Differing(order, *entries, &other_sequence);
    if (differing > 0 || other_sequence) {
      disagreeing_.push_back({order.index, differing, other_sequence});
      return std::optional<FlatEntries>();
    }
  }
  return std::optional<FlatEntries>(std::move(*entries));
}

bool TableOrders::Noted(const IndexOrder* index) const {
  return std::any_of(disagreeing_.begin(), disagreeing_.end(),
                     [&](const Disagreeing& d) { return d.index == index; });
}

uint64_t TableOrders::Differing(const Order& order, const FlatEntries& built,
                                bool* other_sequence) const {
  *other_sequence = false;
  const size_t k = built.key_length;
  if (static_cast<size_t>(order.index->key_length()) != k) return 0;
  // Per record a fingerprint of the key built for it (odd), or none (0:
  // outside FOR), or left out (2: no key can be made here, nothing to
  // compare), or counted already (4). The order's entries come in key
  // order, so their records in no order at all: 8 bytes a record stay in
  // the processor's cache where the keys themselves would not. (Another key
  // with the same fingerprint, one chance in 2^63, would pass unseen.)
  constexpr uint64_t kNone = 0, kLeftOut = 2, kCounted = 4;
  const auto fingerprint = [](std::string_view key) {
    return std::hash<std::string_view>{}(key) | 1;
  };
  const RecNo count = dbf_.record_count();
  std::vector<uint64_t> ours(size_t{count} + 1, kNone);
  for (size_t i = 0; i < built.size(); ++i) {
    if (built.recnos[i] <= count) ours[built.recnos[i]] = fingerprint(built.key(i));
  }
  for (RecNo r : left_out_recnos_) {
    if (r <= count) ours[r] = kLeftOut;
  }
  uint64_t differing = 0;
  const Status walked = order.index->VisitEntries([&](std::string_view key, RecNo r) {
    if (r == 0 || r > count) return true;
    uint64_t& mine = ours[r];
    if (mine == kLeftOut || mine == kCounted || mine == fingerprint(key)) return true;
    mine = kCounted;
    ++differing;
    return true;
  });
  // Keys out of the bytes' sequence over sound pages: another program's
  // sorting rule, which we cannot follow. Damaged pages: the rebuild makes
  // the order anew.
  *other_sequence = walked.kind() == Status::Kind::kNotSupported;
  return walked.ok() ? differing : 0;
}

void TableOrders::KeepNoted() {
  for (const auto& [index, differing, other_sequence] : disagreeing_) {
    const auto found = std::find_if(orders_.begin(), orders_.end(),
                                    [index = index](const Order& o) { return o.index == index; });
    if (found == orders_.end()) continue;
    std::erase(marked_, index);
    Keep(static_cast<size_t>(found - orders_.begin()),
         other_sequence ? std::string(kOtherSequence)
                        : "Sätze unter einem anderen Schlüssel als dem hier gebildeten: " +
                              std::to_string(differing),
         differing);
  }
  disagreeing_.clear();
}

// Order `i` leaves the followed orders for the kept: it keeps its place and
// number in the list, the orders after it keep theirs.
void TableOrders::Keep(size_t i, std::string why, uint64_t differing) {
  const Order& order = orders_[i];
  kept_.push_back(
      {order.file, order.index->name(), order.index->key_expression(), std::move(why), differing});
  const int dropped = static_cast<int>(i);
  orders_.erase(orders_.begin() + static_cast<long>(i));
  for (Place& p : places_) {
    if (p.order == dropped) {
      p = {-1, static_cast<int>(kept_.size()) - 1};
    } else if (p.order > dropped) {
      --p.order;
    }
  }
}

namespace {

std::filesystem::path RebuildPath(const std::filesystem::path& file) {
  std::filesystem::path temp = file;
  temp += ".rebuild";
  return temp;
}

// Puts the finished file in the old one's place; the folder is synced so
// that the new name survives a crash of the machine too.
Status PutInPlace(const std::filesystem::path& temp, const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return Status::IoError(file.string() + ": cannot replace the index: " + ec.message());
  }
  const int folder = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
  return Status::Ok();
}

}  // namespace

Status TableOrders::ReplaceNtx(size_t position, bool compare) {
  Order& order = orders_[position];
  const std::filesystem::path temp = RebuildPath(order.file);
  {
    Result<std::optional<FlatEntries>> entries = RebuildEntries(order, compare);
    if (!entries.ok()) return entries.status();
    if (!*entries) return Status::Ok();  // kept as it stands
    NtxCreateOptions o;
    o.key_expression = order.index->key_expression();
    o.for_expression = order.index->for_expression();
    o.key_length = order.key_spec.length;
    o.key_decimals = order.key_spec.decimals;
    o.unique = order.index->unique();
    o.descending = order.index->descending();
    o.key_type = order.key_spec.type;
    Result<std::unique_ptr<IndexOrder>> built = CreateNtxFlat(temp, o, std::move(**entries));
    Status s = built.ok() ? (*built)->Flush() : built.status();
    if (built.ok()) built->reset();
    if (!s.ok()) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return s;
    }
  }  // the new file is closed here
  Status s = PutInPlace(temp, order.file);
  if (!s.ok()) return s;
  Result<std::unique_ptr<IndexOrder>> fresh = OpenNtx(order.file, mode_);
  if (!fresh.ok()) return fresh.status();
  Result<Order> prepared = Prepare(fresh->get(), order.file);
  if (!prepared.ok()) return prepared.status();
  std::erase(marked_, order.index);
  for (auto& held : ntx_) {
    if (held.get() == order.index) held = std::move(*fresh);
  }
  order = std::move(*prepared);
  proven_all_ = false;
  return Status::Ok();
}

Status TableOrders::RebuildCdxInPlace(size_t position, bool compare) {
  const std::filesystem::path& file = cdx_[position].path;
  for (Order& order : orders_) {
    if (order.file != file) continue;
    Result<std::optional<FlatEntries>> entries = RebuildEntries(order, compare);
    if (!entries.ok()) return entries.status();
    if (!*entries) continue;  // kept as it stands
    Status s = order.index->RebuildFlat(std::move(**entries));
    if (!s.ok()) return s;
  }
  return cdx_[position].file->Sync();
}

Status TableOrders::ReplaceCdx(size_t position, bool compare) {
  const std::filesystem::path file = cdx_[position].path;
  // A new file would lose the tags kept as another program wrote them.
  if (std::any_of(kept_.begin(), kept_.end(), [&](const KeptOrder& k) { return k.file == file; })) {
    return RebuildCdxInPlace(position, compare);
  }
  const std::filesystem::path temp = RebuildPath(file);
  {
    Result<std::unique_ptr<CdxFile>> built = CdxFile::Create(temp);
    if (!built.ok()) return built.status();
    Status s;
    bool keeps_tag = false;
    for (IndexOrder* tag : cdx_[position].file->Tags()) {
      const auto order = std::find_if(orders_.begin(), orders_.end(),
                                      [&](const Order& o) { return o.index == tag; });
      if (order == orders_.end()) continue;
      Result<std::optional<FlatEntries>> entries = RebuildEntries(*order, compare);
      if (!entries.ok()) {
        s = entries.status();
        break;
      }
      if (!*entries) {
        keeps_tag = true;  // the file's pages stay for this tag: rebuilt in place
        break;
      }
      CdxTagOptions o;
      o.name = tag->name();
      o.key_expression = tag->key_expression();
      o.for_expression = tag->for_expression();
      o.key_length = order->key_spec.length;
      o.unique = tag->unique();
      o.descending = tag->descending();
      o.key_type = tag->key_type();
      Result<IndexOrder*> added = (*built)->AddTagFlat(o, std::move(**entries));
      if (!added.ok()) {
        s = added.status();
        break;
      }
    }
    if (s.ok() && !keeps_tag) s = (*built)->Sync();
    built->reset();
    if (!s.ok() || keeps_tag) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      if (!s.ok()) return s;
      return RebuildCdxInPlace(position, compare);
    }
  }
  Status s = PutInPlace(temp, file);
  if (!s.ok()) return s;
  Result<std::unique_ptr<CdxFile>> fresh = CdxFile::Open(file, mode_);
  if (!fresh.ok()) return fresh.status();
  // Each order of the file takes the new tag of its name, in its place.
  for (Order& order : orders_) {
    if (order.file != file) continue;
    IndexOrder* tag = (*fresh)->Tag(order.index->name());
    if (tag == nullptr) return Status::Corruption(file.string() + ": tag lost in the rebuild");
    if (tag->key_type() != order.index->key_type()) {
      s = (*fresh)->SetKeyType(tag->name(), order.index->key_type());
      if (!s.ok()) return s;
    }
    Result<Order> prepared = Prepare(tag, file);
    if (!prepared.ok()) return prepared.status();
    std::erase(marked_, order.index);
    order = std::move(*prepared);
    proven_all_ = false;
  }
  cdx_[position].file = std::move(*fresh);
  return Status::Ok();
}

Status TableOrders::Flush() {
  Status first;
  for (auto& n : ntx_) {
    Status s = n->Flush();
    if (first.ok() && !s.ok()) first = s;
  }
  // A commit puts the compound index on disk too, as it does the NTX files.
  for (auto& c : cdx_) {
    Status s = c.file->Sync();
    if (first.ok() && !s.ok()) first = s;
  }
  return first;
}

Status TableOrders::WriteOut() {
  Status first;
  for (auto& n : ntx_) {
    Status s = n->WriteOut();
    if (first.ok() && !s.ok()) first = s;
  }
  for (auto& c : cdx_) {
    Status s = c.file->Flush();
    if (first.ok() && !s.ok()) first = s;
  }
  return first;
}

void TableOrders::CloseAll() {
  added_.recno = 0;
  marked_.clear();
  orders_.clear();
  places_.clear();
  ntx_.clear();
  cdx_.clear();
  kept_.clear();
  kept_files_.clear();
  skipped_structural_.clear();
}

}  // namespace plat::table
