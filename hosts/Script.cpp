/*
 * Turns input scripts into events. ScriptLines takes one line at a time and carries what spans
 * lines: the line number, the last frame and the recording's header. parseScript and ScriptReader
 * both feed it, so text in memory and files follow the same rules, and an instance must get one
 * script's lines in order from the first. ScriptReader checks a regular file in a first pass, then
 * rewinds and hands out its events one by one; loadScript collects them in a vector.
 */
#include "Script.h"

#include "Lifecycle.h"
#include "engine/base/Numbers.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qarvo_host {

namespace {

// Infinities and NaN are refused even where the parser reads them, so an event's numbers are
// finite.
bool toFloat(const std::string& s, float& out) {
  float v = 0;
  if (!qe::parseNumber(s, v) || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool toInt(const std::string& s, int& out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || errno || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// With only digits let through, strtoull cannot meet a sign, a space or trailing text, which
// leaves overflow and zero to refuse.
bool toFrame(const std::string& s, uint64_t& out) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  errno = 0;
  unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
  if (errno || v == 0) return false;
  out = v;
  return true;
}

}  // namespace

// "# qarvo session ..." first, then "# seed N", "# start NAME", "# set KEY=VALUE" and
// "# invulnerable" lines, as Recorder::header writes them.
void ScriptLines::readHeaderLine(const std::string& text) {
  // Only the very first line can mark a recording. If it is blank, an event or another comment,
  // `present` stays false and later "# seed" or "# set" lines are plain comments.
  if (lineNo_ == 1) {
    header_.present = text.rfind("# qarvo session", 0) == 0;
    return;
  }
  if (!header_.present) return;
  auto after = [&text](const char* prefix, std::string& rest) {
    if (text.rfind(prefix, 0) != 0) return false;
    rest = text.substr(std::string_view(prefix).size());
    return true;
  };
  std::string rest;
  if (after("# seed ", rest)) {
    // from_chars stores what it could read even when text follows: "# seed 12x" leaves 12 in
    // `seed` with seedSet false. So `seed` counts only when seedSet is true.
    auto r = std::from_chars(rest.data(), rest.data() + rest.size(), header_.seed);
    header_.seedSet = !rest.empty() && r.ec == std::errc() && r.ptr == rest.data() + rest.size();
  } else if (after("# start ", rest)) {
    header_.start = rest;
  } else if (after("# set ", rest)) {
    // The value is kept as text and not checked here; a line without '=' is passed over.
    const size_t eq = rest.find('=');
    if (eq != std::string::npos) header_.sets.emplace_back(rest.substr(0, eq), rest.substr(eq + 1));
  } else if (text == "# invulnerable") {
    header_.invulnerable = true;
  }
}

// There are three outcomes: true with isEvent set, true without it for a blank or comment line,
// and false with `error` set. Line number, last frame and header carry over to the next call.
bool ScriptLines::feed(std::string_view line, ScriptEvent& e, bool& isEvent, std::string& error) {
  isEvent = false;
  ++lineNo_;
  std::string text(line);
  // Files with CRLF line ends leave the '\r' on the line, where it would show up in header values
  // such as the start name.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (!pastHeader_ && !text.empty() && text[0] == '#') readHeaderLine(text);
  std::istringstream ls(text);
  std::vector<std::string> w;
  // A word starting with '#' begins a comment, on a line of its own or after an event.
  for (std::string t; ls >> t && t[0] != '#';) w.push_back(t);
  if (w.empty()) return true;

  auto fail = [&](const std::string& why) {
    error = fileName_ + ":" + std::to_string(lineNo_) + ": " + why + " in '" + text + "'";
    return false;
  };
  // Callers pass the same event again and again, so it is reset to keep a name or value of the
  // line before from leaking into this one.
  e = ScriptEvent{};
  e.line = lineNo_;
  if (!toFrame(w[0], e.frame)) return fail("'" + w[0] + "' is not a frame number (frames count from 1)");
  if (w.size() < 2) return fail("missing event after the frame number");
  const std::string& verb = w[1];
  const size_t args = w.size() - 2;
  // Counts only the words after the frame and the verb. Each branch calls it before it touches
  // w[2] or beyond, which keeps those reads in range.
  auto expectArgs = [&](size_t lo, size_t hi, const char* shape) {
    if (args < lo || args > hi) {
      fail(std::string("expected '") + shape + "'");
      return false;
    }
    return true;
  };

  if (verb == "touch-begin" || verb == "touch-move" || verb == "touch-end") {
    if (!expectArgs(2, 2, "FRAME touch-... X Y")) return false;
    e.kind = verb == "touch-begin" ? ScriptEvent::Kind::TouchBegin
             : verb == "touch-move" ? ScriptEvent::Kind::TouchMove
                                    : ScriptEvent::Kind::TouchEnd;
    if (!toFloat(w[2], e.x) || !toFloat(w[3], e.y)) return fail("coordinates must be numbers");
  } else if (verb == "key-down") {
    if (!expectArgs(1, 2, "FRAME key-down CODE [VALUE]")) return false;
    e.kind = ScriptEvent::Kind::KeyDown;
    if (!toInt(w[2], e.code)) return fail("key code must be an integer");
    // Without a second argument the value stays at ScriptEvent's default of 1, a full press.
    if (args == 2 && !toFloat(w[3], e.value)) return fail("key value must be a number");
  } else if (verb == "key-up") {
    if (!expectArgs(1, 1, "FRAME key-up CODE")) return false;
    e.kind = ScriptEvent::Kind::KeyUp;
    e.value = 0;
    if (!toInt(w[2], e.code)) return fail("key code must be an integer");
  } else if (verb == "axis") {
    if (!expectArgs(2, 2, "FRAME axis CODE VALUE")) return false;
    e.kind = ScriptEvent::Kind::Axis;
    if (!toInt(w[2], e.code)) return fail("axis code must be an integer");
    if (!toFloat(w[3], e.value)) return fail("axis value must be a number");
  } else if (verb == "press") {
    if (!expectArgs(1, 1, "FRAME press NAME")) return false;
    e.kind = ScriptEvent::Kind::Press;
    e.name = w[2];
  } else if (verb == "background" || verb == "foreground") {
    if (!expectArgs(0, 0, "FRAME background|foreground")) return false;
    e.kind = verb == "background" ? ScriptEvent::Kind::Background : ScriptEvent::Kind::Foreground;
  } else if (verb == "app") {
    if (!expectArgs(1, 1, "FRAME app EVENT")) return false;
    e.kind = ScriptEvent::Kind::App;
    // Needed only to check the name; the event carries the name itself.
    AppEvent known;
    if (!appEventFromName(w[2], known)) {
      std::string names;
      for (const auto& n : kAppEventNames) names += std::string(names.empty() ? "" : ", ") + n.name;
      return fail("unknown app event '" + w[2] + "' (known: " + names + ")");
    }
    e.name = w[2];
  } else if (verb == "loads") {
    if (!expectArgs(1, 1, "FRAME loads recorded") || w[2] != "recorded") return fail("expected 'FRAME loads recorded'");
    e.kind = ScriptEvent::Kind::LoadsRecorded;
  } else if (verb == "loaded") {
    if (args < 1) return fail("expected 'FRAME loaded FILE'");
    e.kind = ScriptEvent::Kind::Loaded;
    // A file name may hold spaces; they come back as one each.
    for (size_t i = 2; i < w.size(); ++i) e.name += (i > 2 ? " " : "") + w[i];
  } else {
    return fail("unknown event '" + verb + "'");
  }
  // The file is read as it is played, so it cannot go back in time.
  if (e.frame < lastFrame_)
    return fail("frame " + std::to_string(e.frame) + " comes after frame " + std::to_string(lastFrame_) +
                " (events must be in frame order)");
  // Equal frames are fine, so one frame can have several events: 5, 5, 7 passes and 5, 7, 6 fails
  // at the 6. pastHeader_ ends the header here, so a later "# set" line changes nothing.
  lastFrame_ = e.frame;
  isEvent = true;
  pastHeader_ = true;
  return true;
}

// The long line was never fed, so lineNo_ still counts the line before it; hence the + 1.
bool ScriptLines::tooLong(std::string& error) const {
  error = fileName_ + ":" + std::to_string(lineNo_ + 1) + ": a line longer than " + std::to_string(kMaxLine) +
          " characters";
  return false;
}

// On a bad line `out` keeps the events read before it, so the result must be checked before they
// are used.
bool parseScript(const std::string& text, const std::string& fileName, std::vector<ScriptEvent>& out,
                 std::string& error) {
  out.clear();
  ScriptLines lines(fileName);
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // A last line without a break ends the loop after it is read, and a break at the very end adds
    // no empty line.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.size() > ScriptLines::kMaxLine) return lines.tooLong(error);
    ScriptEvent e;
    bool isEvent = false;
    if (!lines.feed(line, e, isEvent, error)) return false;
    if (isEvent) out.push_back(std::move(e));
  }
  return true;
}

bool ScriptReader::open(const std::string& path, std::string& error) {
  path_ = path;
  std::error_code ec;
  // Tested first because opening a directory for reading can succeed on some systems and fail only
  // at the read.
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ": a directory, not a script";
    return false;
  }
  in_.open(path, std::ios::binary);
  if (!in_) {
    error = path + ": cannot open the script";
    return false;
  }
  lines_ = ScriptLines(path);
  // A file is checked whole before the run, so a bad line is a bad command line (nothing
  // has played yet); a pipe can only be read once and is checked as it is played.
  if (std::filesystem::is_regular_file(path, ec)) {
    ScriptEvent e;
    // Runs only for its checks; the events are dropped. `next` returns false both at the end and
    // on a bad line, so `error` decides which it was.
    while (next(e, error)) {
    }
    if (!error.empty()) return false;
    // seekg does nothing on a stream in a failed state, so the flags are cleared before it.
    in_.clear();
    in_.seekg(0);
    // The check pass left its last frame behind, and the first event of the real pass would be
    // refused as going back in time. The header starts afresh too, so it is empty after `open`
    // until `next` has read up to the first event.
    lines_ = ScriptLines(path);
  }
  return true;
}

