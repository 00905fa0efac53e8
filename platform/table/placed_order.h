#pragma once
// An order whose keys follow a German sequence (collation.h), as the table
// sees it: every key handed in is turned into the sequence's places before
// the order gets it, every key the order gives back into its bytes again.
// The order itself (UsePlaces) reads its pages' keys in places and writes
// them as bytes, so that its searches, judgements, changes and builds,
// which compare bytes, follow the sequence. Orders in byte order are used
// directly and pay nothing for this.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/collation.h"
#include "platform/table/index_order.h"

namespace plat::table {

class PlacedOrder final : public IndexOrder {
 public:
  // REQUIRES: `inner` outlives this and was switched to `german` (UsePlaces).
  PlacedOrder(IndexOrder* inner, const GermanSequence& german) : inner_(inner), german_(german) {}

  IndexOrder* inner() const { return inner_; }
  const GermanSequence& german() const { return german_; }

  const std::string& name() const override { return inner_->name(); }
  const std::string& key_expression() const override { return inner_->key_expression(); }
  const std::string& for_expression() const override { return inner_->for_expression(); }
  bool descending() const override { return inner_->descending(); }
  bool unique() const override { return inner_->unique(); }
  int key_length() const override { return inner_->key_length(); }
  char key_type() const override { return inner_->key_type(); }
  int key_decimals() const override { return inner_->key_decimals(); }

  Result<SeekResult> Seek(std::string_view key, bool last) override {
    return inner_->Seek(In(key), last);
  }
  Result<RecNo> First() override { return inner_->First(); }
  Result<RecNo> Last() override { return inner_->Last(); }
  Result<RecNo> Next() override { return inner_->Next(); }
  Result<RecNo> Prev() override { return inner_->Prev(); }
  Result<bool> Locate(std::string_view key, RecNo recno) override {
    return inner_->Locate(In(key), recno);
  }
  Result<std::optional<std::string>> EntryOf(RecNo recno) override;
  Status VisitEntries(const EntryVisit& visit) override;
  Status VisitStored(const EntryVisit& visit) override;
  Result<std::vector<IndexEntry>> EntriesNear(std::string_view key, size_t each_way) override;
  Status Insert(std::string_view key, RecNo recno) override {
    return inner_->Insert(In(key), recno);
  }
  Status Remove(std::string_view key, RecNo recno) override {
    return inner_->Remove(In(key), recno);
  }
  Status Replace(std::string_view old_key, std::string_view new_key, RecNo recno) override {
    const std::string o = In(old_key);
    return inner_->Replace(o, In(new_key), recno);
  }
  Status Rebuild(std::vector<IndexEntry> entries) override;
  Status RebuildFlat(FlatEntries entries) override;
  RecNo Ahead(size_t distance) const override { return inner_->Ahead(distance); }
  Status MarkStale() override { return inner_->MarkStale(); }
  Status BeginRecordChange() override { return inner_->BeginRecordChange(); }
  Status EndRecordChange(bool failed) override { return inner_->EndRecordChange(failed); }
  void EndRecordChangeWithNext() override { inner_->EndRecordChangeWithNext(); }
  Status CheckMoves(const KeyMove* moves, size_t count) override;
  Status CheckAppended(const std::string& key, RecNo recno) override {
    checked_key_ = In(key);
    return inner_->CheckAppended(checked_key_, recno);
  }
  bool AppendedChecked() const override { return inner_->AppendedChecked(); }
  bool CanStage() const override { return inner_->CanStage(); }
  using IndexOrder::Stage;
  Status Stage(const KeyMove* moves, size_t count, bool wait) override;
  void ReadyStaged() override { inner_->ReadyStaged(); }
  Status WriteStaged() override { return inner_->WriteStaged(); }
  Status EndStaged() override { return inner_->EndStaged(); }
  void DropStaged() override { inner_->DropStaged(); }
  const Status& interruption() const override { return inner_->interruption(); }
  Result<uint64_t> Count() override { return inner_->Count(); }
  Status Flush() override { return inner_->Flush(); }
  Status WriteOut() override { return inner_->WriteOut(); }
  Status UsePlaces(const GermanSequence* german) override { return inner_->UsePlaces(german); }

 private:
  std::string In(std::string_view key) const {
    std::string k(key);
    ToPlaces(german_, k);
    return k;
  }
  // `moves` with their keys in places, kept in `keys` (whose strings stay
  // where they are while the moves point at them).
  std::vector<KeyMove> Placed(const KeyMove* moves, size_t count, std::deque<std::string>* keys);

  IndexOrder* inner_;
  const GermanSequence& german_;
  std::string checked_key_;
  std::deque<std::string> check_keys_, stage_keys_;
};

}  // namespace plat::table
