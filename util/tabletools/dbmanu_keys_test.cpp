#include "util/tabletools/dbmanu_keys.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/lookup/picker_page.h"
#include "util/tabletools/dbmanu_search.h"
#include "util/tabletools/dbmanu_test_fixture.h"

namespace juv::dbmanu {
namespace {

using plat::Date;
using plat::Value;
using plat::table::TableEngine;

// TYPEN: a field of each key type; the rows are in no key's order, with a
// negative number, decimals, a leap day and an empty date among them.
struct Row {
  const char* nr;
  double betrag;
  Date datum;
  bool aktiv;
};
const Row kRows[] = {
    {"0003", -12.5, Date::FromYmd(2026, 3, 1), true},
    {"0001", 7.25, Date::FromYmd(2025, 12, 31), false},
    {"0004", -1.5, Date::FromYmd(2026, 1, 15), true},
    {"0002", 1250.0, Date::FromYmd(2024, 2, 29), false},
    {"0005", 0.0, Date(), true},
};

// The orders, numbered as the editor numbers them.
struct OrderDef {
  const char* key;
  bool descending = false;
  const char* condition = "";
};
const OrderDef kOrders[] = {
    {"NR"},                       // 1 text
    {"BETRAG"},                   // 2 number
    {"DATUM"},                    // 3 date
    {"AKTIV"},                    // 4 logical
    {"BETRAG", true},             // 5 number, descending
    {"NR", false, "BETRAG > 0"},  // 6 text, only some records
};
constexpr int kBetragOrder = 2;
constexpr int kDatumOrder = 3;

// Where each field sits in a record (after the deleted flag).
struct FieldPlace {
  const char* name;
  int offset;
  int length;
};
const FieldPlace kPlaces[] = {{"NR", 1, 4}, {"BETRAG", 5, 10}, {"DATUM", 15, 8}, {"AKTIV", 23, 1}};

const char* EngineLabel(TableEngine engine) {
  return engine == TableEngine::kDbfNtx ? "NTX" : "CDX";
}

class KeysTest : public DbManuTest, public ::testing::WithParamInterface<TableEngine> {
 protected:
  void SetUp() override {
    DbManuTest::SetUp();
    DbManuSeams seams = SetDbManuSeams({});
    seams.pre_search = [this](const KeyLookup& lookup) -> std::optional<std::string> {
      shown_start_keys_.push_back(lookup.start_key);
      if (typed_.empty()) return std::nullopt;
      const std::optional<std::string> typed = typed_.front();
      typed_.pop_front();
      return typed;
    };
    // The real picker page without its window: the record it opens marked.
    seams.picker = [](const KeyLookup& lookup, const Value& start) {
      plat::Result<std::unique_ptr<PickerPage>> page = PickerPage::Make(PickerArgs(lookup, start));
      EXPECT_TRUE(page.ok()) << page.status().message();
      if (!page.ok() || !(*page)->Start()) return 0;
      return static_cast<int>((*page)->aRecNo((*page)->nAktuell()));
    };
    SetDbManuSeams(std::move(seams));
  }

  void OpenTypen(const std::string& mode = "SHARED") {
    const TableEngine engine = GetParam();
    const std::string table = Path("TYPEN.DBF");
    std::filesystem::remove(plat::os::HostPath(Path("TYPEN.CDX")));  // of an earlier case
    std::vector<std::vector<Value>> rows;
    for (const Row& r : kRows) {
      rows.push_back({Value(r.nr), Value(r.betrag), Value(r.datum), Value(r.aktiv)});
    }
    MakeTable(
        table,
        {{"NR", 'C', 4, 0}, {"BETRAG", 'N', 10, 2}, {"DATUM", 'D', 8, 0}, {"AKTIV", 'L', 1, 0}},
        rows, engine);
    auto area = OpenTable(table, {}, engine);
    ASSERT_NE(area, nullptr);
    int k = 0;
    for (const OrderDef& order : kOrders) {
      ++k;
      plat::table::IndexCreateOptions index;
      if (engine == TableEngine::kDbfNtx) {
        index.file = plat::os::HostPath(Path("TYPENK" + std::to_string(k) + ".NTX"));
      } else {
        index.tag = "K" + std::to_string(k);
      }
      index.key_expression = order.key;
      index.for_expression = order.condition;
      index.descending = order.descending;
      ASSERT_TRUE(area->CreateIndex(index).ok()) << order.key;
    }
    ASSERT_TRUE(area->Close().ok());
    SetTableRegistry({{"TYPEN", static_cast<int>(std::size(kOrders)), kDaten}});
    OpenEditor(table, mode);
    ASSERT_EQ(s_.aKeys.size(), std::size(kOrders));
  }

