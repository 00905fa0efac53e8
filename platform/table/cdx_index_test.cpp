#include "platform/table/cdx_index.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "platform/table/test_data.h"
#include "platform/table/test_temp_dir.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

using Model = std::set<std::pair<std::string, RecNo>>;

using TempDir = TestTempDir;

std::vector<RecNo> Walk(IndexOrder* order) {
  std::vector<RecNo> out;
  Result<RecNo> r = order->First();
  while (r.ok() && *r != 0) {
    out.push_back(*r);
    r = order->Next();
  }
  EXPECT_TRUE(r.ok()) << r.status().ToString();
  return out;
}

std::vector<RecNo> WalkBack(IndexOrder* order) {
  std::vector<RecNo> out;
  Result<RecNo> r = order->Last();
  while (r.ok() && *r != 0) {
    out.push_back(*r);
    r = order->Prev();
  }
  EXPECT_TRUE(r.ok()) << r.status().ToString();
  return out;
}

std::vector<RecNo> ModelOrder(const Model& model, bool descending) {
  std::vector<RecNo> out;
  for (const auto& [key, recno] : model) out.push_back(recno);
  if (descending) std::reverse(out.begin(), out.end());
  return out;
}

// What Seek must answer, worked out on the model in the order's direction.
SeekResult ModelSeek(const Model& model, bool descending, const std::string& key, bool last) {
  std::vector<std::pair<std::string, RecNo>> seq(model.begin(), model.end());
  if (descending) std::reverse(seq.begin(), seq.end());
  auto prefix_cmp = [&](const std::string& k) {
    const int c = k.compare(0, key.size(), key);
    return descending ? -c : c;
  };
  SeekResult r;
  std::optional<size_t> hit;
  for (size_t i = 0; i < seq.size(); ++i) {
    if (prefix_cmp(seq[i].first) == 0) {
      r.found = true;
      hit = i;
      if (!last) break;
    }
  }
  if (!r.found) {
    for (size_t i = 0; i < seq.size(); ++i) {
      if (prefix_cmp(seq[i].first) > 0) {
        hit = i;
        break;
      }
    }
  }
  r.recno = hit ? seq[*hit].second : 0;
  return r;
}

struct ExpectedOrder {
  std::string name, key, cond;
  bool desc = false;
  std::vector<RecNo> seq;
};

std::vector<ExpectedOrder> ReadExpected(const fs::path& file) {
  std::vector<ExpectedOrder> orders;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("order ", 0) == 0) {
      // order N NAME key EXPR for COND desc T|F
      ExpectedOrder o;
      const size_t key_at = line.find(" key ");
      const size_t for_at = line.find(" for ");
      const size_t desc_at = line.rfind(" desc ");
      std::istringstream head(line.substr(0, key_at));
      std::string word, number;
      head >> word >> number >> o.name;
      o.key = line.substr(key_at + 5, for_at - key_at - 5);
      o.cond = for_at + 5 <= desc_at ? line.substr(for_at + 5, desc_at - for_at - 5) : "";
      o.desc = line.substr(desc_at + 6) == "T";
      orders.push_back(o);
    } else if (line.rfind("seq ", 0) == 0) {
      const size_t colon = line.find(':');
      const size_t n = std::stoul(line.substr(4, colon - 4));
      std::istringstream rest(line.substr(colon + 1));
      RecNo r;
      while (rest >> r) orders.at(n - 1).seq.push_back(r);
    }
  }
  return orders;
}

const fs::path& kCdxFixtures = kTestData;

TEST(CdxFixtureTest, TagsAndOrderMatchTheOtherEngine) {
  ASSERT_TRUE(RequireTestData({"WERKE.expected.txt", "WERKE.cdx"}));
  const std::vector<ExpectedOrder> expected = ReadExpected(kCdxFixtures / "WERKE.expected.txt");
  ASSERT_EQ(expected.size(), 4u);
  Result<std::unique_ptr<CdxFile>> cdx =
      CdxFile::Open(kCdxFixtures / "WERKE.cdx", ShareMode::kReadOnly);
  ASSERT_TRUE(cdx.ok()) << cdx.status().ToString();
  std::vector<IndexOrder*> tags = (*cdx)->Tags();
  ASSERT_EQ(tags.size(), expected.size());
  for (size_t i = 0; i < tags.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(tags[i]->name(), expected[i].name);
    EXPECT_EQ(tags[i]->key_expression(), expected[i].key);
    EXPECT_EQ(tags[i]->for_expression(), expected[i].cond);
    EXPECT_EQ(tags[i]->descending(), expected[i].desc);
    EXPECT_EQ(Walk(tags[i]), expected[i].seq);
    std::vector<RecNo> back = expected[i].seq;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(WalkBack(tags[i]), back);
    EXPECT_EQ(tags[i]->Count().value_or(0), expected[i].seq.size());
  }
  EXPECT_TRUE((*cdx)->Verify().ok());
  EXPECT_EQ((*cdx)->Tag("titel"), tags[1]);
  EXPECT_EQ((*cdx)->Tag("NOSUCH"), nullptr);
  EXPECT_EQ(tags[0]->key_length(), 8);
  EXPECT_FALSE(tags[0]->Insert("00000001", 1).ok());  // read-only
}

