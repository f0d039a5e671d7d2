#pragma once
// Input scripts: one event a line, "FRAME verb args", delivered just before frame FRAME
// runs. Blank lines and lines starting with '#' are skipped.
#include <cstdint>
#include <string>
#include <vector>

namespace qarvo_host {

struct ScriptEvent {
  enum class Kind { TouchBegin, TouchMove, TouchEnd, KeyDown, KeyUp, Axis, Press, Background, Foreground };
  uint64_t frame = 0;
  Kind kind = Kind::TouchBegin;
  float x = 0, y = 0;   // touches, in the 640 x 960 design space
  int code = 0;         // keys and axes
  float value = 1;      // key-down value (default 1), axis value
  std::string name;     // press
  int line = 0;         // where it came from, for messages
};

// Events sorted by frame (stable: same-frame events keep their order). False with `error`
// "FILE:LINE: reason" on the first bad line.
bool parseScript(const std::string& text, const std::string& fileName,
                 std::vector<ScriptEvent>& out, std::string& error);
bool loadScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error);

}  // namespace qarvo_host
