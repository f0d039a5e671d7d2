#include "Record.h"

#include <cerrno>
#include <cstring>

#include "Options.h"
#include "engine/base/Numbers.h"

namespace qarvo_host {

Recorder::~Recorder() {
  if (out_) std::fclose(out_);
}

bool Recorder::open(const std::string& path, std::string& error) {
  path_ = path;
  out_ = std::fopen(path.c_str(), "w");
  if (!out_) {
    error = "--record " + path + ": cannot write the file (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

void Recorder::header(uint64_t seed, const Options& o) {
  write("# qarvo session; replay: qarvo --headless --script FILE (seed, start and sets come from here)");
  write("# seed " + std::to_string(seed));
  // What the session began with, which a replay must give again (with a save directory in
  // the state this one's was in).
  if (!o.start.empty()) write("# start " + o.start);
  for (const auto& [key, value] : o.sets) write("# set " + key + "=" + value);
  if (o.invulnerable) write("# invulnerable");
}

void Recorder::event(uint64_t frame, const std::string& what) { write(std::to_string(frame) + " " + what); }

std::string Recorder::number(float v) {
  // Nine significant digits bring a float back bit for bit.
  return qe::formatGeneral(static_cast<double>(v), 9);
}

void Recorder::write(const std::string& line) {
  if (!out_ || !good_) return;
  // Flushed a line at a time: a session that crashes or is killed keeps what it recorded.
  if (std::fputs(line.c_str(), out_) < 0 || std::fputc('\n', out_) == EOF || std::fflush(out_) != 0) {
    good_ = false;
    error_ = "--record " + path_ + ": cannot write (" + std::strerror(errno) + "); recording stops here";
  }
}

}  // namespace qarvo_host