TEST(CdxFixtureTest, SeeksExactPrefixSoftAndLast) {
  ASSERT_TRUE(RequireTestData({"WERKE.cdx"}));
  Result<std::unique_ptr<CdxFile>> cdx =
      CdxFile::Open(kCdxFixtures / "WERKE.cdx", ShareMode::kShared);
  ASSERT_TRUE(cdx.ok()) << cdx.status().ToString();
  struct Case {
    const char* tag;
    const char* key;
    bool last;
    bool found;
    RecNo lands_on;
  };
  const Case kCases[] = {
      {"WERKNR", "00000379", false, true, 341},
      {"WERKNR", "0000", false, true, 341},       // prefix: first of many
      {"WERKNR", "00000380", false, false, 240},  // soft: the next key, 00000560
      {"WERKNR", "00099819", true, true, 101},
      {"WERKNR", "1", false, false, 0},  // past the end
      {"TITEL", "ABC WERK 109", false, true, 109},
      {"TITEL", "ABC WERK 1", true, true, 194},  // last of 109 ... 194
      {"DAUER", "   599", false, true, 329},     // descending: greatest first
      {"DAUER", "   600", false, false, 329},    // soft lands on the next smaller key
      {"DAUER", "   598", false, true, 58},
      {"DAUER", "     0", false, false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.tag) + " '" + c.key + "'");
    IndexOrder* tag = (*cdx)->Tag(c.tag);
    ASSERT_NE(tag, nullptr);
    Result<SeekResult> r = tag->Seek(c.key, c.last);
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_EQ(r->found, c.found);
    EXPECT_EQ(r->recno, c.lands_on);
  }
  // A seek positions the order for skipping on.
  IndexOrder* titel = (*cdx)->Tag("TITEL");
  ASSERT_TRUE(titel->Seek("ABC WERK 109", false).ok());
  EXPECT_EQ(titel->Next().value_or(0), 114u);
  EXPECT_EQ(titel->Prev().value_or(0), 109u);
  // Locate finds an entry by key and record number.
  EXPECT_TRUE(titel->Locate("ABC WERK 114", 114).value_or(false));
  EXPECT_FALSE(titel->Locate("ABC WERK 114", 115).value_or(true));
}

std::string RandomKey(std::mt19937& rng, int key_length) {
  // Few distinct leading bytes and trailing blanks: duplicates and
  // compression on every page.
  std::string key;
  const int len = 1 + static_cast<int>(rng() % key_length);
  for (int i = 0; i < len; ++i) key += static_cast<char>("ABCDE\xC4\xD6 "[rng() % (i < 3 ? 3 : 8)]);
  key.resize(key_length, ' ');
  return key;
}

void ExpectSeeksMatch(IndexOrder* order, const Model& model, std::mt19937& rng) {
  for (int i = 0; i < 60; ++i) {
    std::string key = RandomKey(rng, order->key_length());
    key.resize(1 + rng() % key.size());
    const bool last = rng() % 2 == 0;
    SCOPED_TRACE("seek '" + key + "' last " + std::to_string(last));
    Result<SeekResult> r = order->Seek(key, last);
    ASSERT_TRUE(r.ok());
    const SeekResult want = ModelSeek(model, order->descending(), key, last);
    EXPECT_EQ(r->found, want.found);
    EXPECT_EQ(r->recno, want.recno);
  }
}

class CdxModelTest : public testing::TestWithParam<std::tuple<ShareMode, bool>> {
 protected:
  TempDir dir_;
};

