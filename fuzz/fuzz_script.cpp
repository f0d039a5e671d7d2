// Feeds arbitrary text to the input-script parser. A refusal must name the file and line;
// an accepted script must come out in frame order (same-frame events in line order), and
// writing its events back as a script must read back as the same events.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Script.h"

namespace {
using qarvo_host::ScriptEvent;

// The switch has no default, so a compiler can warn when a new kind lacks a verb; a value outside
// the enum reaches the abort.
const char* verbOf(ScriptEvent::Kind k) {
  switch (k) {
    case ScriptEvent::Kind::TouchBegin: return "touch-begin";
    case ScriptEvent::Kind::TouchMove: return "touch-move";
    case ScriptEvent::Kind::TouchEnd: return "touch-end";
    case ScriptEvent::Kind::KeyDown: return "key-down";
    case ScriptEvent::Kind::KeyUp: return "key-up";
    case ScriptEvent::Kind::Axis: return "axis";
    case ScriptEvent::Kind::Press: return "press";
    case ScriptEvent::Kind::Background: return "background";
    case ScriptEvent::Kind::Foreground: return "foreground";
    case ScriptEvent::Kind::App: return "app";
    case ScriptEvent::Kind::LoadsRecorded: return "loads";
    case ScriptEvent::Kind::Loaded: return "loaded";
  }
  std::abort();
}

// Nine significant digits bring any finite float back exactly: 0.1f is written as 0.100000001.
std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// Subnormal numbers are read with a range error by some spellings of the same value, so
// they are left out of the round trip.
bool writable(float v) { return std::fpclassify(v) != FP_SUBNORMAL; }

// Leaves out line, since the rewritten script puts one event on each line and so may number them
// differently. The floats can be compared with == because infinities and NaN abort before this is
// called.
bool same(const ScriptEvent& a, const ScriptEvent& b) {
  return a.frame == b.frame && a.kind == b.kind && a.x == b.x && a.y == b.y && a.code == b.code &&
         a.value == b.value && a.name == b.name;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptEvent> events;
  std::string error;
  if (!qarvo_host::parseScript(text, "fuzz.txt", events, error)) {
    if (error.rfind("fuzz.txt:", 0) != 0) std::abort();
    return 0;
  }
  std::string again;
  bool roundTrip = true;
  for (size_t i = 0; i < events.size(); ++i) {
    const ScriptEvent& e = events[i];
    // Frames and lines both count from 1.
    if (e.frame == 0 || e.line < 1) std::abort();
    if (i > 0 && (events[i - 1].frame > e.frame || (events[i - 1].frame == e.frame && events[i - 1].line >= e.line)))
      std::abort();
    if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.value)) std::abort();
    // One subnormal number drops the comparison for the whole script, but the checks in this loop
    // still run for the remaining events.
    roundTrip = roundTrip && writable(e.x) && writable(e.y) && writable(e.value);
    again += std::to_string(e.frame) + " " + verbOf(e.kind);
    // Each kind writes only the arguments listed here. same() compares the other fields too, so
    // the parser must fill those alike in both readings.
    switch (e.kind) {
      case ScriptEvent::Kind::TouchBegin:
      case ScriptEvent::Kind::TouchMove:
      case ScriptEvent::Kind::TouchEnd: again += " " + num(e.x) + " " + num(e.y); break;
      case ScriptEvent::Kind::KeyDown: again += " " + std::to_string(e.code) + " " + num(e.value); break;
      case ScriptEvent::Kind::KeyUp: again += " " + std::to_string(e.code); break;
      case ScriptEvent::Kind::Axis: again += " " + std::to_string(e.code) + " " + num(e.value); break;
      case ScriptEvent::Kind::Press:
        // An empty name would leave the rewritten line without its argument.
        if (e.name.empty() || e.name[0] == '#') std::abort();
        again += " " + e.name;
        break;
      case ScriptEvent::Kind::App:
        if (e.name.empty()) std::abort();
        again += " " + e.name;
        break;
      case ScriptEvent::Kind::LoadsRecorded: again += " recorded"; break;
      case ScriptEvent::Kind::Loaded:
        if (e.name.empty()) std::abort();
        again += " " + e.name;
        break;
      case ScriptEvent::Kind::Background:
      case ScriptEvent::Kind::Foreground: break;
    }
    again += "\n";
  }
  if (!roundTrip) return 0;
  std::vector<ScriptEvent> back;
  // The size is compared first, so the loop below can index both lists with i. The events were
  // written in their sorted order, so the second reading must give each one the same index.
  if (!qarvo_host::parseScript(again, "again.txt", back, error) || back.size() != events.size()) std::abort();
  for (size_t i = 0; i < events.size(); ++i)
    if (!same(events[i], back[i])) std::abort();
  return 0;
}
