// The text export and import on tables drawn at random: random field types
// (C N F D L M), widths, decimals and names (case twins, umlauts, trailing
// blanks, SQL words), every field filled with random bytes (all 256) or
// with a valid value of its type at full width, memos of random bytes in DBT
// and FPT files, deleted records. Every value must come back as stored or be
// named in the export's log; a value left out of the file, or a table left
// out, must be noted as left out (the run's status 5), and nothing else.
//
// The seed is printed. JUV_TEXT_ROUND_TRIP_SEEDS=<n> runs n seeds (default
// 3), JUV_TEXT_ROUND_TRIP_SEED=<s> starts at seed s (default: drawn).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "framework/access/table_registry.h"
#include "framework/base/left_out.h"
#include "platform/os/path_map.h"
#include "platform/table/field_class.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/convert/convert_test_fixture.h"
#include "util/convert/text_export.h"
#include "util/convert/text_import.h"
#include "util/sqlexport/testing/stray_memo_files.h"

namespace juv::convert {
namespace {

constexpr char kTextRoundTripRandomDaten[] = R"(F:\ALLGEM\DATEN\)";

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 10);
}

struct FieldPlan {
  plat::table::FieldDescriptor descriptor;
  std::string stored_name;  // the name bytes written into the header afterwards
};

struct TablePlan {
  std::string name;
  bool fpt = false;
  std::vector<FieldPlan> fields;
  // Per record: every field's bytes (the memo's text for M), deleted mark.
  std::vector<std::pair<std::vector<std::string>, bool>> records;
};

class RandomTables {
 public:
  explicit RandomTables(uint64_t seed) : rng_(seed) {}

