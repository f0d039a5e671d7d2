#pragma once
// The window's frame clock without vsync. Each swap is due one interval after the previous
// swap was due, not one interval after the previous frame happened to end: waits measured
// from a frame's own end pile up its lateness and the truncation of the sleep, and the
// display got long and short frames by turns. A swap that comes late is made up by the next
// ones, each at most 2 ms sooner, so the rate holds without a burst of short frames; a frame
// more than an interval late (a stall) starts the rhythm again instead of racing to catch up.
//
// A frame's work varies (a busier battle, the decoder's upload), so the picture is finished
// first and the swap waits for its due time; the frame starts a lead before that time, the
// longest work of the recent frames and a margin, so input is read as late as still lets the
// picture be ready.
// Header-only over plain seconds of a steady clock, so the rhythm can be checked without one.
#include <algorithm>
#include <array>
#include <cstddef>

namespace qarvo_host {

class FramePacer {
 public:
  // Called as a swap is made at `now`: when the next swap is due.
  double next(double now, double interval) {
    if (grid_ < 0 || interval != interval_) grid_ = now;  // the first frame, or a new rate
    interval_ = interval;
    grid_ += interval;
    // More than a frame behind (a stall), or ahead of the clock: the rhythm starts again.
    if (grid_ < now || grid_ > now + interval) grid_ = now + interval;
    // Behind the rhythm by less than that, the next swaps make it up, at most kCatchUp each,
    // so a late frame is not followed by a burst of short ones.
    due_ = std::max(grid_, now + interval - kCatchUp);
    return due_;
  }
  // When the coming swap is due (negative before the first swap).
  double due() const { return due_; }

  // The seconds a frame took from its start to a finished picture.
  void frameWork(double seconds) {
    work_[count_++ % work_.size()] = seconds;
  }
  // How long before its swap is due a frame starts: the longest work of the last frames and
  // a margin, within one interval.
  double lead() const {
    double longest = 0;
    for (size_t i = 0; i < std::min(count_, work_.size()); ++i) longest = std::max(longest, work_[i]);
    return std::min(longest + kLeadMargin, interval_);
  }
  static constexpr double kLeadMargin = 0.0015;
  static constexpr double kCatchUp = 0.002;

  // Seconds a logic step of `step` owes for `elapsed` seconds of clock since the last
  // display frame: exactly one step when the frame took one step's time give or take the
  // clock's jitter, so a display that keeps the step's rate (vsync at 60 Hz) runs one step
  // every frame instead of none on one frame and two on the next whenever the remainder sits
  // near a whole step.
  static double snapToStep(double elapsed, double step) {
    return elapsed > step - kSnap && elapsed < step + kSnap ? step : elapsed;
  }
  static constexpr double kSnap = 0.00025;

 private:
  double grid_ = -1;  // where the rhythm says the next swap belongs
  double due_ = -1;   // when it is due: the grid, or later while a late swap is made up
  double interval_ = 0;
  std::array<double, 32> work_{};  // the last frames' work, a ring
  size_t count_ = 0;
};

}  // namespace qarvo_host
