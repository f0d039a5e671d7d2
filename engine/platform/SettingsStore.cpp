/*
 * Keeps typed settings in a sorted in-memory map and mirrors them in one small text file,
 * rewritten whole after a change. Reads go through find(), which makes sure the file has been
 * loaded, and then convert the stored text to the type asked for. Writes go through set(), which
 * updates the map and then calls save(). A file that fails to read or parse is moved aside by
 * setAside(), and the store starts empty. While that move has not succeeded, save() refuses to
 * write, so the map and the file can differ until a later save or flush() succeeds.
 */
#include "engine/platform/SettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"

namespace qe {
namespace {

constexpr const char* kFileName = "settings.txt";
// parse() compares this line byte for byte and the checksum covers it, so changing it makes
// existing files count as damaged.
constexpr const char* kHeader = "qarvo-settings 1\n";
constexpr const char* kTag = "settings";
// A store holds a few hundred bytes; anything near this is not one (a link to /dev/zero, a
// runaway file) and must not be read whole into memory.
constexpr off_t kMaxFileBytes = 1 << 20;

// A function-local static is built on first use, so the store does not depend on the order in
// which other globals are initialised.
std::unique_ptr<SettingsStore>& instance() {
  static std::unique_ptr<SettingsStore> p;
  return p;
}

// The standard reflected CRC-32, with its table built on the first call. The text "123456789"
// gives cbf43926, a handy check after touching this.
uint32_t crc32(const char* data, size_t n) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Space separates the fields of an entry and newline ends it, so neither may appear raw. "a b"
// becomes "a\sb", and because the backslash itself is doubled, a literal "\s" in the input also
// comes back unchanged.
void escape(std::string& out, const std::string& s) {
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case ' ': out += "\\s"; break;
      default: out += c;
    }
  }
}

// Reverses escape(). A backslash at the very end or before an unknown letter fails, and out may
// then hold a partial result.
bool unescape(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c != '\\') { out += c; continue; }
    if (++i >= in.size()) return false;
    switch (in[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 's': out += ' '; break;
      default: return false;
    }
  }
  return true;
}

