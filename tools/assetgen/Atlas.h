#pragma once
// Sprite atlases: frames packed into one page image plus the property list of
// engine/formats/Atlas.h. Also the small XML property-list writer the particle files use.
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Image.h"

namespace gen {

// Minimal XML property-list builder: a dict of keys in insertion order.
class PlistDict {
 public:
  PlistDict& integer(const std::string& k, long v);
  PlistDict& real(const std::string& k, double v);
  PlistDict& string(const std::string& k, const std::string& v);
  PlistDict& boolean(const std::string& k, bool v);
  PlistDict& dict(const std::string& k, const PlistDict& v);
  std::string document() const;  // the whole file

 private:
  std::string body(int indent) const;
  std::vector<std::pair<std::string, std::string>> items_;  // key, rendered value (indent marker)
  std::vector<std::pair<std::string, PlistDict>> dicts_;
  std::vector<std::pair<int, size_t>> order_;  // 0: item index, 1: dict index
  friend class PlistDictAccess;
};

class AtlasBuilder {
 public:
  void add(const std::string& frameName, const Image& img);
  // Packs, writes "<name>.png" and "<name>.plist" (paths relative to the output root).
  void write(const std::string& plistFile, const std::string& pngFile);

 private:
  std::vector<std::pair<std::string, Image>> frames_;
};

}  // namespace gen
