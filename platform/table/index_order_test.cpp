// The checks IndexOrder offers any order that has no faster way of its own,
// over a small order kept in memory.

#include "platform/table/index_order.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <utility>

namespace plat::table {
namespace {

// Entries in a set, unique; every operation the checks do not use refuses.
class MemoryOrder final : public IndexOrder {
 public:
  explicit MemoryOrder(std::set<std::pair<std::string, RecNo>> entries)
      : entries_(std::move(entries)) {}

  const std::string& name() const override { return name_; }
  const std::string& key_expression() const override { return name_; }
  const std::string& for_expression() const override { return none_; }
  bool descending() const override { return false; }
  bool unique() const override { return true; }
  int key_length() const override { return 4; }
  char key_type() const override { return 'C'; }

  Result<SeekResult> Seek(std::string_view key, bool) override {
    const auto at = entries_.lower_bound({std::string(key), 0});
    if (at == entries_.end()) return SeekResult{};
    return SeekResult{at->first.starts_with(key), at->second};
  }
  Result<RecNo> First() override { return Refused(); }
  Result<RecNo> Last() override { return Refused(); }
  Result<RecNo> Next() override { return Refused(); }
  Result<RecNo> Prev() override { return Refused(); }
  Result<bool> Locate(std::string_view key, RecNo recno) override {
    return entries_.count({std::string(key), recno}) > 0;
  }
  Result<std::optional<std::string>> EntryOf(RecNo recno) override {
    for (const auto& [key, at] : entries_) {
      if (at == recno) return std::optional<std::string>(key);
    }
    return std::optional<std::string>();
  }
  Status VisitEntries(const EntryVisit&) override { return Refused(); }
  Result<std::vector<IndexEntry>> EntriesNear(std::string_view, size_t) override {
    return Refused();
  }
  Status Insert(std::string_view, RecNo) override { return Refused(); }
  Status Remove(std::string_view, RecNo) override { return Refused(); }
  Status Replace(std::string_view, std::string_view, RecNo) override { return Refused(); }
  Status Rebuild(std::vector<IndexEntry>) override { return Refused(); }
  Status RebuildFlat(FlatEntries) override { return Refused(); }
  Status MarkStale() override { return Refused(); }
  Status BeginRecordChange() override { return Refused(); }
  Status EndRecordChange(bool) override { return Refused(); }
  const Status& interruption() const override { return ok_; }
  Result<uint64_t> Count() override { return static_cast<uint64_t>(entries_.size()); }
  Status Flush() override { return Refused(); }

 private:
  static Status Refused() { return Status::NotSupported("not in this test"); }
  std::set<std::pair<std::string, RecNo>> entries_;
  std::string name_ = "MEM", none_;
  Status ok_;
};

struct CheckMovesCase {
  const char* what;
  RecNo recno;
  const char* old_key;
  bool accepted;
};

// Record 1 holds "ZDUP", record 2 stands under another form of its key,
// "ZDUQ"; records 2 and 3 would make "ZDUP" as well.
constexpr CheckMovesCase kCheckMovesCases[] = {
    {"the record's own entry", 1, "ZDUP", true},
    {"the key held for another record, the record under no key", 3, "ZDUP", true},
    {"the key held for another record, the record under another key", 2, "ZDUP", false},
    {"the key held by nobody", 4, "ZDUR", false},
};

TEST(IndexOrderTest, UniqueCheckMovesFindsTheRecordsOwnEntry) {
  MemoryOrder order({{"ZDUP", 1}, {"ZDUQ", 2}});
  const std::string new_key = "ZZZZ";
  for (const CheckMovesCase& c : kCheckMovesCases) {
    SCOPED_TRACE(c.what);
    const std::string old_key = c.old_key;
    const IndexOrder::KeyMove move{&old_key, &new_key, c.recno};
    const Status s = order.CheckMoves(&move, 1);
    if (c.accepted) {
      EXPECT_TRUE(s.ok()) << s.message();
    } else {
      EXPECT_EQ(s.kind(), Status::Kind::kNotFound) << s.message();
    }
  }
}

}  // namespace
}  // namespace plat::table