TEST_P(CdxModelTest, RandomInsertRemoveMatchesModelAndSurvivesReopen) {
  const auto [mode, descending] = GetParam();
  const fs::path path = dir_.path() / "RANDOM.CDX";
  constexpr int kKeyLength = 14;
  std::mt19937 rng(descending ? 7 : 11);
  Model model;
  std::vector<IndexEntry> initial;
  for (RecNo r = 1; r <= 1500; ++r) {
    const std::string key = RandomKey(rng, kKeyLength);
    initial.push_back({key, r * 37 % 70001});
    model.insert({key, r * 37 % 70001});
  }
  {
    Result<std::unique_ptr<CdxFile>> created = CdxFile::Create(path);
    ASSERT_TRUE(created.ok()) << created.status().ToString();
    CdxTagOptions options{.name = "rnd",
                          .key_expression = "UPPER(NAME)",
                          .for_expression = "",
                          .key_length = kKeyLength,
                          .descending = descending};
    ASSERT_TRUE((*created)->AddTag(options, initial).ok());
  }
  Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, mode);
  ASSERT_TRUE(cdx.ok()) << cdx.status().ToString();
  IndexOrder* order = (*cdx)->Tag("RND");
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(Walk(order), ModelOrder(model, descending));

  RecNo next_recno = 70001;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int op = 0; op < 1500; ++op) {
      if (rng() % 3 != 0 || model.empty()) {
        // Large record numbers widen the entries of a page.
        const RecNo recno = rng() % 4 == 0 ? (rng() % 5000000) + 1 : next_recno++;
        const std::string key = RandomKey(rng, kKeyLength);
        ASSERT_TRUE(order->Insert(key, recno).ok());
        model.insert({key, recno});
      } else {
        auto it = model.begin();
        std::advance(it, rng() % model.size());
        ASSERT_TRUE(order->Remove(it->first, it->second).ok());
        model.erase(it);
      }
    }
    ASSERT_EQ(Walk(order), ModelOrder(model, descending));
    std::vector<RecNo> back = ModelOrder(model, !descending);
    ASSERT_EQ(WalkBack(order), back);
    ExpectSeeksMatch(order, model, rng);
  }
  // Remove nearly everything: pages empty out and leave the tree.
  while (model.size() > 5) {
    auto it = model.begin();
    std::advance(it, rng() % model.size());
    ASSERT_TRUE(order->Remove(it->first, it->second).ok());
    model.erase(it);
  }
  EXPECT_EQ(Walk(order), ModelOrder(model, descending));
  // Entries it does not hold: nothing happens.
  EXPECT_TRUE(order->Remove("NOT THERE", 1).ok());
  ASSERT_TRUE(order->Insert(model.begin()->first, model.begin()->second).ok());
  for (int i = 0; i < 800; ++i) {
    const std::string key = RandomKey(rng, kKeyLength);
    ASSERT_TRUE(order->Insert(key, next_recno).ok());
    model.insert({key, next_recno++});
  }
  cdx.value().reset();

  Result<std::unique_ptr<CdxFile>> reopened = CdxFile::Open(path, ShareMode::kReadOnly);
  ASSERT_TRUE(reopened.ok()) << reopened.status().ToString();
  IndexOrder* again = (*reopened)->Tag("rnd");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->descending(), descending);
  EXPECT_EQ(Walk(again), ModelOrder(model, descending));
  EXPECT_EQ(again->Count().value_or(0), model.size());
  ExpectSeeksMatch(again, model, rng);
  EXPECT_TRUE((*reopened)->Verify().ok());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CdxModelTest,
    testing::Combine(testing::Values(ShareMode::kExclusive, ShareMode::kShared), testing::Bool()));

// The longest keys leave room for one or two entries a page: every insert
// splits, interior nodes hold two children.
TEST(CdxFileTest, LongestKeysAndHugeRecordNumbers) {
  TempDir dir;
  const fs::path path = dir.path() / "LONG.CDX";
  Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(path);
  ASSERT_TRUE(cdx.ok());
  Result<IndexOrder*> tag = (*cdx)->AddTag(
      {.name = "L", .key_expression = "L", .for_expression = "", .key_length = 240}, {});
  ASSERT_TRUE(tag.ok());
  std::mt19937 rng(17);
  Model model;
  for (int i = 0; i < 400; ++i) {
    std::string key(240, ' ');
    for (char& c : key) c = static_cast<char>('A' + rng() % 26);  // nothing to compress
    const RecNo recno = 4294967295u - static_cast<RecNo>(rng() % 1000);
    ASSERT_TRUE((*tag)->Insert(key, recno).ok());
    model.insert({key, recno});
    if (i % 3 == 0) {
      auto it = std::next(model.begin(), rng() % model.size());
      ASSERT_TRUE((*tag)->Remove(it->first, it->second).ok());
      model.erase(it);
    }
  }
  EXPECT_EQ(Walk(*tag), ModelOrder(model, false));
  cdx.value().reset();
  Result<std::unique_ptr<CdxFile>> again = CdxFile::Open(path, ShareMode::kReadOnly);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(Walk((*again)->Tag("L")), ModelOrder(model, false));
  EXPECT_EQ(WalkBack((*again)->Tag("L")), ModelOrder(model, true));
}