// Characters are taken one by one instead of with getline, so a line without a break cannot grow
// beyond kMaxLine in memory. A line of exactly 4096 characters passes; one more is an error.
bool ScriptReader::next(ScriptEvent& e, std::string& error) {
  error.clear();
  std::string line;
  for (;;) {
    line.clear();
    std::streambuf* buf = in_.rdbuf();
    int c = 0;
    while ((c = buf->sbumpc()) != std::char_traits<char>::eof() && c != '\n') {
      if (line.size() == ScriptLines::kMaxLine) return lines_.tooLong(error);
      line += static_cast<char>(c);
    }
    if (c == std::char_traits<char>::eof() && line.empty()) {
      if (in_.bad()) error = path_ + ": cannot read the script";
      return false;
    }
    bool isEvent = false;
    if (!lines_.feed(line, e, isEvent, error)) return false;
    if (isEvent) return true;
    // A last line without a break was still fed above; if it held no event, the script ends here
    // with `error` empty.
    if (c == std::char_traits<char>::eof()) return false;
  }
}

// A regular file is parsed twice, once by `open` and once here. When a pipe turns out bad halfway,
// `out` holds the events before the bad line.
bool loadScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error) {
  out.clear();
  ScriptReader reader;
  if (!reader.open(path, error)) return false;
  for (ScriptEvent e; reader.next(e, error);) out.push_back(e);
  return error.empty();
}

}  // namespace qarvo_host
