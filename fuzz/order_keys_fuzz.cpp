// Keys computed from the expressions of a hostile index header: a fixed
// table opened with an NTX or a CDX tag whose key length, decimals, key and
// FOR expression come from the input; every key computed, sought with a
// text, a number, a date and a logical, a record changed, one appended, the
// order rebuilt, changed again and walked, the order checked whole after
// each change (fuzz_orders.h). The open may refuse the index; whatever opens
// must work without reading or writing past what it owns.
// Input: flags byte, key length and key decimals (two bytes each, little
// endian), the key expression and the FOR expression (each a part: two
// length bytes, then the text), then the text to seek with.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_orders.h"
#include "platform/base/thread_settings.h"
#include "platform/table/cdx_index.h"
#include "platform/table/ntx_index.h"
#include "platform/table/work_area.h"

using namespace plat;
using namespace plat::table;

namespace {

namespace fs = std::filesystem;

// Flags byte.
constexpr uint8_t kFlagCdx = 0x01;
constexpr uint8_t kFlagExclusive = 0x02;
constexpr uint8_t kFlagUnique = 0x04;
constexpr uint8_t kFlagDescending = 0x08;
constexpr int kKeyTypeShift = 4;  // two bits: C, N, D, C
constexpr uint8_t kFlagExact = 0x40;
constexpr uint8_t kFlagOem = 0x80;

// Bounds each walk: a damaged order may not end by itself.
constexpr int kMaxSteps = 200;

void Stop(const Status& s) {
  if (s.ok()) return;
  std::fprintf(stderr, "fixed table: %s\n", s.ToString().c_str());
  std::abort();  // the fixed table itself must always work
}

std::vector<FieldDescriptor> Fields() {
  return {{"NAME", 'C', 30, 0}, {"PLZ", 'C', 5, 0},   {"BETRAG", 'N', 12, 2}, {"ANZAHL", 'N', 5, 0},
          {"DATUM", 'D', 8, 0}, {"AKTIV", 'L', 1, 0}, {"NOTIZ", 'M', 10, 0}};
}

struct Row {
  const char* name;
  const char* plz;
  double betrag;
  double anzahl;
  Date datum;
  bool aktiv;
  std::string notiz;
};

// The table of one engine, made once per process; each input works on a
// fresh copy of its files.
struct Template {
  fs::path dbf, memo;
};

const Template& TemplateFor(TableEngine engine) {
  static Template made[2];
  const int i = engine == TableEngine::kDbfNtx ? 0 : 1;
  if (!made[i].dbf.empty()) return made[i];
  const char* memo_ext = engine == TableEngine::kDbfNtx ? ".dbt" : ".fpt";
  const fs::path dbf = fuzz::Folder() / (std::string("tmpl") + std::to_string(i) + ".dbf");
  Stop(WorkArea::Create(dbf, Fields(), engine));
  const Row rows[] = {
      {"M\xFCller, Hans", "80331", -866.3, 15, Date::FromYmd(2024, 1, 4), true,
       "Vertrag vom 4.1.\r\nverl\xE4ngert"},
      {"Maier", "     ", 0, 0, Date(), false, ""},
      {"13", "12345", 12.5, 1, Date::FromYmd(1999, 12, 31), true, "kurz"},
      {"\xC4pfel", "0", 99999999.99, 99999, Date::FromYmd(2100, 2, 28), false,
       std::string(70000, 'n')},  // longer than any text an expression may make
      {"Zander", "99999", -0.005, -9999, Date::FromYmd(1900, 1, 1), true, "x"},
  };
  {
    OpenOptions o;
    o.path = dbf;
    o.mode = ShareMode::kExclusive;
    o.engine = engine;
    Result<std::unique_ptr<WorkArea>> a = WorkArea::Open(o);
    Stop(a.status());
    for (const Row& r : rows) {
      Stop((*a)->AppendBlank());
      Stop((*a)->Put("NAME", Value(r.name)));
      Stop((*a)->Put("PLZ", Value(r.plz)));
      Stop((*a)->Put("BETRAG", Value(r.betrag)));
      Stop((*a)->Put("ANZAHL", Value(r.anzahl)));
      Stop((*a)->Put("DATUM", Value(r.datum)));
      Stop((*a)->Put("AKTIV", Value(r.aktiv)));
      Stop((*a)->Put("NOTIZ", Value(r.notiz)));
    }
    Stop((*a)->Goto(2));
    Stop((*a)->Delete());
    Stop((*a)->Close());
  }
  made[i].dbf = dbf;
  made[i].memo = fs::path(dbf).replace_extension(memo_ext);
  return made[i];
}

void Walk(WorkArea& a) {
  if (!a.GoTop().ok()) return;
  for (int steps = 0; steps < kMaxSteps && !a.eof(); ++steps) {
    if (!a.Skip(1).ok()) break;
  }
  if (!a.GoBottom().ok()) return;
  for (int steps = 0; steps < kMaxSteps && !a.eof() && !a.bof(); ++steps) {
    if (!a.Skip(-1).ok()) break;
  }
}

void SeekEveryType(WorkArea& a, const std::string& text) {
  const Value keys[] = {
      Value(text),   Value(12.5), Value(-866.3), Value(1e300), Value(Date::FromYmd(2024, 1, 4)),
      Value(Date()), Value(true), Value(false)};
  for (const Value& key : keys) {
    (void)a.Seek(key, {.soft = false});
    (void)a.Seek(key, {.soft = true});
    (void)a.Seek(key, {.soft = false, .last = true});
    (void)a.KeyValue();
  }
  if (a.SetScope(Value(12.5), Value(text)).ok()) Walk(a);
  (void)a.SetScope(std::nullopt, std::nullopt);
}

// A change of record 3 and an append, each checked (fuzz_orders.h).
void Change(WorkArea& a, bool shared, const std::string& text, bool* whole) {
  if (a.Goto(3).ok() && (!shared || a.LockRecord(3).ok())) {
    (void)a.Put("NAME", Value(text));
    (void)a.Put("BETRAG", Value(-1234567.89));
    (void)a.Put("DATUM", Value(Date::FromYmd(2025, 6, 30)));
    (void)a.Put("AKTIV", Value(false));
    (void)a.Put("NOTIZ", Value(text + text));
    Status s = a.Commit();
    if (s.ok()) s = a.Unlock();
    fuzz::CheckTableChange(a, whole, s, "a change of record 3");
  }
  if (a.AppendBlank().ok()) {
    (void)a.Put("NAME", Value("Neu"));
    (void)a.Put("BETRAG", Value(7.0));
    Status s = a.Commit();
    if (s.ok()) s = a.Unlock();
    fuzz::CheckTableChange(a, whole, s, "an append");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.Byte();
  const int key_length = in.Byte() | in.Byte() << 8;
  const int key_decimals = in.Byte() | in.Byte() << 8;
  const std::string key_expression(in.Part());
  const std::string for_expression(in.Part());
  const std::string text(in.Rest());

  ThreadSettings& settings = CurrentSettings();
  settings = ThreadSettings();
  settings.exact = (flags & kFlagExact) != 0;
  settings.charset_ansi = (flags & kFlagOem) == 0;

  const bool cdx = (flags & kFlagCdx) != 0;
  const TableEngine engine = cdx ? TableEngine::kFoxCdx : TableEngine::kDbfNtx;
  const ShareMode mode = (flags & kFlagExclusive) != 0 ? ShareMode::kExclusive : ShareMode::kShared;
  const char key_type = "CNDC"[(flags >> kKeyTypeShift) & 3];

  const Template& tmpl = TemplateFor(engine);
  const fs::path dbf = fuzz::Folder() / "kunden.dbf";
  const fs::path memo = fs::path(dbf).replace_extension(tmpl.memo.extension());
  fs::copy_file(tmpl.dbf, dbf, fs::copy_options::overwrite_existing);
  fs::copy_file(tmpl.memo, memo, fs::copy_options::overwrite_existing);

  // The header as another program may have written it: our own writers
  // put down whatever they are given within the format's ranges.
  const fs::path index = fuzz::Folder() / (cdx ? "kunden_x.cdx" : "kunden.ntx");
  if (cdx) {
    Result<std::unique_ptr<CdxFile>> file = CdxFile::Create(index);
    if (!file.ok()) return 0;
    CdxTagOptions o;
    o.name = "T";
    o.key_expression = key_expression;
    o.for_expression = for_expression;
    o.key_length = key_length;
    o.unique = (flags & kFlagUnique) != 0;
    o.descending = (flags & kFlagDescending) != 0;
    o.key_type = key_type;
    if (!(*file)->AddTag(o, {}).ok()) return 0;
  } else {
    NtxCreateOptions o;
    o.key_expression = key_expression;
    o.for_expression = for_expression;
    o.key_length = key_length;
    o.key_decimals = key_decimals;
    o.unique = (flags & kFlagUnique) != 0;
    o.descending = (flags & kFlagDescending) != 0;
    o.key_type = key_type;
    if (!CreateNtx(index, o, {}).ok()) return 0;
  }

  OpenOptions o;
  o.path = dbf;
  o.mode = mode;
  o.engine = engine;
  o.indexes = {index};
  Result<std::unique_ptr<WorkArea>> area = WorkArea::Open(o);
  if (!area.ok()) {
    if (area.status().message().empty()) std::abort();  // every refusal says why
    return 0;
  }
  WorkArea& a = **area;
  if (!a.SetOrder(1).ok()) return 0;
  bool whole = CheckOrdersWhole(a, fuzz::kTableCheck).ok();
  Walk(a);
  SeekEveryType(a, text);
  Change(a, mode == ShareMode::kShared, text, &whole);
  SeekEveryType(a, text);
  if (a.Reindex().ok()) {
    // A rebuilt order holds each record at most once.
    Result<uint32_t> count = a.RecordCount();
    int steps = 0;
    if (count.ok() && a.GoTop().ok()) {
      for (; steps <= static_cast<int>(*count) && !a.eof(); ++steps) {
        if (!a.Skip(1).ok()) break;
      }
      if (steps > static_cast<int>(*count)) std::abort();
    }
    // And every record under its key: the rebuild makes them whole.
    whole = true;
    fuzz::CheckTableChange(a, &whole, Status::Ok(), "the rebuild");
    Change(a, mode == ShareMode::kShared, text + "/", &whole);
  }
  Walk(a);
  (void)a.Close();
  return 0;
}