TEST(CdxFileTest, SeveralTagsReopenWithTheirContents) {
  TempDir dir;
  const fs::path path = dir.path() / "MULTI.cdx";
  std::mt19937 rng(3);
  std::vector<IndexEntry> names, amounts, kontos;
  Model name_model, amount_model, konto_model;
  std::vector<double> values;
  for (RecNo r = 1; r <= 20000; ++r) {
    const std::string name = RandomKey(rng, 30);
    names.push_back({name, r});
    name_model.insert({name, r});
    const double amount = static_cast<double>(static_cast<int>(rng() % 200001) - 100000) / 100.0;
    amounts.push_back({CdxNumericKey(amount), r});
    amount_model.insert({CdxNumericKey(amount), r});
    if (r % 3 == 0) {  // FOR condition: every third record; unique keys
      std::string konto = std::to_string(r % 500);
      konto.resize(7, ' ');
      kontos.push_back({konto, r});
      if (std::none_of(konto_model.begin(), konto_model.end(),
                       [&](const auto& e) { return e.first == konto; })) {
        konto_model.insert({konto, r});
      }
    }
  }
  {
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(path);
    ASSERT_TRUE(cdx.ok());
    ASSERT_TRUE((*cdx)
                    ->AddTag({.name = "NAME",
                              .key_expression = "UPPER(NAME)",
                              .for_expression = "",
                              .key_length = 30},
                             names)
                    .ok());
    ASSERT_TRUE((*cdx)
                    ->AddTag({.name = "BETRAG",
                              .key_expression = "BETRAG",
                              .for_expression = "",
                              .key_length = 8,
                              .descending = true,
                              .key_type = 'N'},
                             amounts)
                    .ok());
    ASSERT_TRUE((*cdx)
                    ->AddTag({.name = "KONTO",
                              .key_expression = "KONTO",
                              .for_expression = "MOD(RECNO(),3)==0",
                              .key_length = 7,
                              .unique = true},
                             kontos)
                    .ok());
    ASSERT_TRUE(
        (*cdx)
            ->AddTag(
                {.name = "GONE", .key_expression = "KONTO", .for_expression = "", .key_length = 7},
                {})
            .ok());
    ASSERT_TRUE((*cdx)->DeleteTag("gone").ok());
    EXPECT_EQ((*cdx)->DeleteTag("gone").kind(), Status::Kind::kNotFound);
  }
  Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, ShareMode::kShared);
  ASSERT_TRUE(cdx.ok()) << cdx.status().ToString();
  std::vector<IndexOrder*> tags = (*cdx)->Tags();
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0]->name(), "NAME");
  EXPECT_EQ(tags[1]->name(), "BETRAG");
  EXPECT_EQ(tags[2]->name(), "KONTO");
  EXPECT_EQ(tags[0]->key_expression(), "UPPER(NAME)");
  EXPECT_EQ(tags[2]->for_expression(), "MOD(RECNO(),3)==0");
  EXPECT_TRUE(tags[1]->descending());
  EXPECT_TRUE(tags[2]->unique());
  EXPECT_FALSE(tags[0]->unique());
  EXPECT_EQ(tags[0]->key_type(), 'C');
  EXPECT_EQ(tags[1]->key_type(), 'N');  // recorded by us, unknown to other writers

  EXPECT_EQ(Walk(tags[0]), ModelOrder(name_model, false));
  EXPECT_EQ(Walk(tags[1]), ModelOrder(amount_model, true));
  EXPECT_EQ(Walk(tags[2]), ModelOrder(konto_model, false));
  // Binary keys with trailing zero bytes seek like any other.
  for (int i = 0; i < 50; ++i) {
    const auto& e = *std::next(amount_model.begin(), rng() % amount_model.size());
    SCOPED_TRACE(i);
    EXPECT_EQ(tags[1]->Seek(e.first, false).value().recno,
              ModelSeek(amount_model, true, e.first, false).recno);
    EXPECT_TRUE(tags[1]->Locate(e.first, e.second).value_or(false));
  }
  ASSERT_TRUE((*cdx)->SetKeyType("betrag", 'N').ok());
  EXPECT_EQ((*cdx)->SetKeyType("nosuch", 'N').kind(), Status::Kind::kNotFound);
  // A unique tag keeps the first entry of a key.
  ASSERT_TRUE(tags[2]->Insert("0      ", 1).ok());
  EXPECT_EQ(Walk(tags[2]), ModelOrder(konto_model, false));
}

