#include "framework/base/main_window_config.h"

namespace juv {

MainWindowConfig& oMainWindow() {
  static MainWindowConfig config;
  return config;
}

MainWindowConfigScope::MainWindowConfigScope() : saved_(oMainWindow()) {
  oMainWindow() = MainWindowConfig{};
}

MainWindowConfigScope::~MainWindowConfigScope() { oMainWindow() = saved_; }

}  // namespace juv
