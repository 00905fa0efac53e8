#pragma once
// How the value and date helpers of this folder show their few messages.
// They take the box as a function, so they stay plain functions that a test
// drives with a scripted answer; the system passes juv::MELDUNG.

#include <functional>

#include "framework/base/meldung.h"  // MeldungArgs, key codes and pictures

namespace juv {

// Shows one message box and returns the key code of the chosen button, as
// MELDUNG does (13, 27, 272 for Alt+Q, 0 for none).
using MeldungHook = std::function<int(const MeldungArgs&)>;

}  // namespace juv