TEST(CdxFileTest, RebuildReplacesEveryEntryAndReusesTheOldPages) {
  TempDir dir;
  const fs::path path = dir.path() / "R.cdx";
  Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(path);
  ASSERT_TRUE(cdx.ok());
  Result<IndexOrder*> tag = (*cdx)->AddTag(
      {.name = "K", .key_expression = "K", .for_expression = "", .key_length = 6}, {});
  ASSERT_TRUE(tag.ok());
  EXPECT_EQ((*tag)->First().value_or(99), 0u);
  EXPECT_EQ((*tag)->Seek("A", false).value().found, false);
  std::vector<IndexEntry> entries;
  Model model;
  for (RecNo r = 100000; r > 0; --r) {
    std::string key = std::to_string(r * 7919 % 1009);  // about 100 records a key
    key.resize(6, ' ');
    entries.push_back({key, r});
    model.insert({key, r});
  }
  ASSERT_TRUE((*tag)->Rebuild(entries).ok());
  EXPECT_EQ(Walk(*tag), ModelOrder(model, false));
  // The new tree is written before the old one is let go; from then on a
  // rebuild, or replacing the tag, writes into the pages an old tree left:
  // the file does not grow with every reindex.
  ASSERT_TRUE((*tag)->Rebuild(entries).ok());
  const uintmax_t size = fs::file_size(path);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE((*tag)->Rebuild(entries).ok());
  ASSERT_TRUE(
      (*cdx)
          ->AddTag({.name = "K", .key_expression = "K", .for_expression = "", .key_length = 6},
                   entries)
          .ok());
  EXPECT_LE(fs::file_size(path), size + 2 * 512);  // the new tag header
  ASSERT_TRUE((*cdx)->Tag("K")->Rebuild({{"B", 2}, {"A", 1}}).ok());
  cdx.value().reset();
  Result<std::unique_ptr<CdxFile>> again = CdxFile::Open(path, ShareMode::kShared);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(Walk((*again)->Tag("K")), (std::vector<RecNo>{1, 2}));
}

// The bulk build's sort orders by a prefix of 20 key bytes, then the rest:
// keys of every length up to past that prefix and a few long ones, of any
// bytes, blank tails and long shared prefixes among them, walked before and
// after a reopen in the order of the model.
TEST(CdxFileTest, BulkBuildSortsKeysOfEveryLengthAndByte) {
  TempDir dir;
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::vector<int> lengths;
  for (int l = 1; l <= 44; ++l) lengths.push_back(l);
  for (int l : {63, 100, 240}) lengths.push_back(l);
  for (const int length : lengths) {
    SCOPED_TRACE("key length " + std::to_string(length));
    const RecNo n = length == 30 ? 60000 : 2100 + rng() % 2000;  // one on threads
    std::vector<std::string> pool;
    for (int i = 0; i < 300; ++i) {
      std::string k(static_cast<size_t>(length), ' ');
      const size_t used = rng() % (static_cast<size_t>(length) + 1);
      for (size_t b = 0; b < used; ++b) k[b] = static_cast<char>(rng());
      if (!pool.empty() && rng() % 2 == 0) {
        const std::string& other = pool[rng() % pool.size()];
        const size_t shared = rng() % (static_cast<size_t>(length) + 1);
        k.replace(0, shared, other, 0, shared);
      }
      pool.push_back(k);
    }
    std::vector<IndexEntry> entries;
    Model model;
    for (RecNo r = 1; r <= n; ++r) {
      std::string k = pool[rng() % pool.size()];
      if (rng() % 3 == 0) k[rng() % k.size()] = static_cast<char>(rng());
      model.insert({k, r});
      entries.push_back({k, r});
    }
    if (rng() % 2 == 0) std::shuffle(entries.begin(), entries.end(), rng);
    const fs::path path = dir.path() / ("w" + std::to_string(length) + ".cdx");
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(path);
    ASSERT_TRUE(cdx.ok());
    Result<IndexOrder*> tag = (*cdx)->AddTag(
        {.name = "K", .key_expression = "K", .for_expression = "", .key_length = length},
        entries);
    ASSERT_TRUE(tag.ok()) << tag.status().ToString();
    ASSERT_EQ(Walk(*tag), ModelOrder(model, false));
    cdx.value().reset();
    Result<std::unique_ptr<CdxFile>> again = CdxFile::Open(path, ShareMode::kShared);
    ASSERT_TRUE(again.ok());
    ASSERT_EQ(Walk((*again)->Tag("K")), ModelOrder(model, false));
  }
}

