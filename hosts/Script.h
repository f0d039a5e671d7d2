#pragma once
// Input scripts: one event a line, "FRAME verb args", in frame order, delivered just before
// frame FRAME runs. Blank lines are skipped; a word starting with '#' begins a comment.
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qarvo_host {

struct ScriptEvent {
  // LoadsRecorded: background loads complete only where Loaded lines say (a recording's
  // first line); Loaded: the oldest background load still to come completes on this frame.
  enum class Kind { TouchBegin, TouchMove, TouchEnd, KeyDown, KeyUp, Axis, Press, Background, Foreground, App,
                    LoadsRecorded, Loaded };
  uint64_t frame = 0;
  Kind kind = Kind::TouchBegin;
  float x = 0, y = 0;   // touches, in the 640 x 960 design space
  int code = 0;         // keys and axes
  float value = 1;      // key-down value (default 1), axis value
  std::string name;     // press; app: the life-cycle event's name (Lifecycle.h); loaded: the file
  int line = 0;         // where it came from, for messages
};

// What a recording's comment lines before its first event say the session began with
// (Record.h): a replay must begin the same way to play the same battle.
struct RecordingHeader {
  bool present = false;  // the first line names a recorded session
  bool seedSet = false;
  uint64_t seed = 0;
  std::string start;  // "" when the session began at the main menu
  std::vector<std::pair<std::string, std::string>> sets;
  bool invulnerable = false;
};

// Lines of one script, one at a time: `feed` turns a line (without its line break) into an
// event, or into nothing for a blank or comment line. False with `error` "FILE:LINE: reason"
// for a bad line, a line longer than kMaxLine or an event for a frame before the last one:
// scripts are read as they are played, so their events must come in frame order.
class ScriptLines {
 public:
  static constexpr size_t kMaxLine = 4096;
  explicit ScriptLines(std::string fileName = "") : fileName_(std::move(fileName)) {}
  bool feed(std::string_view line, ScriptEvent& e, bool& isEvent, std::string& error);
  // The error for a line over kMaxLine (the next line); always false.
  bool tooLong(std::string& error) const;
  // The recording's header as far as it has been read (complete once an event was read).
  const RecordingHeader& header() const { return header_; }

 private:
  void readHeaderLine(const std::string& text);

  std::string fileName_;
  RecordingHeader header_;
  bool pastHeader_ = false;
  int lineNo_ = 0;
  uint64_t lastFrame_ = 0;
};

// A whole script in memory (tests, the fuzzer).
bool parseScript(const std::string& text, const std::string& fileName,
                 std::vector<ScriptEvent>& out, std::string& error);

// A script file read as it is played, so its size costs no memory. `open` checks a regular
// file whole first (a bad line fails here, before anything plays); a directory is refused.
class ScriptReader {
 public:
  bool open(const std::string& path, std::string& error);
  // The next event; false at the end (error empty) or on a bad line (error set).
  bool next(ScriptEvent& e, std::string& error);
  // A recording's header, known once the first event has been read.
  const RecordingHeader& header() const { return lines_.header(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::ifstream in_;
  ScriptLines lines_;
};

// The whole file at once.
bool loadScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error);

}  // namespace qarvo_host