  TablePlan Table(const std::string& name, bool fpt) {
    TablePlan plan;
    plan.name = name;
    plan.fpt = fpt;
    const int field_count = Between(1, 9);
    std::vector<std::string> upper_names;
    for (int f = 0; f < field_count; ++f) {
      FieldPlan field;
      plat::table::FieldDescriptor& d = field.descriptor;
      static constexpr char kTypes[] = "CCNNFDLM";
      d.type = kTypes[Between(0, 7)];
      switch (d.type) {
        case 'C':
          d.length = Chance(10) ? Between(256, 400) : Between(1, 60);
          break;
        case 'N':
        case 'F':
          d.length = Chance(30) ? Between(18, 20) : Between(1, 20);
          d.decimals = d.length >= 3 && Chance(50) ? Between(1, std::min(d.length - 2, 15)) : 0;
          break;
        case 'D':
          d.length = 8;
          break;
        case 'L':
          d.length = 1;
          break;
        case 'M':
          d.length = fpt ? 4 : 10;
          break;
      }
      // A case twin: the header gets another field's name in lower case.
      if (!upper_names.empty() && Chance(10)) {
        const std::string& twin = upper_names[static_cast<size_t>(
            Between(0, static_cast<int>(upper_names.size()) - 1))];
        std::string lower = twin;
        for (char& c : lower) {
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (lower != twin) {
          field.stored_name = lower;
          d.name = "ZZTWIN" + std::to_string(f);
          plan.fields.push_back(std::move(field));
          continue;
        }
      }
      for (;;) {
        d.name = Name();
        std::string upper = d.name;
        for (char& c : upper) {
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        if (std::find(upper_names.begin(), upper_names.end(), upper) == upper_names.end()) {
          upper_names.push_back(upper);
          break;
        }
      }
      plan.fields.push_back(std::move(field));
    }
    const int records = Between(0, 12);
    for (int r = 0; r < records; ++r) {
      std::vector<std::string> values;
      for (const FieldPlan& field : plan.fields) values.push_back(Value(field.descriptor, fpt));
      plan.records.emplace_back(std::move(values), Chance(20));
    }
    return plan;
  }

 private:
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  char AnyByte() { return static_cast<char>(Between(0, 255)); }

  std::string Name() {
    static const char* const kWords[] = {"SELECT", "ORDER", "KEY", "GROUP", "TABLE",
                                         "INDEX",  "DATE",  "NAME", "PSEUDO", "GRÖSSE",
                                         "MAß",    "Š_TEXT", "ÄNDERUNG"};
    if (Chance(30)) {
      std::string word = kWords[Between(0, static_cast<int>(std::size(kWords)) - 1)];
      if (Chance(30) && word.size() < 10) word += ' ';  // a trailing blank
      return word;
    }
    static constexpr std::string_view kFirst = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC4\xD6\xDC";
    static constexpr std::string_view kRest = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_\xC4\xD6\xDC\xDF";
    std::string name(1, kFirst[static_cast<size_t>(Between(0, kFirst.size() - 1))]);
    const int length = Between(1, 10);
    while (static_cast<int>(name.size()) < length) {
      name += kRest[static_cast<size_t>(Between(0, kRest.size() - 1))];
    }
    if (Chance(15) && name.size() < 10) name += ' ';
    return name;
  }

  std::string Digits(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>('0' + (Chance(40) ? 9 : Between(0, 9)));
    return out;
  }

  // A number as its digits, right-aligned, the field's decimals, any width
  // up to the whole field.
  std::string Number(const plat::table::FieldDescriptor& d) {
    const int room = d.length - (d.decimals > 0 ? d.decimals + 1 : 0);
    const bool negative = room >= 2 && Chance(30);
    const int whole = Chance(50) ? room - (negative ? 1 : 0) : Between(1, room - (negative ? 1 : 0));
    std::string text = Digits(whole);
    while (text.size() > 1 && text[0] == '0') text.erase(0, 1);
    if (negative) text.insert(0, "-");
    if (d.decimals > 0) text += "." + Digits(d.decimals);
    return std::string(static_cast<size_t>(d.length) - text.size(), ' ') + text;
  }

  std::string Text(size_t length) {
    static constexpr std::string_view kLetters =
        "abc XYZ 0123456789 .,;-\xE4\xF6\xFC\xC4\xD6\xDC\xDF\xE9\x80\x96\x84\x93]juv[";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
      out += kLetters[static_cast<size_t>(Between(0, kLetters.size() - 1))];
    }
    return out;
  }

  std::string Memo(bool fpt) {
    size_t length = 0;
    const int kind = Between(1, 100);
    if (kind <= 20) {
      length = 0;
    } else if (kind <= 90) {
      length = static_cast<size_t>(Between(1, 300));
    } else if (kind <= 99) {
      length = static_cast<size_t>(Between(301, 20000));
    } else {
      length = static_cast<size_t>(Between(100000, 300000));
    }
    std::string memo;
    const bool any = Chance(50);
    for (size_t i = 0; i < length; ++i) {
      char c = any ? AnyByte() : Text(1)[0];
      if (Chance(2)) c = '\r';
      if (Chance(2)) c = '\n';
      // A DBT memo ends at its first 0x1A: no writer stores one inside.
      if (!fpt && c == '\x1A') c = 'x';
      memo += c;
    }
    if (fpt && Chance(5)) memo.insert(memo.size() / 2, "\x1A");
    return memo;
  }

  std::string Value(const plat::table::FieldDescriptor& d, bool fpt) {
    const size_t width = static_cast<size_t>(d.length);
    if (d.type == 'M') return Memo(fpt);
    const int kind = Between(1, 100);
    if (kind <= 15) return std::string(width, ' ');
    if (kind <= 40) {
      std::string bytes;
      for (size_t i = 0; i < width; ++i) bytes += AnyByte();
      return bytes;
    }
    switch (d.type) {
      case 'C': {
        std::string text = Text(static_cast<size_t>(Between(0, static_cast<int>(width))));
        if (Chance(20)) text = "  " + text;
        if (Chance(5)) text = "a\r\nb";
        text.resize(width, ' ');
        return text;
      }
      case 'N':
      case 'F':
        return Number(d);
      case 'D': {
        char date[9];
        std::snprintf(date, sizeof date, "%04d%02d%02d", Between(1, 9999), Between(1, 12),
                      Between(1, 28));
        return date;
      }
      case 'L':
        return std::string(1, "TtYyFfNn?"[Between(0, 8)]);
    }
    return std::string(width, ' ');
  }

  std::mt19937_64 rng_;
};

class TextRoundTripRandomTest : public ConvertTest {
 protected:
  static std::unique_ptr<plat::table::WorkArea> Open(const std::filesystem::path& dbf, bool fpt) {
    plat::table::OpenOptions options;
    options.path = dbf;
    options.alias = "CMP" + std::to_string(++opened_);
    options.engine = fpt ? plat::table::TableEngine::kFoxCdx : plat::table::TableEngine::kDbfNtx;
    auto area = plat::table::WorkArea::Open(options);
    EXPECT_TRUE(area.ok()) << dbf << ": " << area.status().message();
    return area.ok() ? std::move(*area) : nullptr;
  }