TEST(CdxFileTest, TwoOpensSeeEachOthersChanges) {
  TempDir dir;
  const fs::path path = dir.path() / "SHARED.CDX";
  {
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(path);
    ASSERT_TRUE(cdx.ok());
    std::vector<IndexEntry> entries;
    for (RecNo r = 1; r <= 3000; ++r) entries.push_back({std::to_string(100000 + r * 2), r});
    ASSERT_TRUE(
        (*cdx)
            ->AddTag({.name = "NR", .key_expression = "NR", .for_expression = "", .key_length = 6},
                     entries)
            .ok());
  }
  Result<std::unique_ptr<CdxFile>> a = CdxFile::Open(path, ShareMode::kShared);
  Result<std::unique_ptr<CdxFile>> b = CdxFile::Open(path, ShareMode::kShared);
  ASSERT_TRUE(a.ok() && b.ok());
  IndexOrder* ta = (*a)->Tag("NR");
  IndexOrder* tb = (*b)->Tag("NR");
  EXPECT_EQ(CdxFile::Open(path, ShareMode::kExclusive).status().kind(), Status::Kind::kLocked);

  // a stands on 100004 (record 2); b inserts right behind it and removes the
  // entry after that.
  ASSERT_EQ(ta->Seek("100004", false).value().recno, 2u);
  ASSERT_TRUE(tb->Insert("100005", 9001).ok());
  ASSERT_TRUE(tb->Remove("100006", 3).ok());
  EXPECT_EQ(ta->Next().value_or(0), 9001u);
  EXPECT_EQ(ta->Next().value_or(0), 4u);
  // Many inserts by b split pages that a has cached.
  for (RecNo r = 1; r <= 2000; ++r) {
    ASSERT_TRUE(tb->Insert(std::to_string(100001 + r * 2), 10000 + r).ok());
  }
  EXPECT_TRUE(ta->Seek("101001", false).value().found);
  EXPECT_EQ(ta->Count().value_or(0), 5000u);
  // And the other way round; b's position survives a's removal of its entry.
  ASSERT_EQ(tb->Seek("100010", false).value().recno, 5u);
  ASSERT_TRUE(ta->Remove("100010", 5).ok());
  EXPECT_EQ(tb->Next().value_or(0), 10005u);  // 100011
  EXPECT_EQ(tb->Prev().value_or(0), 10004u);  // 100009
  EXPECT_EQ(Walk(ta), Walk(tb));
}

// Another process inserts while this one walks: every walk stays in key
// order (keys follow record numbers here) and ends with all entries.
TEST(CdxFileTest, WalksStayOrderedWhileAnotherProcessInserts) {
  TempDir dir;
  const fs::path path = dir.path() / "PROC.CDX";
  auto key_of = [](RecNo r) {
    std::string k = std::to_string(r);
    return std::string(7 - k.size(), '0') + k;
  };
  {
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(path);
    ASSERT_TRUE(cdx.ok());
    std::vector<IndexEntry> entries;
    for (RecNo r = 2; r <= 4000; r += 2) entries.push_back({key_of(r), r});
    ASSERT_TRUE(
        (*cdx)
            ->AddTag({.name = "NR", .key_expression = "NR", .for_expression = "", .key_length = 7},
                     entries)
            .ok());
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, ShareMode::kShared);
    if (!cdx.ok()) _exit(1);
    IndexOrder* tag = (*cdx)->Tag("NR");
    for (RecNo r = 1; r < 4000; r += 2) {
      if (!tag->Insert(key_of(r), r).ok()) _exit(2);
    }
    _exit(0);
  }
  Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, ShareMode::kShared);
  ASSERT_TRUE(cdx.ok());
  IndexOrder* tag = (*cdx)->Tag("NR");
  int status = 0;
  bool done = false;
  size_t last_size = 0;
  while (!done) {
    done = waitpid(child, &status, WNOHANG) == child;
    const std::vector<RecNo> walk = Walk(tag);
    ASSERT_TRUE(std::is_sorted(walk.begin(), walk.end()));
    ASSERT_TRUE(std::adjacent_find(walk.begin(), walk.end()) == walk.end());
    EXPECT_GE(walk.size(), last_size);
    last_size = walk.size();
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(last_size, 4000u);
  EXPECT_TRUE((*cdx)->Verify().ok());
}