  // Writes `bytes` into a field of record `recno` in the DBF itself, as
  // another program would that does not keep the indexes.
  void PatchField(int recno, const char* field, const std::string& bytes) {
    const FieldPlace* place = nullptr;
    for (const FieldPlace& p : kPlaces) {
      if (std::string(p.name) == field) place = &p;
    }
    ASSERT_NE(place, nullptr);
    ASSERT_EQ(static_cast<int>(bytes.size()), place->length);
    std::fstream dbf(plat::os::HostPath(Path("TYPEN.DBF")),
                     std::ios::in | std::ios::out | std::ios::binary);
    unsigned char header[12];
    dbf.read(reinterpret_cast<char*>(header), sizeof header);
    const long header_length = header[8] | (header[9] << 8);
    const long record_length = header[10] | (header[11] << 8);
    dbf.seekp(header_length + (recno - 1) * record_length + place->offset);
    dbf.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(dbf.good());
  }

  // The verdict of a complete (key 10) or quick (key 27) check.
  std::string CheckVerdict(int kind) {
    responder_.AnswerKey(kind);
    responder_.AnswerKey(13);
    Datei_Operation(s_, "CHECK");
    return Lines().empty() ? std::string() : Lines().back();
  }

  // Chooses order `k` in the sort-order box.
  void ChooseOrder(int k) { CheckComboBox(s_, k + 1); }

  void GoTo(int recno) {
    s_.nSatzNr = recno;
    Check_Input(s_, 2);
  }

