#include "framework/print/zf_xml.h"

#include <pugixml.hpp>

#include <optional>
#include <sstream>
#include <vector>

#include "platform/os/file_ops.h"
#include "platform/text/cp1252.h"

namespace juv {

struct ZfXml::Doc {
  pugi::xml_document xml;
};

namespace {

struct Step {
  std::string tag;  // UTF-8
  size_t index = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string Utf8(std::string_view cp1252) { return plat::text::Cp1252ToUtf8(cp1252); }

// pugixml would write such a character as a character reference, which
// XML 1.0 does not allow either: the file would not be well-formed.
bool Forbidden(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 32 && c != '\t' && c != '\n' && c != '\r';
}

// The text without the forbidden characters; `cleaned` tells whether any went.
std::string Allowed(std::string_view text, bool& cleaned) {
  std::string out;
  out.reserve(text.size());
  cleaned = false;
  for (char c : text) {
    if (Forbidden(c)) {
      cleaned = true;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// "a|b[2]|c[ 0 ]" into its steps; nullopt when a step is malformed.
std::optional<std::vector<Step>> ParsePath(std::string_view path) {
  std::vector<Step> steps;
  size_t start = 0;
  while (start <= path.size()) {
    size_t bar = path.find('|', start);
    if (bar == std::string_view::npos) bar = path.size();
    std::string_view part = path.substr(start, bar - start);
    Step step;
    const size_t open = part.find('[');
    if (open == std::string_view::npos) {
      step.tag = Trim(part);
    } else {
      const size_t close = part.find(']', open);
      if (close == std::string_view::npos || !Trim(part.substr(close + 1)).empty()) {
        return std::nullopt;
      }
      step.tag = Trim(part.substr(0, open));
      const std::string digits = Trim(part.substr(open + 1, close - open - 1));
      if (digits.empty() || digits.size() > 9) return std::nullopt;
      for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
      }
      step.index = std::stoul(digits);
    }
    if (step.tag.empty() || step.tag.find_first_of(" <>&\"'") != std::string::npos) {
      return std::nullopt;
    }
    step.tag = Utf8(step.tag);
    steps.push_back(std::move(step));
    start = bar + 1;
  }
  return steps;
}

// The n-th child called `tag`; made when n equals the number there is and
// `create` holds. An empty node when it is missing.
pugi::xml_node Child(pugi::xml_node parent, const Step& step, bool create) {
  size_t seen = 0;
  for (pugi::xml_node child = parent.child(step.tag.c_str()); child;
       child = child.next_sibling(step.tag.c_str())) {
    if (seen == step.index) return child;
    ++seen;
  }
  if (!create || seen != step.index) return {};
  return parent.append_child(step.tag.c_str());
}

pugi::xml_node Root(const pugi::xml_document& xml) { return xml.document_element(); }

pugi::xml_node Walk(pugi::xml_document& xml, std::string_view path, bool create) {
  pugi::xml_node node = Root(xml);
  if (!node) return {};
  const auto steps = ParsePath(path);
  if (!steps) return {};
  for (const Step& step : *steps) {
    node = Child(node, step, create);
    if (!node) return {};
  }
  return node;
}

}  // namespace

ZfXml::ZfXml() : doc_(std::make_unique<Doc>()) {}
ZfXml::~ZfXml() = default;

void ZfXml::Tag(std::string_view tag) {
  pugi::xml_node root = Root(doc_->xml);
  if (!root) {
    pugi::xml_node decl = doc_->xml.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    root = doc_->xml.append_child(pugi::node_element);
  }
  root.set_name(Utf8(tag).c_str());
}

void ZfXml::AddAttribute(std::string_view name, std::string_view value) {
  pugi::xml_node root = Root(doc_->xml);
  if (!root) {
    Tag("root");
    root = Root(doc_->xml);
  }
  root.append_attribute(Utf8(name).c_str()) = Utf8(value).c_str();
}

bool ZfXml::UpdateChildContent(std::string_view path, std::string_view text) {
  pugi::xml_node node = Walk(doc_->xml, path, true);
  if (!node) return false;
  bool cleaned = false;
  const std::string allowed = Allowed(text, cleaned);
  if (cleaned) cleaned_.emplace_back(path);
  return node.text().set(Utf8(allowed).c_str());
}

bool ZfXml::UpdateAttrAt(std::string_view path, bool create, std::string_view name,
                         std::string_view value) {
  pugi::xml_node node = Walk(doc_->xml, path, create);
  if (!node) return false;
  const std::string key = Utf8(name);
  pugi::xml_attribute attr = node.attribute(key.c_str());
  if (!attr) attr = node.append_attribute(key.c_str());
  bool cleaned = false;
  const std::string allowed = Allowed(value, cleaned);
  if (cleaned) cleaned_.push_back(std::string(path) + "@" + std::string(name));
  return attr.set_value(Utf8(allowed).c_str());
}

std::string ZfXml::GetChildContent(std::string_view path) const {
  pugi::xml_node node = Walk(doc_->xml, path, false);
  if (!node) return {};
  return plat::text::Utf8ToCp1252(node.text().get());
}

std::string ZfXml::GetXml() const {
  std::ostringstream out;
  unsigned flags = pugi::format_indent;
  if (emit_bom_) flags |= pugi::format_write_bom;
  doc_->xml.save(out, "  ", flags, pugi::encoding_utf8);
  return out.str();
}

bool ZfXml::SaveXml(std::string_view system_path) const {
  if (!Root(doc_->xml)) return false;
  return plat::os::WriteFileAtomic(system_path, GetXml()).ok();
}

void ZfXml::Clear() {
  doc_->xml.reset();
  cleaned_.clear();
}

std::vector<std::string> ZfXml::TakeCleanedPaths() {
  std::vector<std::string> paths;
  paths.swap(cleaned_);
  return paths;
}

}  // namespace juv