  void MakeTable(const TablePlan& plan) {
    const std::filesystem::path dbf =
        plat::os::HostPath(std::string(kTextRoundTripRandomDaten) + plan.name + ".DBF");
    std::filesystem::create_directories(dbf.parent_path());
    std::vector<plat::table::FieldDescriptor> descriptors;
    for (const FieldPlan& field : plan.fields) descriptors.push_back(field.descriptor);
    const auto engine =
        plan.fpt ? plat::table::TableEngine::kFoxCdx : plat::table::TableEngine::kDbfNtx;
    ASSERT_TRUE(plat::table::WorkArea::Create(dbf, descriptors, engine).ok()) << plan.name;
    plat::table::OpenOptions options;
    options.path = dbf;
    options.engine = engine;
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    for (const auto& [values, deleted] : plan.records) {
      ASSERT_TRUE((*area)->AppendBlank().ok());
      for (size_t f = 0; f < values.size(); ++f) {
        const int position = static_cast<int>(f) + 1;
        const plat::Status s =
            plan.fields[f].descriptor.type == 'M'
                ? (*area)->Put(position, plat::Value::MakeMemo(values[f]))
                : (*area)->PutBytes(position, values[f]);
        ASSERT_TRUE(s.ok()) << s.message();
      }
      if (deleted) {
        ASSERT_TRUE((*area)->Delete().ok());
      }
    }
    ASSERT_TRUE((*area)->Close().ok());
    // Names the table layer would not write: lower case twins.
    std::string bytes = Read(std::string(kTextRoundTripRandomDaten) + plan.name + ".DBF");
    for (size_t f = 0; f < plan.fields.size(); ++f) {
      if (plan.fields[f].stored_name.empty()) continue;
      std::string name = plan.fields[f].stored_name;
      name.resize(11, '\0');
      bytes.replace(32 + 32 * f, 11, name);
    }
    Write(std::string(kTextRoundTripRandomDaten) + plan.name + ".DBF", bytes);
  }

  // The value of field `pos` as compared: memo text, else the stored bytes.
  static std::string ValueOf(plat::table::WorkArea& area, int pos) {
    if (area.header().fields[static_cast<size_t>(pos) - 1].type == 'M') {
      const plat::Result<plat::Value> memo = area.Get(pos);
      return memo.ok() ? memo->AsString() : "<unreadable>";
    }
    return std::string(area.FieldBytes(pos));
  }

