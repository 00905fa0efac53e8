#include "platform/table/table_context.h"

#include <string>
#include <vector>

namespace plat::table {
namespace {

std::string ContextUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

std::vector<std::unique_ptr<TableContext>>& ThreadContexts() {
  thread_local std::vector<std::unique_ptr<TableContext>> contexts;
  return contexts;
}

}  // namespace

TableContext::TableContext() = default;
TableContext::~TableContext() { (void)CloseAll(); }

WorkArea* TableContext::At(int number) {
  if (number < 1 || number > kMaxWorkAreas) return nullptr;
  return areas_[number].get();
}

int TableContext::Number(std::string_view alias) const {
  const std::string wanted = ContextUpperAscii(alias);
  for (int i = 1; i <= kMaxWorkAreas; ++i) {
    if (areas_[i] && areas_[i]->alias() == wanted) return i;
  }
  return 0;
}

WorkArea* TableContext::Find(std::string_view alias) { return At(Number(alias)); }

int TableContext::LowestFree() const {
  for (int i = 1; i <= kMaxWorkAreas; ++i) {
    if (!areas_[i]) return i;
  }
  return 0;
}

Result<int> TableContext::Use(const OpenOptions& options, int number) {
  if (number == 0) number = LowestFree();
  if (number < 1 || number > kMaxWorkAreas) {
    return Status::InvalidArgument("no free work area");
  }
  const std::string alias =
      ContextUpperAscii(options.alias.empty() ? options.path.stem().string() : options.alias);
  const int holder = Number(alias);
  if (holder != 0 && holder != number) return Status::Exists("alias " + alias + " in use");
  Status s = Close(number);
  if (!s.ok()) return s;
  Result<std::unique_ptr<WorkArea>> area = WorkArea::Open(options);
  if (!area.ok()) return area.status();
  areas_[number] = std::move(*area);
  current_ = number;
  return number;
}

Status TableContext::Select(int number) {
  if (number == 0) number = LowestFree();
  if (number < 1 || number > kMaxWorkAreas) {
    return Status::InvalidArgument("no work area " + std::to_string(number));
  }
  current_ = number;
  return Status::Ok();
}

Status TableContext::Select(std::string_view alias) {
  const int number = Number(alias);
  if (number == 0) return Status::NotFound("alias " + std::string(alias) + " not in use");
  current_ = number;
  return Status::Ok();
}

Status TableContext::Close(int number) {
  if (number < 1 || number > kMaxWorkAreas || !areas_[number]) return Status::Ok();
  Status s = areas_[number]->Close();
  areas_[number].reset();
  return s;
}

Status TableContext::Close(std::string_view alias) {
  const int number = Number(alias);
  if (number == 0) return Status::NotFound("alias " + std::string(alias) + " not in use");
  return Close(number);
}

Status TableContext::CloseAll() {
  Status first;
  for (int i = 1; i <= kMaxWorkAreas; ++i) {
    Status s = Close(i);
    if (first.ok() && !s.ok()) first = s;
  }
  current_ = 1;
  return first;
}

TableContext& CurrentTableContext() {
  auto& contexts = ThreadContexts();
  if (contexts.empty()) contexts.push_back(std::make_unique<TableContext>());
  return *contexts.back();
}

ContextScope::ContextScope() { ThreadContexts().push_back(std::make_unique<TableContext>()); }

ContextScope::~ContextScope() {
  auto& contexts = ThreadContexts();
  if (!contexts.empty()) contexts.pop_back();
}

}  // namespace plat::table
