// A progress bar on stderr for work that can run longer than a second. It is drawn only when
// stderr is a terminal and the command line did not ask for quiet, and it is cleared before any
// result line is printed so the two never run into each other.
#pragma once

#include <string>

namespace pelmora {

namespace app {

class ProgressBar {
 public:
  /// `unit` names what is counted ("levels").
  ProgressBar(int total, std::string unit);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  /// Shows `done` of the total (redrawn only when the shown percentage changes).
  void update(int done);
  /// Erases the bar; the next update draws it again. Call before printing a result line.
  void clear();
  bool shown() const { return enabled_; }

 private:
  int total_;
  std::string unit_;
  bool enabled_;
  bool drawn_ = false;
  int done_ = -1;
};

}  // namespace app

}  // namespace pelmora