  static inline int opened_ = 0;
};

// What the rule carries exactly, without a word: numbers, dates and
// logicals of their class (right-aligned numbers), blanks, and texts
// without blanks the format drops, separators or characters the other
// code page lacks.
bool MustComeBack(const plat::table::FieldDescriptor& field, const std::string& stored,
                  CodePage option) {
  using plat::table::FieldClass;
  const auto survives = [option](const std::string& text) {
    return ConvertCodePage(ConvertCodePage(text, option), InverseCodePage(option)) == text;
  };
  const auto plain_text = [&](const std::string& text) {
    return text.find("]juv[") == std::string::npos &&
           text.find("]umbruch:CR/LF[") == std::string::npos && survives(text);
  };
  switch (field.type) {
    case 'N':
    case 'F': {
      const plat::table::NumberBytes n = plat::table::ClassifyNumber(stored, field.decimals);
      if (n.cls == FieldClass::kBlank) return true;
      if (n.cls != FieldClass::kValue && n.cls != FieldClass::kExtraDecimals) return false;
      // Right-aligned, and no zeros beyond the field's decimals.
      const std::string trimmed = plat::xbase::AllTrim(stored);
      const size_t point = trimmed.find('.');
      const bool zeros_beyond = point != std::string::npos &&
                                trimmed.size() - point - 1 > static_cast<size_t>(field.decimals) &&
                                trimmed.back() == '0';
      return stored.back() != ' ' && !zeros_beyond;
    }
    case 'D':
      return plat::table::ClassifyDate(stored).cls == FieldClass::kValue ||
             stored == "        ";
    case 'L':
      return plat::table::ClassifyLogical(stored).cls != FieldClass::kNotALogical;
    case 'C':
      return (stored[0] != ' ' || stored.find_first_not_of(' ') == std::string::npos) &&
             plain_text(stored);
    case 'M':
      return stored.find('\x1A') == std::string::npos && plat::xbase::AllTrim(stored) == stored &&
             plain_text(stored);
  }
  return false;
}

// The count on the log's last line.
std::string log_count_of(const std::string& log) {
  const size_t at = log.rfind(": ");
  if (at == std::string::npos) return "0";
  const std::string count = log.substr(at + 2);
  return count.substr(0, count.find('\r'));
}

// Reasons in the log that leave a value out of the file.
bool LeftOutReason(const std::string& reason) {
  for (const unsigned bit : {kLossTooLong, kLossEndMark, kLossRefused}) {
    if (reason.find(LossText(bit)) != std::string::npos) return true;
  }
  return false;
}

TEST_F(TextRoundTripRandomTest, RandomTablesComeBackOrNameWhatChanged) {
  const uint64_t count = EnvNumber("JUV_TEXT_ROUND_TRIP_SEEDS", 3);
  const uint64_t first = EnvNumber("JUV_TEXT_ROUND_TRIP_SEED", std::random_device{}());
  for (uint64_t seed = first; seed < first + count; ++seed) {
    std::cout << "text round trip seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed) +
                 " (JUV_TEXT_ROUND_TRIP_SEED=" + std::to_string(seed) + ")");
    RandomTables random(seed);
    std::mt19937_64 pick(seed ^ 0x5EED);
    const bool fpt = pick() % 2 == 0;
    const CodePage kOptions[] = {CodePage::kNone, CodePage::kToOem, CodePage::kToAnsi};
    const CodePage option = kOptions[pick() % 3];
    std::filesystem::remove_all(plat::os::HostPath("F:"));
    std::filesystem::remove_all(root_ / "F_alt");
    std::filesystem::remove_all(Host(kExportRoot));
    std::filesystem::create_directories(plat::os::HostPath(kTextRoundTripRandomDaten));
    // FPT memos come with the server's CDX tables.
    oMainWindow().lADS_Datenbank = fpt;
    oMainWindow().cADS_TableType = fpt ? "CDX" : "NTX";

    std::vector<TablePlan> plans;
    std::vector<TableRegistryRow> rows;
    const int tables = 1 + static_cast<int>(pick() % 3);
    // Beside the memo files: stale ones of the other kind, names in other case.
    juv::sqlexport::testing::EdgeRandom strays(seed ^ 0x57A7);
    for (int t = 0; t < tables; ++t) {
      plans.push_back(random.Table("RND" + std::to_string(t), fpt));
      MakeTable(plans.back());
      rows.push_back({plans.back().name, 0, kTextRoundTripRandomDaten});
      const std::string done = juv::sqlexport::testing::AddStrayMemoFiles(
          plat::os::HostPath(std::string(kTextRoundTripRandomDaten) + plans.back().name + ".DBF"),
          fpt, strays);
      if (!done.empty()) std::cout << "  " << plans.back().name << ": " << done << std::endl;
    }
    if (HasFailure()) break;
    SetTableRegistry(rows);

    // Every question takes its default: "~Weiter".
    TestResponder answers(TestResponder::Policy::kTakeDefault);
    ResponderScope answering(answers);
    ForgetLeftOut();
    ConvertState state;
    ConvertDisplay display{.set = [](int, const std::string&) {}};
    const RunCounts exported = RunExport(state, display, option);
    const LeftOutNote export_note = LeftOutSoFar();
    std::cout << "  tables left out " << exported.failed << ", values named "
              << log_count_of(Read(std::string(kExportRoot) + "__TXT_Export.LOG"))
              << ", left-out notes " << export_note.count << std::endl;

    // Table, record and field of every value the log names; the fields
    // whose name the file holds otherwise; whether anything was left out.
    std::set<std::tuple<std::string, long, std::string>> named;
    std::set<std::pair<std::string, std::string>> renamed;
    long left_out_values = 0;
    {
      std::istringstream lines(Read(std::string(kExportRoot) + "__TXT_Export.LOG"));
      for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream cells(line);
        std::string table, record, field, reason;
        std::getline(cells, table, '\t');
        std::getline(cells, record, '\t');
        std::getline(cells, field, '\t');
        std::getline(cells, reason, '\t');
        if (record == "Kopf") renamed.emplace(table, field);
        if (record.empty() || record.find_first_not_of("0123456789") != std::string::npos) {
          continue;
        }
        named.emplace(table, std::stol(record), field);
        if (LeftOutReason(reason)) ++left_out_values;
      }
    }
    // Left out: a table not exported or a value not in its file, and only then.
    EXPECT_EQ(export_note.count, exported.failed + left_out_values);

