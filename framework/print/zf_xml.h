#pragma once
// The e-invoice's XML document: a tree reached by element paths, with the
// operations the e-invoice class calls by name. A path lists tags from just
// below the root, separated by "|"; "tag[n]" is the n-th child of that tag
// counted from 0 (blanks inside the brackets are allowed), a tag without an
// index the first one. Missing elements are created after the existing
// children of their parent, so the order of creation is the document order.
// An index equal to the number of such children appends one; a larger one
// would leave a gap and is refused.
//
// Texts arrive in code page 1252 and are stored as UTF-8; the file is UTF-8
// with an XML declaration. Control characters that XML 1.0 does not allow
// (all below 32 but TAB, LF and CR) are left out of texts and attribute
// values; the paths where that happened are kept for the caller's log.
//
// Thread safety: one document belongs to one thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace juv {

class ZfXml {
 public:
  ZfXml();
  ~ZfXml();
  ZfXml(const ZfXml&) = delete;
  ZfXml& operator=(const ZfXml&) = delete;

  // Whether SaveXml writes a UTF-8 byte-order mark (off for the e-invoice).
  void EmitBom(bool emit) { emit_bom_ = emit; }
  // The root element's tag.
  void Tag(std::string_view tag);
  // An attribute of the root element; attributes keep the order of the calls.
  void AddAttribute(std::string_view name, std::string_view value);

  // Sets the text of the element the path names, creating what is missing.
  // False when the path is malformed or an index skips over a missing child.
  [[nodiscard]] bool UpdateChildContent(std::string_view path, std::string_view text);
  // Sets an attribute of the element the path names; with `create` false a
  // missing element is not made (and the answer is false).
  [[nodiscard]] bool UpdateAttrAt(std::string_view path, bool create, std::string_view name,
                                  std::string_view value);

  // The text of the element the path names, in 1252; empty when there is none.
  std::string GetChildContent(std::string_view path) const;
  // The whole document as the file would hold it.
  std::string GetXml() const;

  // Writes the document to the system path (beside it first, then renamed).
  [[nodiscard]] bool SaveXml(std::string_view system_path) const;
  // Empties the document: no root tag, no attributes, no children.
  void Clear();

  // The paths (with "@name" for an attribute) whose text lost control
  // characters since the last call, in the order written; the list is emptied.
  std::vector<std::string> TakeCleanedPaths();

 private:
  struct Doc;
  std::unique_ptr<Doc> doc_;
  bool emit_bom_ = false;
  std::vector<std::string> cleaned_;
};

}  // namespace juv
