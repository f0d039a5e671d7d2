#pragma once
// The window's frame clock without vsync. Each frame is due one interval after the previous
// frame was due, not one interval after the previous frame happened to end: waits measured
// from a frame's own end pile up its lateness and the truncation of the sleep, and the
// display got long and short frames by turns. A frame that ends late keeps the rhythm (the
// next one is due sooner) while it is less than an interval late; later than that (a stall,
// a slow machine) the rhythm starts again from now instead of racing to catch up.
// Header-only over plain seconds of a steady clock, so the rhythm can be checked without one.

namespace qarvo_host {

class FramePacer {
 public:
  // When the next frame is due, called once a frame as it ends at `now`.
  double next(double now, double interval) {
    if (due_ < 0 || interval != interval_) due_ = now;  // the first frame, or a new rate
    interval_ = interval;
    due_ += interval;
    if (due_ < now - interval) due_ = now;  // start again, at once
    if (due_ > now + interval) due_ = now + interval;
    return due_;
  }

  // Seconds a logic step of `step` owes for `elapsed` seconds of clock since the last
  // display frame: exactly one step when the frame took one step's time give or take the
  // clock's jitter, so a display paced at the step's rate runs one step every frame instead
  // of none on one frame and two on the next whenever the remainder sits near a whole step.
  static double snapToStep(double elapsed, double step) {
    return elapsed > step - kSnap && elapsed < step + kSnap ? step : elapsed;
  }
  static constexpr double kSnap = 0.00025;

 private:
  double due_ = -1;
  double interval_ = 0;
};

}  // namespace qarvo_host
