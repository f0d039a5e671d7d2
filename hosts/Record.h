#pragma once
// A session written down as an input script: comment lines with the seed and how the
// session began, then every input event at the frame it came before, so that
// `qarvo --headless --seed N --script FILE` plays the same session again.
#include <cstdint>
#include <cstdio>
#include <string>

namespace qarvo_host {

struct Options;

class Recorder {
 public:
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // False with `error` when the file cannot be written.
  bool open(const std::string& path, std::string& error);
  // The comment lines: the seed and the options a replay must give again.
  void header(uint64_t seed, const Options& o);
  // One line "FRAME EVENT"; coordinates and values are written so they read back exactly.
  void event(uint64_t frame, const std::string& what);
  static std::string number(float v);
  // False once a write failed; `error` then says what failed, for the host to report.
  bool good() const { return good_; }
  const std::string& error() const { return error_; }

 private:
  void write(const std::string& line);

  std::string path_;
  FILE* out_ = nullptr;
  bool good_ = true;
  std::string error_;
};

}  // namespace qarvo_host
