#include "engine/base/FileUtils.h"

#include <SDL_rwops.h>
#include <sys/stat.h>

#include <memory>

namespace qe {
namespace {

std::unique_ptr<FileUtils>& instance() {
  static std::unique_ptr<FileUtils> p;
  return p;
}

#ifdef __ANDROID__
constexpr bool kPackagedAssets = true;
#else
constexpr bool kPackagedAssets = false;
#endif

// Files are opened through SDL's RWops: plain files here, and on the phone a relative name
// is read from the package's assets, which have no path the C library could open or stat.
// A folder is refused by stat first (stdio would open one here); a name stat does not know
// may still be an asset, so SDL decides.
bool isRegularFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode);
  // Only the phone's relative names can be where stat does not look; elsewhere a miss is a
  // miss, and asking SDL would only leave an error string behind on the asking thread.
  if (!kPackagedAssets || path.empty() || path[0] == '/') return false;
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return false;
  SDL_RWclose(rw);
  return true;
}

// Whole file through SDL; false with the reason in `why`.
bool readAll(const std::string& path, std::string& out, std::string& why) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) {
    why = std::string("cannot open (") + SDL_GetError() + ")";
    return false;
  }
  const Sint64 size = SDL_RWsize(rw);  // -1 when the stream cannot tell
  if (size > 0) out.reserve(static_cast<size_t>(size));
  char buf[65536];
  size_t n;
  while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) out.append(buf, n);
  SDL_RWclose(rw);
  // SDL_RWread says 0 at the end and on an error alike: a short file is the error.
  if (size >= 0 && out.size() != static_cast<size_t>(size)) {
    why = "read error (" + std::to_string(out.size()) + " of " + std::to_string(size) + " bytes)";
    out.clear();
    return false;
  }
  return true;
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

void FileUtils::setAssetRoot(const std::string& dir) { root_ = dir; }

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
  std::string why;
  if (!readAll(path, out, why)) {
    if (error) *error = std::string(name) + ": " + why;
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