// A key that moves is one change: another process counting the entries
// meanwhile never finds a record missing between its old key and its new one.
TEST(CdxFileTest, MovedKeyIsNeverMissingForAnotherProcess) {
  TempDir dir;
  const fs::path path = dir.path() / "MOVE.CDX";
  constexpr RecNo kRecords = 300;
  constexpr int kMoves = 3000;
  auto key_of = [](RecNo r, int generation) {
    return std::to_string(10 + generation % 3) + std::to_string(100000 + (r * 7919) % 1000);
  };
  {
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(path);
    ASSERT_TRUE(cdx.ok());
    std::vector<IndexEntry> entries;
    for (RecNo r = 1; r <= kRecords; ++r) entries.push_back({key_of(r, 0), r});
    ASSERT_TRUE(
        (*cdx)
            ->AddTag({.name = "NR", .key_expression = "NR", .for_expression = "", .key_length = 8},
                     entries)
            .ok());
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, ShareMode::kShared);
    if (!cdx.ok()) _exit(1);
    IndexOrder* tag = (*cdx)->Tag("NR");
    for (int i = 0; i < kMoves; ++i) {
      const RecNo r = static_cast<RecNo>(i % kRecords) + 1;
      const int generation = i / static_cast<int>(kRecords);
      if (!tag->Replace(key_of(r, generation), key_of(r, generation + 1), r).ok()) _exit(2);
    }
    _exit(0);
  }
  Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(path, ShareMode::kShared);
  ASSERT_TRUE(cdx.ok());
  IndexOrder* tag = (*cdx)->Tag("NR");
  int status = 0;
  bool done = false;
  int counts = 0;
  while (!done) {
    done = waitpid(child, &status, WNOHANG) == child;
    ASSERT_EQ(tag->Count().value_or(0), kRecords) << "after " << counts << " counts";
    ++counts;
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (RecNo r = 1; r <= kRecords; ++r) {
    EXPECT_TRUE(tag->Locate(key_of(r, kMoves / static_cast<int>(kRecords)), r).value_or(false));
  }
  EXPECT_TRUE((*cdx)->Verify().ok());
}

