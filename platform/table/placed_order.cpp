#include "platform/table/placed_order.h"

#include <utility>

namespace plat::table {

Result<std::optional<std::string>> PlacedOrder::EntryOf(RecNo recno) {
  Result<std::optional<std::string>> key = inner_->EntryOf(recno);
  if (key.ok() && key->has_value()) ToBytes(german_, **key);
  return key;
}

Status PlacedOrder::VisitEntries(const EntryVisit& visit) {
  std::string bytes;
  return inner_->VisitEntries([&](std::string_view key, RecNo recno) {
    bytes.assign(key);
    ToBytes(german_, bytes);
    return visit(bytes, recno);
  });
}

Status PlacedOrder::VisitStored(const EntryVisit& visit) {
  std::string bytes;
  return inner_->VisitStored([&](std::string_view key, RecNo recno) {
    bytes.assign(key);
    ToBytes(german_, bytes);
    return visit(bytes, recno);
  });
}

Result<std::vector<IndexEntry>> PlacedOrder::EntriesNear(std::string_view key, size_t each_way) {
  Result<std::vector<IndexEntry>> near = inner_->EntriesNear(In(key), each_way);
  if (near.ok()) {
    for (IndexEntry& e : *near) ToBytes(german_, e.key);
  }
  return near;
}

Status PlacedOrder::Rebuild(std::vector<IndexEntry> entries) {
  for (IndexEntry& e : entries) ToPlaces(german_, e.key);
  return inner_->Rebuild(std::move(entries));
}

Status PlacedOrder::RebuildFlat(FlatEntries entries) {
  ToPlaces(german_, entries.keys);
  return inner_->RebuildFlat(std::move(entries));
}

std::vector<IndexOrder::KeyMove> PlacedOrder::Placed(const KeyMove* moves, size_t count,
                                                     std::deque<std::string>* keys) {
  keys->clear();
  std::vector<KeyMove> placed(moves, moves + count);
  for (KeyMove& m : placed) {
    if (m.old_key != nullptr) m.old_key = &keys->emplace_back(In(*m.old_key));
    if (m.new_key != nullptr) m.new_key = &keys->emplace_back(In(*m.new_key));
  }
  return placed;
}

Status PlacedOrder::CheckMoves(const KeyMove* moves, size_t count) {
  const std::vector<KeyMove> placed = Placed(moves, count, &check_keys_);
  return inner_->CheckMoves(placed.data(), placed.size());
}

Status PlacedOrder::Stage(const KeyMove* moves, size_t count, bool wait) {
  const std::vector<KeyMove> placed = Placed(moves, count, &stage_keys_);
  return inner_->Stage(placed.data(), placed.size(), wait);
}

}  // namespace plat::table
