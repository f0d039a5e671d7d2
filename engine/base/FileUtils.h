#pragma once
// File look-up by name. A relative name is tried under each search path in order, each
// search path itself relative to the asset root the host sets (absolute paths are used as
// they are). Whole-file reads only: assets are small. Files are opened through SDL, so on
// the phone relative names come out of the package's assets.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qe {

class FileUtils {
 public:
  static FileUtils* getInstance();
  // Back to a fresh state (tests).
  static void destroyInstance();

  // The folder every relative search path starts from (the host sets it; default ".").
  // "" leaves names relative, for SDL to open where the platform keeps them: the package's
  // assets on the phone, the working directory here.
  void setAssetRoot(const std::string& dir);
  const std::string& getAssetRoot() const { return root_; }

  // Appends (or, with front = true, prepends) a search path. The asset root itself ("")
  // is always tried last.
  void addSearchPath(const std::string& path, bool front = false);
  void setSearchPaths(const std::vector<std::string>& paths);
  const std::vector<std::string>& getSearchPaths() const { return paths_; }

  // The full path of an existing file, or "" when it is found nowhere.
  std::string fullPathForFilename(std::string_view name) const;
  bool isFileExist(std::string_view name) const;
  // Whole file as bytes; empty with *error set ("<name>: <reason>") when it cannot be read.
  std::vector<uint8_t> getDataFromFile(std::string_view name, std::string* error = nullptr) const;
  std::string getStringFromFile(std::string_view name, std::string* error = nullptr) const;
  // Reads into out; false with *error set on failure (an empty file is a success).
  bool readFile(std::string_view name, std::string& out, std::string* error = nullptr) const;

  // Directory part of a path ("a/b/c.png" -> "a/b/"), "" when there is none.
  static std::string directoryOf(std::string_view path);

 private:
  std::string resolve(const std::string& searchPath) const;
  std::string root_ = ".";
  std::vector<std::string> paths_;
};

}  // namespace qe