// Each write of a change can fail (or the program die there): the failure
// is reported, and the tree either holds every entry that was there, in
// order, or is torn: then a walk through it is refused as damage, never a
// walk that misses entries, and a rebuild repairs it.
TEST(CdxFileTest, FailedWritesKeepTheOldEntries) {
  TempDir dir;
  const fs::path path = dir.path() / "CRASH.CDX";
  std::vector<IndexEntry> entries;
  for (RecNo r = 1; r <= 3000; ++r) entries.push_back({std::to_string(100000 + r), r});
  {
    Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(path);
    ASSERT_TRUE(cdx.ok());
    ASSERT_TRUE(
        (*cdx)
            ->AddTag({.name = "NR", .key_expression = "NR", .for_expression = "", .key_length = 6},
                     entries)
            .ok());
  }
  std::vector<RecNo> before;
  for (RecNo r = 1; r <= 3000; ++r) before.push_back(r);
  // Appending behind the last leaf writes leaf, parent, header; inserting
  // into a full leaf in the middle splits it: new leaf, old leaf, right
  // neighbour, parent, header.
  const std::pair<const char*, RecNo> kInserts[] = {{"999999", 5000}, {"100500", 5001}};
  int torn = 0;
  for (const auto& [key, recno] : kInserts) {
    for (int nth = 1; nth <= 6; ++nth) {
      SCOPED_TRACE(std::string(key) + " write " + std::to_string(nth));
      const fs::path copy = dir.path() / "COPY.CDX";
      fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
      Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Open(copy, ShareMode::kShared);
      ASSERT_TRUE(cdx.ok());
      TableFile::FailNthWrite(nth);
      const Status s = (*cdx)->Tag("NR")->Insert(key, recno);
      TableFile::FailNthWrite(0);
      cdx.value().reset();
      Result<std::unique_ptr<CdxFile>> again = CdxFile::Open(copy, ShareMode::kShared);
      ASSERT_TRUE(again.ok()) << again.status().ToString();
      IndexOrder* tag = (*again)->Tag("NR");
      const Status verified = (*again)->Verify();
      std::vector<RecNo> walk;
      Result<RecNo> r = tag->First();
      for (; r.ok() && *r != 0; r = tag->Next()) walk.push_back(*r);
      if (r.ok()) {
        walk.erase(std::remove(walk.begin(), walk.end(), recno), walk.end());
        EXPECT_EQ(walk, before);
      } else {
        EXPECT_EQ(r.status().kind(), Status::Kind::kCorruption) << r.status().ToString();
        EXPECT_FALSE(verified.ok()) << "a sound tree refused a walk";
      }
      if (s.ok()) {
        EXPECT_TRUE(tag->Seek(key, false).value().found);
      }
      // A change cut off between its pages leaves a torn tree: Verify finds
      // it, and a rebuild repairs it.
      EXPECT_TRUE(!s.ok() || verified.ok()) << verified.ToString();
      if (!verified.ok()) {
        ++torn;
        EXPECT_EQ(verified.kind(), Status::Kind::kCorruption);
        std::vector<IndexEntry> all = entries;
        all.push_back({key, recno});
        ASSERT_TRUE(tag->Rebuild(all).ok());
        EXPECT_TRUE((*again)->Verify().ok());
      }
      for (RecNo r : {RecNo{1}, RecNo{1500}, RecNo{3000}}) {
        EXPECT_TRUE(tag->Locate(std::to_string(100000 + r), r).value_or(false)) << r;
      }
    }
  }
  EXPECT_GE(torn, 2);
}

// Exclusive files keep their changes in memory until Flush: a Flush that
// fails is reported, the tag stays usable and the file still opens.
TEST(CdxFileTest, FailedFlushOfAnExclusiveFileIsReported) {
  TempDir dir;
  const fs::path path = dir.path() / "EXCL.CDX";
  Result<std::unique_ptr<CdxFile>> cdx = CdxFile::Create(path);
  ASSERT_TRUE(cdx.ok());
  Result<IndexOrder*> tag = (*cdx)->AddTag(
      {.name = "NR", .key_expression = "NR", .for_expression = "", .key_length = 6}, {});
  ASSERT_TRUE(tag.ok());
  for (RecNo r = 1; r <= 3000; ++r) ASSERT_TRUE((*tag)->Insert(std::to_string(100000 + r), r).ok());
  EXPECT_EQ((*tag)->Count().value_or(0), 3000u);  // pages not on disk yet
  TableFile::FailNthWrite(3);
  const Status flushed = (*cdx)->Flush();
  TableFile::FailNthWrite(0);
  EXPECT_EQ(flushed.kind(), Status::Kind::kIoError);
  EXPECT_TRUE((*tag)->First().ok());
  ASSERT_TRUE((*tag)->Rebuild({{"100001", 1}}).ok());
  EXPECT_EQ(Walk(*tag), std::vector<RecNo>{1});
  cdx.value().reset();
  Result<std::unique_ptr<CdxFile>> again = CdxFile::Open(path, ShareMode::kShared);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(Walk((*again)->Tag("NR")), std::vector<RecNo>{1});
  EXPECT_TRUE((*again)->Verify().ok());
}

TEST(CdxNumericKeyTest, ByteOrderFollowsNumericOrder) {
  const double kValues[] = {-1e300, -12345.67, -1, -0.5, -1e-300,  0,       1e-300,
                            0.5,    1,         2,  10,   12345.67, 2451545, 1e300};
  for (size_t i = 0; i + 1 < std::size(kValues); ++i) {
    SCOPED_TRACE(kValues[i]);
    EXPECT_LT(CdxNumericKey(kValues[i]), CdxNumericKey(kValues[i + 1]));
  }
  EXPECT_EQ(CdxNumericKey(-0.0), CdxNumericKey(0.0));
  EXPECT_EQ(CdxNumericKey(1.0), std::string("\xBF\xF0\0\0\0\0\0\0", 8));
}

}  // namespace
}  // namespace plat::table