// The whole text must be the number: "12x", " 12", "+12" and the out-of-range "2147483648" all
// fail.
bool parseInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// from_chars ignores the locale, so the decimal separator is a point whatever the process has set.
// It also accepts "inf" and "nan", which callers have to expect.
bool parseFloat(std::string_view s, float& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// "end <n> <crc>": a decimal count, then one to eight hexadecimal digits.
bool parseEndLine(std::string_view line, size_t& n, uint32_t& crc) {
  // The caller has already matched the four characters "end ", so this stays within the line.
  const char* p = line.data() + 4;  // past "end "
  const char* e = line.data() + line.size();
  auto count = std::from_chars(p, e, n);
  // The end test comes before the dereference, because the count may run up to the last character
  // of the line.
  if (count.ec != std::errc() || count.ptr == e || *count.ptr != ' ') return false;
  p = count.ptr + 1;
  // Eight hexadecimal digits fill 32 bits exactly, so the number cannot overflow.
  if (e - p < 1 || e - p > 8) return false;
  auto sum = std::from_chars(p, e, crc, 16);
  return sum.ec == std::errc() && sum.ptr == e;
}

// Gatekeeper for loaded entries: an unknown type letter or text that does not fit its type rejects
// the file, so numbers and booleans in the map parse later.
bool validValue(char type, const std::string& text) {
  int i;
  float f;
  switch (type) {
    case 'i': return parseInt(text, i);
    case 'b': return text == "true" || text == "false";
    case 'f': return parseFloat(text, f);
    case 's': return true;
    default: return false;
  }
}

// to_chars writes the shortest text that reads back as the same float, so 0.1f is stored as "0.1".
// It adds no terminating zero, hence the length taken from r.ptr.
std::string floatText(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

bool mkdirs(const std::string& dir) {
  if (dir.empty()) return false;
  std::string cur;
  size_t pos = 0;
  while (pos != std::string::npos) {
    // Searching from pos + 1 skips a leading slash. For "/a/b" the passes create "/a" and then
    // "/a/b", the last one when find() returns npos and substr() takes the whole path.
    pos = dir.find('/', pos + 1);
    cur = dir.substr(0, pos);
    if (cur.empty()) continue;
    if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also reported when a plain file has the name, so the result is checked to be a
  // directory.
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file's bytes, or false with why it is no store file. `missing` when there is none (a
// first run). Anything but a regular file is refused without reading it, and without
// waiting: a FIFO opened for reading would wait for a writer for ever.
bool readStoreFile(const std::string& path, std::string& text, std::string& error, bool& missing) {
  missing = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // ENOTDIR means a parent in the path is not a folder, so no store can exist there and there is
    // nothing to set aside.
    missing = errno == ENOENT || errno == ENOTDIR;
    error = std::string("cannot open (") + std::strerror(errno) + ")";
    return false;
  }
  // Checking the open descriptor rather than the path ensures that the file examined is the one
  // read.
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = std::string("cannot look at it (") + std::strerror(errno) + ")";
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a regular file (a pipe, a device or a socket)";
  } else if (st.st_size > kMaxFileBytes) {
    error = "larger than 1 MiB, no settings file";
  } else {
    char buf[8192];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        error = std::string("read error (") + std::strerror(errno) + ")";
        break;
      }
      text.append(buf, static_cast<size_t>(n));
      if (text.size() > static_cast<size_t>(kMaxFileBytes)) {  // grew while read
        error = "larger than 1 MiB, no settings file";
        break;
      }
    }
  }
  ::close(fd);
  // An empty error is the success signal, so the caller must pass in an empty string.
  return error.empty();
}

