#include "util/tabletools/dbmanu_state.h"

#include <utility>

namespace juv::dbmanu {

namespace {

MainTitleSetter& DbmanuStateTitleSetter() {
  static MainTitleSetter setter;
  return setter;
}

}  // namespace

void Enable(DbManuState& s) {
  if (s.hooks.enable) s.hooks.enable();
}
void Focus(DbManuState& s, int row) {
  if (s.hooks.focus) s.hooks.focus(row);
}
void Redraw(DbManuState& s) {
  if (s.hooks.redraw) s.hooks.redraw();
}
void Status(DbManuState& s, std::string_view text) {
  if (s.hooks.status) s.hooks.status(text);
}

MainTitleSetter SetMainTitleSetter(MainTitleSetter setter) {
  MainTitleSetter old = std::move(DbmanuStateTitleSetter());
  DbmanuStateTitleSetter() = std::move(setter);
  return old;
}

void SetMainTitle(DbManuState& s, std::string_view title) {
  s.cMainTitle = std::string(title);
  if (DbmanuStateTitleSetter()) DbmanuStateTitleSetter()(title);
}

}  // namespace juv::dbmanu
