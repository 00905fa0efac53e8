#pragma once
// The window of another program of the product family that opens one of the
// account windows (KONTO_ANSPRECHPARTNER, KONTO_DOCS) over its own account:
// what the account windows need from it. The calling program keeps the
// object alive while an account window it opened is open.
//
// Thread safety: UI thread only.

#include <functional>
#include <string>

namespace juv {

class KontoCallWindow {
 public:
  virtual ~KontoCallWindow() = default;

  // The caller's own edit mode ("READ", "WRITE", ...).
  virtual std::string CallerEditMode() const = 0;
  virtual void enable() = 0;
  virtual void disable() = 0;
  // Switches the caller's controls for its mode again.
  virtual void JUV_Enable() = 0;
  // Gives the caller the input focus; nothing by default.
  virtual void TakeFocus() {}

  // Run without arguments when a document window closes; empty: nothing.
  std::function<void()> bRefresh;
};

}  // namespace juv
