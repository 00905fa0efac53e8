#include "platform/table/cdx_index.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/table/cdx_format.h"
#include "platform/table/cdx_tag.h"

namespace plat::table {
namespace {

using cdx::AllocPages;
using cdx::IndexLock;

std::string CdxUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string CdxTrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return std::string(s.substr(0, n));
}

}  // namespace

// ---------------------------------------------------------------------------
// CdxFile

CdxFile::CdxFile() : shared_(std::make_unique<cdx::Shared>()) {}

CdxFile::~CdxFile() { (void)Flush(); }

const std::filesystem::path& CdxFile::path() const { return shared_->file.path(); }

namespace {

std::string DirectoryKey(std::string_view name) {
  std::string key = CdxUpperAscii(name.substr(0, cdx::kDirectoryKeyLength));
  key.resize(cdx::kDirectoryKeyLength, ' ');
  return key;
}

bool ValidTagName(std::string_view name) {
  if (name.empty() || name.size() > static_cast<size_t>(cdx::kDirectoryKeyLength)) return false;
  for (char c : name) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

Result<std::unique_ptr<CdxFile>> CdxFile::Open(const std::filesystem::path& path, ShareMode mode,
                                               bool open_marked) {
  Result<TableFile> file = TableFile::Open(path, mode);
  if (!file.ok()) return file.status();
  std::unique_ptr<CdxFile> cdx(new CdxFile());
  cdx->shared_->file = std::move(*file);
  cdx->shared_->file.ShareMap();
  cdx->shared_->exclusive = mode == ShareMode::kExclusive;
  cdx->shared_->read_only = mode == ShareMode::kReadOnly;
  cdx->shared_->optimistic_reads = !cdx->shared_->file.OnNetworkFileSystem();
  cdx->directory_ = std::make_unique<CdxTag>(cdx->shared_.get(), 0);
  IndexLock lock(cdx->shared_.get(), false);
  if (!lock.status().ok()) return lock.status();
  Status s = cdx::ReadMark(cdx->shared_.get());
  if (s.ok()) s = cdx->directory_->Load();
  if (s.ok()) s = cdx->LoadTags();
  if (!s.ok()) return s;
  for (const auto& tag : cdx->tags_) {
    if (!open_marked && !tag->interruption().ok()) return tag->interruption();
  }
  return cdx;
}

Result<std::unique_ptr<CdxFile>> CdxFile::Create(const std::filesystem::path& path) {
  Result<TableFile> file = TableFile::Create(path);
  if (!file.ok()) return file.status();
  std::unique_ptr<CdxFile> cdx(new CdxFile());
  cdx->shared_->file = std::move(*file);
  cdx->shared_->exclusive = true;
  cdx->directory_ = std::make_unique<CdxTag>(cdx->shared_.get(), 0);
  CdxTagOptions options{.name = "",
                        .key_expression = "",
                        .for_expression = "",
                        .key_length = cdx::kDirectoryKeyLength};
  cdx->directory_->InitNew(options,
                           cdx::kOptionCompact | cdx::kOptionCompound | cdx::kOptionDirectory);
  cdx->shared_->next_page = cdx::kHeaderSize;
  cdx->ListTrees();
  Status s = cdx->directory_->BuildTree({});
  if (s.ok()) s = cdx->directory_->WriteFullHeader();
  if (!s.ok()) return s;
  return cdx;
}

Status CdxFile::LoadTags() {
  std::vector<IndexEntry> entries;
  Status s = directory_->AllEntries(&entries);
  if (!s.ok()) return s;
  tags_.clear();
  for (const IndexEntry& e : entries) {
    auto tag = std::make_unique<CdxTag>(shared_.get(), e.recno);
    // A tag's header lies after the file's own and belongs to that tag
    // alone: two tags on one header would each write over the other's tree.
    const bool taken = std::any_of(tags_.begin(), tags_.end(),
                                   [&](const auto& t) { return t->header_offset() == e.recno; });
    if (e.recno < cdx::kHeaderSize || e.recno % cdx::kPageSize != 0 || taken) {
      return Status::Corruption(path().string() + ": bad tag directory entry");
    }
    s = tag->Load();
    if (!s.ok()) return s;
    tag->set_name(CdxTrimRight(e.key));
    tags_.push_back(std::move(tag));
  }
  std::sort(tags_.begin(), tags_.end(),
            [](const auto& a, const auto& b) { return a->header_offset() < b->header_offset(); });
  ListTrees();
  return Status::Ok();
}

void CdxFile::ListTrees() {
  shared_->trees.clear();
  if (directory_ != nullptr) shared_->trees.push_back(directory_.get());
  for (const auto& t : tags_) shared_->trees.push_back(t.get());
}

std::vector<IndexOrder*> CdxFile::Tags() {
  std::vector<IndexOrder*> out;
  for (auto& t : tags_) out.push_back(t.get());
  return out;
}

CdxTag* CdxFile::FindTag(std::string_view name) {
  const std::string wanted = CdxUpperAscii(name);
  for (auto& t : tags_) {
    if (CdxUpperAscii(t->name()) == wanted) return t.get();
  }
  return nullptr;
}

IndexOrder* CdxFile::Tag(std::string_view name) { return FindTag(name); }

Status CdxFile::SetKeyType(std::string_view name, char key_type) {
  CdxTag* tag = FindTag(name);
  if (tag == nullptr) return Status::NotFound(path().string() + ": no tag " + std::string(name));
  if (key_type != 'C' && key_type != 'N' && key_type != 'D') {
    return Status::InvalidArgument("index key type must be C, N or D");
  }
  tag->set_key_type(key_type);
  return Status::Ok();
}

Result<IndexOrder*> CdxFile::AddTag(const CdxTagOptions& options, std::vector<IndexEntry> entries) {
  const char fill = options.key_type == 'C' ? ' ' : '\0';
  return AddTagFlat(options, Flatten(std::move(entries),
                                     static_cast<size_t>(std::max(options.key_length, 0)), fill));
}

Result<IndexOrder*> CdxFile::AddTagFlat(const CdxTagOptions& options, FlatEntries entries) {
  if (!ValidTagName(options.name)) {
    return Status::InvalidArgument("bad index tag name '" + options.name + "'");
  }
  if (options.key_length < 1 || options.key_length > cdx::kMaxKeyLength) {
    return Status::InvalidArgument("index key length out of range for tag " + options.name);
  }
  if (options.key_type != 'C' && options.key_type != 'N' && options.key_type != 'D') {
    return Status::InvalidArgument("index key type must be C, N or D");
  }
  if (options.key_expression.empty() ||
      options.key_expression.size() + options.for_expression.size() + 2 >
          cdx::kHeaderSize - cdx::kHeaderPool) {
    return Status::InvalidArgument("index expressions too long or empty for tag " + options.name);
  }
  if (shared_->read_only) return Status::AccessDenied(path().string() + ": opened read-only");
  IndexLock lock(shared_.get(), true);
  if (!lock.status().ok()) return lock.status();
  if (!shared_->exclusive) shared_->next_page = 0;
  Status s = directory_->Refresh();
  if (!s.ok()) return s;
  CdxTag* old = FindTag(options.name);
  std::vector<uint32_t> old_pages;
  if (old != nullptr) {
    s = old->Refresh();
    if (s.ok()) s = old->WriteBack();
    if (!s.ok()) return s;
    if (old->VerifyLocked().ok()) old_pages = old->TreePages();
    if (!old_pages.empty()) {
      old_pages.push_back(old->header_offset());
      old_pages.push_back(old->header_offset() + cdx::kPageSize);
    }
  }
  // The directory's change is made in memory first, and the tree, the
  // tag's header and the directory written only once it went through: a
  // refused one leaves the file as it was. A crash in between leaves
  // unreferenced pages, never a directory entry without a tag.
  const uint64_t next_page = shared_->next_page;
  Result<uint32_t> header = AllocPages(shared_.get(), cdx::kHeaderSize / cdx::kPageSize);
  if (!header.ok()) return header.status();
  if (old != nullptr) s = directory_->RemoveLocked(DirectoryKey(old->name()), old->header_offset());
  if (s.ok()) s = directory_->InsertLocked(DirectoryKey(options.name), *header);
  auto tag = std::make_unique<CdxTag>(shared_.get(), *header);
  CdxTagOptions stored = options;
  stored.name = CdxUpperAscii(options.name);
  tag->InitNew(stored, cdx::kOptionCompact | cdx::kOptionCompound);
  if (!s.ok()) {
    directory_->ForgetChanges();
    shared_->free_head = shared_->free_on_disk;
    shared_->next_page = next_page;
    return s;
  }
  shared_->trees.push_back(tag.get());
  if (options.german != nullptr) {
    ToPlaces(*options.german, entries.keys);
    s = tag->UsePlaces(options.german);
  }
  if (s.ok()) s = tag->BuildTreeFlat(std::move(entries));
  if (s.ok()) s = tag->WriteFullHeader();
  if (s.ok()) s = directory_->WriteBack();
  if (!s.ok()) {
    directory_->ForgetChanges();
    ListTrees();
    return s;
  }
  IndexOrder* added = tag.get();
  if (old != nullptr) {
    tags_.erase(
        std::find_if(tags_.begin(), tags_.end(), [old](const auto& t) { return t.get() == old; }));
  }
  tags_.push_back(std::move(tag));
  ListTrees();
  // The old tree's pages go to the free list once the directory no longer
  // names it.
  if (!old_pages.empty()) {
    s = cdx::ReleasePages(shared_.get(), std::move(old_pages));
    Status m = cdx::WriteMark(shared_.get());
    if (s.ok()) s = m;
    if (!s.ok()) return s;
  }
  return added;
}

Status CdxFile::DeleteTag(std::string_view name) {
  if (shared_->read_only) return Status::AccessDenied(path().string() + ": opened read-only");
  IndexLock lock(shared_.get(), true);
  if (!lock.status().ok()) return lock.status();
  Status s = directory_->Refresh();
  if (!s.ok()) return s;
  return DeleteTagLocked(name);
}

// The tag's pages go to the file's free list once the directory no longer
// names it.
Status CdxFile::DeleteTagLocked(std::string_view name) {
  CdxTag* tag = FindTag(name);
  if (tag == nullptr) return Status::NotFound(path().string() + ": no tag " + std::string(name));
  Status s = tag->Refresh();
  if (s.ok()) s = tag->WriteBack();
  if (!s.ok()) return s;
  // Only a sound tree's pages are freed: a damaged one may point into
  // pages another tree holds.
  std::vector<uint32_t> pages;
  if (tag->VerifyLocked().ok()) pages = tag->TreePages();
  if (!pages.empty()) {
    pages.push_back(tag->header_offset());
    pages.push_back(tag->header_offset() + cdx::kPageSize);
  }
  s = directory_->RemoveLocked(DirectoryKey(tag->name()), tag->header_offset());
  if (s.ok()) s = directory_->WriteBack();
  if (!s.ok()) return s;
  tags_.erase(
      std::find_if(tags_.begin(), tags_.end(), [tag](const auto& t) { return t.get() == tag; }));
  ListTrees();
  if (pages.empty()) return Status::Ok();
  s = cdx::ReleasePages(shared_.get(), std::move(pages));
  Status m = cdx::WriteMark(shared_.get());
  return s.ok() ? m : s;
}

Status CdxFile::Verify() {
  for (auto& t : tags_) {
    Status s = t->Verify();
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

Status CdxFile::Sync() {
  Status s = Flush();
  if (s.ok() && !shared_->read_only && shared_->file.is_open()) s = shared_->file.Sync();
  return s;
}

Status CdxFile::Flush() {
  if (shared_->read_only || !shared_->file.is_open()) return Status::Ok();
  Status first;
  for (auto& t : tags_) {
    Status s = t->Flush();
    if (first.ok() && !s.ok()) first = s;
  }
  if (directory_ != nullptr && directory_->has_changes()) {
    IndexLock lock(shared_.get(), true);
    Status s = lock.status();
    if (s.ok()) s = directory_->WriteBack();
    if (first.ok() && !s.ok()) first = s;
  }
  return first;
}

std::string CdxNumericKey(double value) {
  if (value == 0) value = 0;  // -0 sorts as 0
  uint64_t bits = std::bit_cast<uint64_t>(value);
  // Positive numbers: set the sign bit; negative ones: invert every bit, so
  // that byte order follows numeric order.
  bits = (bits & (uint64_t{1} << 63)) ? ~bits : bits | (uint64_t{1} << 63);
  std::string key(8, '\0');
  for (int i = 0; i < 8; ++i) key[i] = static_cast<char>(bits >> (56 - 8 * i));
  return key;
}

}  // namespace plat::table
