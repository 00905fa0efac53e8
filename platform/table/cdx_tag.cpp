#include "platform/table/cdx_tag.h"

#include <string>
#include <vector>

namespace plat::table {

void CdxTag::InitNew(const CdxTagOptions& options, uint8_t file_options) {
  name_ = options.name;
  key_expression_ = options.key_expression;
  for_expression_ = options.for_expression;
  descending_ = options.descending;
  unique_ = options.unique;
  key_length_ = options.key_length;
  options_ = static_cast<uint8_t>(file_options | (unique_ ? cdx::kOptionUnique : 0) |
                                  (for_expression_.empty() ? 0 : cdx::kOptionFor));
  set_key_type(options.key_type);
}

Status CdxTag::Flush() {
  if (shared_->read_only || (!has_changes() && !slots_.held())) return Status::Ok();
  IndexLock lock(shared_, true);
  if (!lock.status().ok()) return lock.status();
  Status s = WriteBack();
  // An exclusive tag's mark covers its changes in memory: it goes once they
  // are written.
  if (s.ok() && slots_.held()) s = slots_.Release(shared_->file).status();
  return s;
}

Status CdxTag::Verify() {
  IndexLock lock(shared_, false);
  if (!lock.status().ok()) return lock.status();
  Status s = Begin(false);
  if (!s.ok()) return s;
  return VerifyLocked();
}

Status CdxTag::VerifyLocked() {
  const std::string where = shared_->file.path().string() + " tag " + name_ + ": ";
  // Level by level from the root: each level's nodes, left to right, must
  // form its sibling chain, and each parent entry must name its child's last
  // entry.
  std::vector<uint32_t> level{root_};
  uint32_t expect_left = kNoPage;
  for (int depth = 0; depth < kMaxTagDepth; ++depth) {
    std::vector<uint32_t> below;
    bool leaves = false;
    std::string prev_key;
    RecNo prev_recno = 0;
    bool have_prev = false;
    expect_left = kNoPage;
    for (size_t i = 0; i < level.size(); ++i) {
      Result<Node*> fetched = Fetch(level[i]);
      if (!fetched.ok()) return Status::Corruption(where + fetched.status().message());
      const Node& n = **fetched;
      if (i == 0) leaves = n.leaf();
      if (n.leaf() != leaves) return Status::Corruption(where + "leaves at different depths");
      if (n.left != expect_left) return Status::Corruption(where + "broken left sibling link");
      const uint32_t expect_right = i + 1 < level.size() ? level[i + 1] : kNoPage;
      if (n.right != expect_right) return Status::Corruption(where + "broken right sibling link");
      expect_left = level[i];
      for (size_t e = 0; e < n.count(); ++e) {
        if (have_prev && cdx::CompareEntry(prev_key, prev_recno, n.key(e), n.recnos[e]) > 0) {
          return Status::Corruption(where + "entries out of order");
        }
        prev_key.assign(n.key(e));
        prev_recno = n.recnos[e];
        have_prev = true;
      }
      if (n.leaf()) continue;
      if (n.count() == 0) return Status::Corruption(where + "empty interior node");
      for (size_t e = 0; e < n.count(); ++e) {
        Result<Node*> child = Fetch(n.children[e]);
        if (!child.ok()) return Status::Corruption(where + child.status().message());
        const Node& c = **child;
        if (c.count() == 0 || c.key(c.count() - 1) != n.key(e) || c.recnos.back() != n.recnos[e]) {
          return Status::Corruption(where + "parent entry does not match its child");
        }
        below.push_back(n.children[e]);
      }
    }
    if (leaves) return Status::Ok();
    level = std::move(below);
  }
  return Status::Corruption(where + "index tree too deep");
}

}  // namespace plat::table
