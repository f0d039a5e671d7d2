#pragma once
// XML property lists (dict, array, key, string, integer, real, true, false, date, data).
// Never throws or crashes on bad input: a failure returns false / an empty map and an error
// "<file>: <reason>" (with the element path where it helps), which is also logged under
// the tag "plist" by the file-reading entry points.
#include <string>
#include <string_view>

#include "engine/base/Value.h"

namespace qe {

class PlistReader {
 public:
  // Parses a document held in memory; name is only used in the error text.
  static bool parse(std::string_view xml, std::string_view name, Value& out, std::string& error);
  // Reads a file through FileUtils; the root must be a dict.
  static ValueMap readDictionary(const std::string& file, std::string* error = nullptr);
  // Same for a root array.
  static ValueVector readArray(const std::string& file, std::string* error = nullptr);
};

}  // namespace qe
