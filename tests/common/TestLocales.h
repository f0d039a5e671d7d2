#pragma once
// Locales with a decimal comma for the tests of numbers: de_DE.UTF-8 (Germany, as most of
// Europe and South America) and tr_TR.UTF-8 (Turkish, whose case mapping is odd as well).
// Made with localedef (Debian's `locales` package) into the build folder when the system
// has not got them, so no root is needed; glibc finds them through LOCPATH.
#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace test_locales {

inline const std::vector<std::string>& commaLocales() {
  static const std::vector<std::string> names = {"de_DE.UTF-8", "tr_TR.UTF-8"};
  return names;
}

inline bool usable(const std::string& name) {
  locale_t l = newlocale(LC_ALL_MASK, name.c_str(), locale_t(nullptr));
  if (!l) return false;
  freelocale(l);
  return true;
}

struct Made {
  std::string locpath;  // "" when the system's own locales serve
  std::string missing;  // why a locale could not be had, "" when all are there
};

// Makes sure every comma locale can be used; sets LOCPATH in this process when they come
// from the build folder (pass `locpath` on to child processes too).
inline Made makeCommaLocales() {
  static const Made made = [] {
    Made m;
    bool all = true;
    for (const auto& n : commaLocales()) all = all && usable(n);
    if (all) return m;
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(QARVO_BINARY_DIR) / "test-locales";
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const auto& n : commaLocales()) {
      if (fs::exists(dir / n / "LC_NUMERIC", ec)) continue;
      // Built aside, then moved in: tests running side by side may build it at once.
      const fs::path tmp = dir / (n + ".tmp-" + std::to_string(getpid()));
      const std::string input = n.substr(0, n.find('.'));
      const std::string cmd = "localedef -i " + input + " -f UTF-8 '" + tmp.string() + "' >/dev/null 2>&1";
      if (std::system(cmd.c_str()) != 0) {
        fs::remove_all(tmp, ec);
        m.missing = n + ": localedef could not make it (is Debian's 'locales' package installed?)";
        return m;
      }
      fs::rename(tmp, dir / n, ec);
      fs::remove_all(tmp, ec);
    }
    m.locpath = dir.string();
    setenv("LOCPATH", m.locpath.c_str(), 1);
    for (const auto& n : commaLocales())
      if (!usable(n)) m.missing = n + ": made in " + m.locpath + " but glibc does not take it";
    return m;
  }();
  return made;
}

// "C", the comma locales and every other locale the system has that can be used here: the
// ones every number reader is tried under.
inline std::vector<std::string> localesToTry() {
  std::vector<std::string> out = {"C", "C.UTF-8"};
  for (const auto& n : commaLocales()) out.push_back(n);
  if (FILE* p = popen("locale -a 2>/dev/null", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
      std::string n(line);
      while (!n.empty() && (n.back() == '\n' || n.back() == '\r')) n.pop_back();
      bool known = false;
      for (const auto& o : out) known = known || o == n;
      if (!known && !n.empty() && usable(n)) out.push_back(n);
    }
    pclose(p);
  }
  return out;
}

// Switches the whole process's locale (what the JVM does) for a scope.
class ProcessLocale {
 public:
  explicit ProcessLocale(const std::string& name) {
    const char* was = setlocale(LC_ALL, nullptr);
    previous_ = was ? was : "C";
    ok_ = setlocale(LC_ALL, name.c_str()) != nullptr;
  }
  ~ProcessLocale() { setlocale(LC_ALL, previous_.c_str()); }
  ProcessLocale(const ProcessLocale&) = delete;
  ProcessLocale& operator=(const ProcessLocale&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_ = false;
};

}  // namespace test_locales
