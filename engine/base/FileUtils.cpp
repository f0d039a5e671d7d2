#include "engine/base/FileUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qe {
namespace {

std::unique_ptr<FileUtils>& instance() {
  static std::unique_ptr<FileUtils> p;
  return p;
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out = dir;
  if (out.back() != '/') out += '/';
  out.append(name);
  return out;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
  if (!instance()) instance().reset(new FileUtils());
  return instance().get();
}

void FileUtils::destroyInstance() { instance().reset(); }

void FileUtils::setAssetRoot(const std::string& dir) { root_ = dir.empty() ? "." : dir; }

void FileUtils::addSearchPath(const std::string& path, bool front) {
  for (const auto& p : paths_) if (p == path) return;
  if (front) paths_.insert(paths_.begin(), path);
  else paths_.push_back(path);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { paths_ = paths; }

std::string FileUtils::resolve(const std::string& searchPath) const {
  if (!searchPath.empty() && searchPath[0] == '/') return searchPath;
  return searchPath.empty() ? root_ : join(root_, searchPath);
}

std::string FileUtils::fullPathForFilename(std::string_view name) const {
  if (name.empty()) return {};
  if (name[0] == '/') return isRegularFile(std::string(name)) ? std::string(name) : std::string();
  for (const auto& sp : paths_) {
    std::string candidate = join(resolve(sp), name);
    if (isRegularFile(candidate)) return candidate;
  }
  std::string candidate = join(root_, name);
  return isRegularFile(candidate) ? candidate : std::string();
}

bool FileUtils::isFileExist(std::string_view name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::readFile(std::string_view name, std::string& out, std::string* error) const {
  out.clear();
  std::string path = fullPathForFilename(name);
  if (path.empty()) {
    if (error) *error = std::string(name) + ": file not found";
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = std::string(name) + ": cannot open (" + std::strerror(errno) + ")";
    return false;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) {
    out.clear();
    if (error) *error = std::string(name) + ": read error";
    return false;
  }
  return true;
}

std::vector<uint8_t> FileUtils::getDataFromFile(std::string_view name, std::string* error) const {
  std::string s;
  if (!readFile(name, s, error)) return {};
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::string FileUtils::getStringFromFile(std::string_view name, std::string* error) const {
  std::string s;
  readFile(name, s, error);
  return s;
}

std::string FileUtils::directoryOf(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

}  // namespace qe
