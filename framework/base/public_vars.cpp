#include "framework/base/public_vars.h"

namespace juv {

PublicVariables& PublicVars() {
  static PublicVariables vars;
  return vars;
}

PublicVarsScope::PublicVarsScope() : saved_(PublicVars()) { PublicVars() = PublicVariables{}; }

PublicVarsScope::~PublicVarsScope() { PublicVars() = saved_; }

}  // namespace juv
