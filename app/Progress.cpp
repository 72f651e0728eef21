/*
 * Redraws one stderr line in place, using a carriage return and an erase-to-end-of-line sequence;
 * whether to draw at all is settled once, in the constructor.
 */
#include "app/Progress.h"

#include <unistd.h>

#include <cstdio>

#include "app/Command.h"

namespace pelmora {

namespace app {

ProgressBar::ProgressBar(int total, std::string unit)
    : total_(total), unit_(std::move(unit)), enabled_(::isatty(2) != 0 && verbosity() != Verbosity::Quiet) {}

ProgressBar::~ProgressBar() { clear(); }

void ProgressBar::update(int done) {
  if (!enabled_) return;
  const int percent = total_ > 0 ? done * 100 / total_ : 100;
  const int shownPercent = total_ > 0 && done_ >= 0 ? done_ * 100 / total_ : -1;
  // done_ is the last count drawn, not the last one passed in: with a total of 300, 3 draws 1%, 4
  // is skipped and 6 draws 2%. The final count is drawn even at an unchanged percentage.
  if (drawn_ && percent == shownPercent && done != total_) return;
  done_ = done;
  const int width = 30, filled = percent * width / 100;
  // Results go to stdout; flush them first so the bar is drawn below them.
  std::fflush(stdout);
  std::fprintf(stderr, "\r[%s%s] %3d%% %d/%d %s\033[K", std::string(filled, '#').c_str(),
               std::string(width - filled, '.').c_str(), percent, done, total_, unit_.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressBar::clear() {
  if (!drawn_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace app

}  // namespace pelmora