// write() may accept fewer bytes than asked, so this continues from the offset reached. On failure
// errno is left for the caller to report.
bool writeAll(int fd, const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    ssize_t n = ::write(fd, s.data() + off, s.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    off += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore* SettingsStore::getInstance() {
  if (!instance()) instance().reset(new SettingsStore());
  return instance().get();
}

// Pointers obtained earlier from getInstance() are invalid after this; the next call there builds
// a new object.
void SettingsStore::destroyInstance() { instance().reset(); }

// Returns an absolute path, or an empty string when neither source gives one.
std::string SettingsStore::homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  // No HOME (a service, a cron job, `env -i`): the password database knows the user's.
  std::vector<char> buf(16384);
  // The strings in pw point into buf, so the result must be copied into a std::string before buf
  // goes away.
  struct passwd pw, *found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

std::string SettingsStore::defaultDirectory() {
  // The XDG base-directory rules: a relative XDG_DATA_HOME is invalid and ignored, as any
  // folder relative to wherever the game happened to be started from would be.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/qarvo";
  const std::string home = homeDirectory();
  return home.empty() ? std::string() : home + "/.local/share/qarvo";
}

// An empty dir selects the default one. Entries held only in memory are dropped, not carried over
// to the new directory.
void SettingsStore::setDirectory(const std::string& dir) {
  dir_ = dir.empty() ? defaultDirectory() : dir;
  entries_.clear();
  load();
}

std::string SettingsStore::getFilePath() const {
  // load() fills in an empty dir_, so it has to run before the path is put together.
  ensureLoaded();
  return dir_ + "/" + kFileName;
}

// --- the file --------------------------------------------------------------------------

std::string SettingsStore::serialize(const std::map<std::string, Entry>& entries) {
  // Map order makes equal contents give equal bytes. A single integer lives = 3 yields the header,
  // "i lives 3" and an end line with count 1 and the checksum of everything before it.
  std::string body = kHeader;
  for (const auto& [key, e] : entries) {
    body += e.type;
    body += ' ';
    escape(body, key);
    body += ' ';
    // Only strings need escaping here: the text of the other types has no spaces, backslashes or
    // line breaks.
    if (e.type == 's') escape(body, e.text);
    else body += e.text;
    body += '\n';
  }
  char tail[64];
  std::snprintf(tail, sizeof tail, "end %zu %08x\n", entries.size(), crc32(body.data(), body.size()));
  return body + tail;
}

// All or nothing: out holds entries only when the result is true, and each failure leaves it empty
// with the cause in error.
bool SettingsStore::parse(const std::string& text, std::map<std::string, Entry>& out, std::string& error) {
  out.clear();
  const size_t headerLen = std::strlen(kHeader);
  if (text.compare(0, headerLen, kHeader) != 0) {
    error = text.empty() ? "empty file" : "not a settings file (bad first line)";
    return false;
  }
  size_t pos = headerLen;
  int lineNo = 1;
  while (true) {
    ++lineNo;
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) {
      error = "line " + std::to_string(lineNo) + ": cut short (no end line)";
      out.clear();
      return false;
    }
    std::string_view line(text.data() + pos, nl - pos);
    // This cannot be mistaken for an entry, whose second character must be a space.
    if (line.rfind("end ", 0) == 0) {
      size_t n = 0;
      uint32_t crc = 0;
      if (!parseEndLine(line, n, crc)) {
        error = "line " + std::to_string(lineNo) + ": bad end line";
        out.clear();
        return false;
      }
      if (nl + 1 != text.size()) {
        error = "data after the end line";
        out.clear();
        return false;
      }
      if (n != out.size()) {
        error = "end line counts " + std::to_string(n) + " entries, file has " + std::to_string(out.size());
        out.clear();
        return false;
      }
      // pos still marks the start of the end line, so this covers the same bytes that serialize()
      // summed.
      if (crc != crc32(text.data(), pos)) {
        error = "checksum mismatch";
        out.clear();
        return false;
      }
      return true;
    }
    // "<type> <key> <value>"
    if (line.size() < 3 || line[1] != ' ') {
      error = "line " + std::to_string(lineNo) + ": malformed entry";
      out.clear();
      return false;
    }
    char type = line[0];
    // Spaces inside a key are escaped, so the first one from index 2 ends it. In "i lives 3" that
    // is index 7, giving the key "lives" and the value "3".
    size_t sp = line.find(' ', 2);
    if (sp == std::string_view::npos) {
      error = "line " + std::to_string(lineNo) + ": entry without a value";
      out.clear();
      return false;
    }
    std::string key, value;
    if (!unescape(line.substr(2, sp - 2), key) || key.empty()) {
      error = "line " + std::to_string(lineNo) + ": bad key";
      out.clear();
      return false;
    }
    std::string_view raw = line.substr(sp + 1);
    if (type == 's') {
      if (!unescape(raw, value)) {
        error = "line " + std::to_string(lineNo) + ": bad escape in \"" + key + "\"";
        out.clear();
        return false;
      }
    } else {
      value.assign(raw);
    }
    if (!validValue(type, value)) {
      error = "line " + std::to_string(lineNo) + ": bad value for \"" + key + "\"";
      out.clear();
      return false;
    }
    // emplace() does not overwrite, so a repeated key shows up as a failed insertion.
    if (!out.emplace(key, Entry{type, value}).second) {
      error = "line " + std::to_string(lineNo) + ": \"" + key + "\" appears twice";
      out.clear();
      return false;
    }
    pos = nl + 1;
  }
}

void SettingsStore::load() const {
  // Set before anything can fail, so an absent or damaged file still counts as loaded and leaves
  // an empty, usable store.
  loaded_ = true;
  if (dir_.empty()) dir_ = defaultDirectory();
  entries_.clear();
  stuckDamaged_.clear();
  if (dir_.empty()) return;  // no home to keep saves in: the store lives in memory
  const std::string path = dir_ + "/" + kFileName;
  std::string text, error;
  bool missing = false;
  if (readStoreFile(path, text, error, missing) && parse(text, entries_, error)) return;
  entries_.clear();
  // An existing file that cannot be opened, for example for lack of permission, is handled like a
  // damaged one.
  if (!missing) setAside(path, error);
}

// Keeps a damaged file for inspection under a name no earlier one has. When that fails the
// file is left where it is and writes are refused until it can be moved, so it is never
// silently replaced.
bool SettingsStore::setAside(const std::string& path, const std::string& reason) const {
  for (int n = 1; n < 100000; ++n) {
    std::string aside = path + ".damaged-" + std::to_string(n);
    if (::access(aside.c_str(), F_OK) == 0) continue;
    // link() fails if the new name exists, where rename() would replace it, so an earlier kept
    // file cannot be lost to a race.
    if (::link(path.c_str(), aside.c_str()) == 0 && ::unlink(path.c_str()) == 0) {
      damagedPath_ = aside;
      stuckDamaged_.clear();
      log(LogPriority::Error, kTag, "%s: %s; kept as %s; starting from defaults", path.c_str(), reason.c_str(),
          aside.c_str());
      return true;
    }
    if (errno == EEXIST) continue;  // taken since the check
    // Hard links may be refused by the file system: fall back to a rename, which does
    // not overwrite here because the name was free a moment ago.
    if (::access(aside.c_str(), F_OK) != 0 && ::rename(path.c_str(), aside.c_str()) == 0) {
      damagedPath_ = aside;
      stuckDamaged_.clear();
      log(LogPriority::Error, kTag, "%s: %s; kept as %s; starting from defaults", path.c_str(), reason.c_str(),
          aside.c_str());
      return true;
    }
    break;
  }
  // A non-empty reason doubles as the flag that makes the next save() try the move again before it
  // writes.
  stuckDamaged_ = reason;
  log(LogPriority::Error, kTag, "%s: %s; could not set it aside (%s); starting from defaults, changes stay in memory",
      path.c_str(), reason.c_str(), std::strerror(errno));
  return false;
}

// Setters save at once, so this touches the disk only to retry after a failed write.
bool SettingsStore::flush() {
  ensureLoaded();
  return lastWriteOk_ || save();
}

bool SettingsStore::save() {
  ensureLoaded();
  if (dir_.empty()) {
    log(LogPriority::Error, kTag, "no save directory (no home folder): the value is kept in memory only");
    lastWriteOk_ = false;
    return false;
  }
  const std::string path = dir_ + "/" + kFileName;
  // The temporary file sits in the same directory so that the rename stays within one file system
  // and replaces the old file in a single step.
  const std::string tmp = path + ".tmp";
  const std::string data = serialize(entries_);
  // The default argument is evaluated at each call, so errno is captured before logging can change
  // it.
  auto fail = [&](const char* what, int err = errno) {
    log(LogPriority::Error, kTag, "%s: %s failed (%s); the value is kept in memory only", path.c_str(), what,
        std::strerror(err));
    lastWriteOk_ = false;
    return false;
  };
  if (!stuckDamaged_.empty() && !setAside(path, stuckDamaged_))
    return fail("moving the damaged file out of the way");
  if (!mkdirs(dir_)) return fail("creating the directory");
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("opening the temporary file");
  // The data must reach the disk before the rename; otherwise a power cut could leave the final
  // name on an incomplete file.
  if (!writeAll(fd, data) || ::fsync(fd) != 0) {
    // close() and unlink() may overwrite errno, so the original cause is saved first.
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail("writing the temporary file", err);
  }
  if (::close(fd) != 0) return fail("closing the temporary file");
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("renaming the temporary file");
  // The rename itself is durable only once the directory is flushed.
  int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failing to open or flush the directory is not an error, since the new file is already in
  // place.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  lastWriteOk_ = true;
  return true;
}

// --- typed access ----------------------------------------------------------------------

const SettingsStore::Entry* SettingsStore::find(const std::string& key) const {
  // The returned pointer refers into the map and holds until that entry is erased or the store is
  // reloaded.
  ensureLoaded();
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

void SettingsStore::set(const std::string& key, char type, std::string text) {
  ensureLoaded();
  if (key.empty()) {
    log(LogPriority::Error, kTag, "empty key refused");
    return;
  }
  // Creates the entry or overwrites it, type included, so a key can change from integer to string.
  // If saving fails the new value stays in memory.
  Entry& e = entries_[key];
  e.type = type;
  e.text = std::move(text);
  save();
}

// Converts between types: a boolean gives 1 or 0, a float is cut toward zero (2.9 gives 2), and a
// string counts if it is entirely an integer.
int SettingsStore::getIntegerForKey(const std::string& key, int def) const {
  const Entry* e = find(key);
  if (!e) return def;
  int v;
  float f;
  switch (e->type) {
    case 'i': return parseInt(e->text, v) ? v : def;
    case 'b': return e->text == "true" ? 1 : 0;
    case 'f':
      if (!parseFloat(e->text, f) || std::isnan(f)) return def;
      // INT_MAX as a float rounds up to 2147483648, so >= catches all values that do not fit. The
      // next float below, 2147483520, converts exactly. Casting an out-of-range float would be
      // undefined.
      if (f >= 2147483647.f) return INT_MAX;
      if (f <= -2147483648.f) return INT_MIN;
      return static_cast<int>(f);
    default:
      if (parseInt(e->text, v)) return v;
      log(LogPriority::Warn, kTag, "\"%s\" is not an integer; using the default", key.c_str());
      return def;
  }
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) { set(key, 'i', std::to_string(value)); }

bool SettingsStore::getBoolForKey(const std::string& key, bool def) const {
  const Entry* e = find(key);
  if (!e) return def;
  int v;
  switch (e->type) {
    case 'b': return e->text == "true";
    case 'i': return parseInt(e->text, v) ? v != 0 : def;
    // Floats land here along with strings; a stored "1" is neither word, so the default is
    // returned with a warning.
    default:
      if (e->text == "true") return true;
      if (e->text == "false") return false;
      log(LogPriority::Warn, kTag, "\"%s\" is not a boolean; using the default", key.c_str());
      return def;
  }
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) { set(key, 'b', value ? "true" : "false"); }

float SettingsStore::getFloatForKey(const std::string& key, float def) const {
  const Entry* e = find(key);
  if (!e) return def;
  float f;
  if (e->type == 'b') return e->text == "true" ? 1.f : 0.f;
  // Integers and strings share this parse. Integers beyond 2^24 may be rounded: 16777217 reads as
  // 16777216.
  if (parseFloat(e->text, f)) return f;
  log(LogPriority::Warn, kTag, "\"%s\" is not a number; using the default", key.c_str());
  return def;
}

void SettingsStore::setFloatForKey(const std::string& key, float value) { set(key, 'f', floatText(value)); }

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& def) const {
  const Entry* e = find(key);
  // The stored text is returned whatever its type, so an integer 5 gives "5" and a boolean "true"
  // or "false".
  return e ? e->text : def;
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) { set(key, 's', value); }

bool SettingsStore::hasKey(const std::string& key) const { return find(key) != nullptr; }

void SettingsStore::deleteValueForKey(const std::string& key) {
  ensureLoaded();
  // Removing an unknown key changes nothing, so the file is not rewritten.
  if (entries_.erase(key)) save();
}

// The names come out sorted, in map order, as copies that stay valid when the store changes.
std::vector<std::string> SettingsStore::keys() const {
  ensureLoaded();
  std::vector<std::string> out;
  for (const auto& [k, e] : entries_) out.push_back(k);
  return out;
}

}  // namespace qe