    // The import builds into a root without the tables.
    const std::filesystem::path data_root = plat::os::HostPath("F:");
    const std::filesystem::path old_root = root_ / "F_alt";
    std::filesystem::rename(data_root, old_root);
    std::filesystem::create_directories(plat::os::HostPath(kTextRoundTripRandomDaten));
    oMainWindow().lADS_Datenbank = false;
    for (size_t t = 0; t < plans.size(); ++t) {
      const TablePlan& plan = plans[t];
      SCOPED_TRACE(plan.name);
      const bool written = Exists(std::string(kExportRoot) + R"(ALLGEM\DATEN\)" + plan.name + ".TXT");
      if (!written) continue;  // named by the export, counted above
      ForgetLeftOut();
      ConvertState import_state;
      ASSERT_TRUE(ImportTable(plan.name, static_cast<int>(t) + 1,
                              {.code_page = InverseCodePage(option)}, import_state, display))
          << "the import refuses a file the export wrote: "
          << ::testing::PrintToString(answers.MessageLines());
      const std::filesystem::path after =
          plat::os::HostPath(std::string(kTextRoundTripRandomDaten) + plan.name + ".DBF");
      const std::filesystem::path before = old_root / std::filesystem::relative(after, data_root);
      auto old_area = Open(before, plan.fpt);
      auto new_area = Open(after, false);
      ASSERT_NE(old_area, nullptr);
      ASSERT_NE(new_area, nullptr);
      const uint32_t records = old_area->RecordCount().value();
      ASSERT_EQ(new_area->RecordCount().value(), records);
      ASSERT_EQ(new_area->field_count(), old_area->field_count());
      for (int f = 1; f <= old_area->field_count(); ++f) {
        const auto& was = old_area->header().fields[static_cast<size_t>(f) - 1];
        const auto& now = new_area->header().fields[static_cast<size_t>(f) - 1];
        EXPECT_EQ(now.type, was.type) << was.name;
        if (was.type != 'M') {
          EXPECT_EQ(now.length, was.length) << was.name;
        }
        EXPECT_EQ(now.decimals, was.decimals) << was.name;
        if (now.name != was.name) {
          EXPECT_EQ(renamed.count({plan.name, was.name}), 1u)
              << "field " << was.name << " came back as " << now.name << " without a word";
        }
      }
      int differences = 0;
      long exact = 0;
      for (uint32_t r = 1; r <= records && differences < 5; ++r) {
        ASSERT_TRUE(old_area->Goto(r).ok());
        ASSERT_TRUE(new_area->Goto(r).ok());
        EXPECT_EQ(new_area->deleted(), old_area->deleted()) << "record " << r;
        for (int f = 1; f <= old_area->field_count(); ++f) {
          const auto& field = old_area->header().fields[static_cast<size_t>(f) - 1];
          const std::string& name = field.name;
          // The log names values by the names the file holds.
          const std::string& logged = new_area->header().fields[static_cast<size_t>(f) - 1].name;
          const bool is_named = named.count({plan.name, static_cast<long>(r), logged}) != 0;
          // The memos come from the table's own memo file, as written.
          if (field.type == 'M') {
            EXPECT_TRUE(ValueOf(*old_area, f) == plan.records[r - 1].first[f - 1])
                << "record " << r << ", " << name << " is not the memo written";
          }
          if (MustComeBack(field, ValueOf(*old_area, f), option)) {
            EXPECT_EQ(ValueOf(*new_area, f), ValueOf(*old_area, f))
                << "record " << r << ", " << name << " must come back as stored";
            EXPECT_FALSE(is_named) << "record " << r << ", " << name << " named though carried";
            ++exact;
          }
          if (ValueOf(*new_area, f) == ValueOf(*old_area, f)) continue;
          if (is_named) continue;
          ++differences;
          ADD_FAILURE() << "record " << r << ", " << name << " changed without a word: >"
                        << ValueOf(*old_area, f).substr(0, 40) << "< became >"
                        << ValueOf(*new_area, f).substr(0, 40) << "<";
        }
      }
      std::cout << "  " << plan.name << (plan.fpt ? " FPT" : " DBT") << ": " << records
                << " records, " << old_area->field_count() << " fields, " << exact
                << " values of their class carried" << std::endl;
      (void)old_area->Close();
      (void)new_area->Close();
      // A file the export wrote is read whole: nothing left out.
      EXPECT_EQ(LeftOutSoFar().count, 0);
    }
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace juv::convert