  std::deque<std::optional<std::string>> typed_;
  std::vector<std::string> shown_start_keys_;
};

// Order 6 leaves records out by its FOR condition: they are not looked for.
TEST_P(KeysTest, HealthyOrdersOfEveryKeyTypePassTheCheck) {
  OpenTypen();
  EXPECT_EQ(CheckVerdict(10), "Datei ist in Ordnung!");
  EXPECT_EQ(CheckVerdict(27), "Datei ist in Ordnung!");
}

TEST_P(KeysTest, KeyChangedBehindTheOrdersIsReported) {
  struct Case {
    const char* field;
    int recno;
    std::string bytes;
  };
  const Case cases[] = {
      {"NR", 3, "0009"},           {"BETRAG", 1, "     99.00"},
      {"BETRAG", 3, "     -1.25"},  // only in its decimals
      {"DATUM", 2, "20000101"},    {"AKTIV", 1, "F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.bytes);
    OpenTypen();
    Datei_Operation(s_, "CLOSE");
    PatchField(c.recno, c.field, c.bytes);
    OpenEditor(Path("TYPEN.DBF"));
    EXPECT_EQ(CheckVerdict(10), "Datei ist Fehlerhaft!");
    EXPECT_EQ(CheckVerdict(27), "Datei ist Fehlerhaft!");
    Datei_Operation(s_, "CLOSE");
  }
}

TEST_P(KeysTest, LookUpFindsARecordByItsTypedKey) {
  OpenTypen();
  struct Case {
    int order;
    const char* typed;
    int recno;
  };
  const Case cases[] = {
      {kBetragOrder, "-12,5", 1},
      {kBetragOrder, " 7.25 ", 2},
      {kBetragOrder, "-1.50", 3},
      {kBetragOrder, "1250", 4},
      {kBetragOrder, "0", 5},
      {kDatumOrder, "31.12.2025", 2},
      {kDatumOrder, "29.02.2024", 4},
      {kDatumOrder, "1.3.2026", 1},
      {kDatumOrder, "  .  .    ", 5},  // blank: from the first key, the empty date
      {1, "0004", 3},
      {4, "f", 2},
      {4, ".T.", 1},
      {5, "7,25", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.order) + ": " + c.typed);
    ChooseOrder(c.order);
    GoTo(c.recno == 1 ? 2 : 1);
    typed_ = {c.typed};
    EXPECT_EQ(Wahl_Datensatz(s_), c.recno);
    EXPECT_EQ(s_.nSatzNr, c.recno);
    EXPECT_TRUE(Lines().empty()) << ::testing::PrintToString(Lines());
  }
}

TEST_P(KeysTest, LookUpStartsFromTheKeyShownAsText) {
  OpenTypen();
  struct Case {
    int order;
    int recno;
    const char* start;
    size_t room;        // the start is padded to leave room for longer input
    const char* shown;  // static 6, "Key:"
  };
  const Case cases[] = {
      {kBetragOrder, 1, "-12.50", 20, "-12.50 (6)"},
      {kBetragOrder, 4, "1250.00", 20, "1250.00 (7)"},
      {kDatumOrder, 1, "01.03.2026", 10, "01.03.2026 (10)"},
      {4, 2, "F", 3, "F (1)"},
      {1, 3, "0004", 4, "0004 (4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ChooseOrder(c.order);
    GoTo(c.recno);
    EXPECT_EQ(s_.view.statics[5], c.shown);
    shown_start_keys_.clear();
    EXPECT_EQ(Wahl_Datensatz(s_), 0);  // the pre-search window closed
    ASSERT_EQ(shown_start_keys_.size(), 1u);
    EXPECT_EQ(shown_start_keys_[0], plat::xbase::PadR(c.start, static_cast<int>(c.room)));
    EXPECT_EQ(s_.nSatzNr, c.recno);
  }
}

TEST_P(KeysTest, InputNotOfTheKeysTypeIsRefusedAndAskedAgain) {
  OpenTypen();
  struct Case {
    int order;
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {kBetragOrder, "12a", "Keine gültige Zahl: 12a"},
      {kBetragOrder, "1.234,50", "Keine gültige Zahl: 1.234,50"},
      {kBetragOrder, "-", "Keine gültige Zahl: -"},
      {kDatumOrder, "31.02.2026", "Kein gültiges Datum: 31.02.2026"},
      {kDatumOrder, "1a.12.2025", "Kein gültiges Datum: 1a.12.2025"},
      {kDatumOrder, "gestern", "Kein gültiges Datum: gestern"},
      {4, "vielleicht", "Kein gültiger Wahrheitswert: vielleicht"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ChooseOrder(c.order);
    GoTo(3);
    shown_start_keys_.clear();
    const size_t before = Lines().size();
    typed_ = {c.typed, std::nullopt};  // the second window is closed
    responder_.AnswerKey(13);
    EXPECT_EQ(Wahl_Datensatz(s_), 0);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_EQ(lines[before], c.message);
    ASSERT_EQ(shown_start_keys_.size(), 2u);
    EXPECT_EQ(plat::xbase::Trim(shown_start_keys_[1]), c.typed);  // to be corrected
    EXPECT_EQ(s_.nSatzNr, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, KeysTest,
                         ::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx),
                         [](const auto& info) { return std::string(EngineLabel(info.param)); });

TEST(KeyInputTest, TypedKeysFollowTheKeysType) {
  struct Case {
    char type;
    const char* input;
    Value value;  // nil with `refused` false: from the first key
    bool refused = false;
  };
  const Case cases[] = {
      {'N', "-12,5", Value(-12.5)},
      {'N', "+3", Value(3.0)},
      {'N', " .5 ", Value(0.5)},
      {'N', "", Value()},
      {'N', "1e5", Value(), true},
      {'N', "1.2.3", Value(), true},
      {'N', "- 1", Value(), true},
      {'D', "29.02.2024", Value(Date::FromYmd(2024, 2, 29))},
      {'D', "  .  .    ", Value()},
      {'D', "29.02.2025", Value(), true},
      {'D', "31/12/2025", Value(), true},  // not the format's separator
      {'L', "j", Value(true)},
      {'L', ".F.", Value(false)},
      {'L', "ja", Value(), true},
      {'C', " ab ", Value(" ab ")},  // text keys keep their blanks
  };
  plat::ThreadSettings& settings = plat::CurrentSettings();
  const plat::ThreadSettings saved = settings;
  settings.date_format = "dd.mm.yyyy";
  settings.century = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + " '" + c.input + "'");
    const TypedKey key = KeyFromInput(c.input, {.type = c.type, .length = 10});
    EXPECT_EQ(!key.value.has_value(), c.refused);
    EXPECT_EQ(key.message.empty(), !c.refused);
    if (key.value) {
      EXPECT_TRUE(key.value->ExactlyEquals(c.value)) << key.value->type();
    }
  }
  settings = saved;
}

TEST(KeyInputTest, NumbersShowAtLeastTheKeysDecimals) {
  struct Case {
    double n;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {-12.5, 2, "-12.50"}, {1250, 0, "1250"}, {1.125, 2, "1.125"},
      {2.675, 2, "2.675"},  {0, 2, "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KeyText(Value(c.n), {.type = 'N', .length = 10, .decimals = c.decimals}), c.text);
  }
}

}  // namespace
}  // namespace juv::dbmanu
