#pragma once
// ProgramEnd: the end of the program, thrown by APPQUIT through the responder
// and caught at the top of main (and of every thread) and by tests.
// It is deliberately not a std::exception: recovery sections that catch
// std::exception must not stop the program from ending.

namespace juv {

class ProgramEnd {
 public:
  explicit ProgramEnd(int exit_code = 0) : exit_code_(exit_code) {}
  int exit_code() const { return exit_code_; }

 private:
  int exit_code_;
};

}  // namespace juv
