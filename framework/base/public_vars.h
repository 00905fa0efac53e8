#pragma once
// The program-wide PUBLIC variables every subsystem reads: the data root,
// the program name, the parameter lists, the screen scale and the fonts.
// The registries of tables and windows are kept by their own modules.
//
// Thread safety: the start-up sets them on the main thread before any other
// thread starts; afterwards they are only read.

#include <array>
#include <string>
#include <vector>

#include "platform/base/value.h"

namespace juv {

// One row of aParameter or aLocalParameter.
struct ParameterEntry {
  std::string name{};
  plat::Value value{};
};

struct PublicVariables {
  std::string Tonvera = "F:";                   // data root, no trailing "\"
  std::string PRN;                              // "JUV_UTIL", or "JUV_UPD " (trailing blank)
  std::vector<ParameterEntry> aParameter;       // program INI [PARAMETER], upper-cased
  std::vector<ParameterEntry> aLocalParameter;  // local parameter file, then JUVPARAM.INI
  std::array<int, 2> DeskTopSize = {0, 0};      // {width, height} in pixels
  double SizeFaktor = 1;                        // screen scale, 1 or more
  double IconPlus = 0;                          // 0, or 1000 for the large pictures
  std::string JUVFont = "8.Arial";              // program font: size "." face
  std::string JUV_Font_Fix = "8.Courier";       // fixed-pitch font
  double FixFontPoints = 0;                     // unscaled character widths in pixels,
  double StdFontPoints = 0;                     // set by the start-up with SizeFaktor
};

PublicVariables& PublicVars();

// Gives a test fresh defaults and puts the variables back when it ends.
class PublicVarsScope {
 public:
  PublicVarsScope();
  ~PublicVarsScope();
  PublicVarsScope(const PublicVarsScope&) = delete;
  PublicVarsScope& operator=(const PublicVarsScope&) = delete;

 private:
  PublicVariables saved_;
};

}  // namespace juv
