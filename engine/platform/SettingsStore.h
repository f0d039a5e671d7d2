#pragma once
// The persistent key-value store: the game's only save.
//
// Every write is durable when the call returns: the whole store is written to a temporary
// file, flushed and fsync'ed, renamed over the old file, and the directory is fsync'ed.
// A damaged or unreadable file is set aside as "<file>.damaged-<n>" (never overwritten),
// an error line is logged, and the store starts from defaults. If it cannot be moved, it
// stays in place and writes are refused (kept in memory) rather than replace it.
//
// File format (UTF-8 text, "settings.txt" in the store's directory):
//   qarvo-settings 1
//   <type> <key> <value>        one line per key, sorted by key; type is i, b, f or s
//   end <n> <crc>               n = number of entries, crc = CRC-32 (hex) of all lines above
// Keys and string values are written with \\, \n, \t, \s (space) escapes; floats in the
// shortest text that reads back to the same float.
#include <map>
#include <string>
#include <vector>

namespace qe {

class SettingsStore {
 public:
  static SettingsStore* getInstance();
  // Forgets the instance (tests; the next getInstance reads the directory again).
  static void destroyInstance();

  // Where the store lives; the host sets it before first use. Default:
  // $XDG_DATA_HOME/qarvo, else ~/.local/share/qarvo. Created when missing. Reloads.
  // Without any home (see defaultDirectory) the store keeps its values in memory only.
  void setDirectory(const std::string& dir);
  const std::string& getDirectory() const { ensureLoaded(); return dir_; }
  std::string getFilePath() const;
  // Path of the last damaged file set aside in this process ("" if none).
  const std::string& getLastDamagedPath() const { return damagedPath_; }
  // The user's place for the saves by the XDG base-directory rules: $XDG_DATA_HOME/qarvo
  // when XDG_DATA_HOME is an absolute path (a relative one is ignored), else
  // <home>/.local/share/qarvo; "" when the user has no home at all.
  static std::string defaultDirectory();
  // HOME when it is an absolute path, else the password database's home of this user; ""
  // when neither has one.
  static std::string homeDirectory();

  int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
  void setIntegerForKey(const std::string& key, int value);
  bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
  void setBoolForKey(const std::string& key, bool value);
  float getFloatForKey(const std::string& key, float defaultValue = 0.f) const;
  void setFloatForKey(const std::string& key, float value);
  std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
  void setStringForKey(const std::string& key, const std::string& value);
  bool hasKey(const std::string& key) const;
  void deleteValueForKey(const std::string& key);
  std::vector<std::string> keys() const;

  // One stored value as typed text ("i 3", "b true", ...), for dumps.
  struct Entry {
    char type;  // 'i', 'b', 'f', 's'
    std::string text;
  };
  const std::map<std::string, Entry>& entries() const { ensureLoaded(); return entries_; }

  // False when the last write could not be made durable (the value is kept in memory and
  // the error logged; the next write tries again).
  bool lastWriteSucceeded() const { return lastWriteOk_; }
  // Writes again what a failed write kept in memory (every good write is on disk already);
  // for the moments the app may be killed. True when nothing is left unwritten.
  bool flush();

  // Parses file contents; false with a reason on damage. Used by the store and the fuzzer.
  static bool parse(const std::string& text, std::map<std::string, Entry>& out, std::string& error);
  static std::string serialize(const std::map<std::string, Entry>& entries);

 private:
  SettingsStore();
  void load() const;
  void ensureLoaded() const { if (!loaded_) load(); }
  void set(const std::string& key, char type, std::string text);
  bool save();
  bool setAside(const std::string& path, const std::string& reason) const;
  const Entry* find(const std::string& key) const;

  mutable std::string dir_;
  mutable std::map<std::string, Entry> entries_;
  mutable std::string damagedPath_;
  mutable std::string stuckDamaged_;  // why the file in place is damaged, while it could not be moved
  mutable bool loaded_ = false;
  bool lastWriteOk_ = true;
};

}  // namespace qe
