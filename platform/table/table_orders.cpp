#include "platform/table/table_orders.h"

#include <system_error>

#include "platform/base/thread_settings.h"
#include "platform/table/cdx_index.h"
#include "platform/table/ntx_index.h"
#include "platform/table/record_view.h"
#include "platform/text/case_1252.h"

namespace plat::table {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  return plat::text::EqualIgnoringCase1252(a, b);
}

// The key length an NTX or CDX of type N gets when the key is no plain field.
constexpr int kDefaultNumericKeyLength = 10;
constexpr int kCdxNumericKeyLength = 8;

}  // namespace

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
  followed_all_ = false;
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

void TableOrders::MarkAllStale() {
  for (Order& order : orders_) (void)order.index->MarkStale();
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
