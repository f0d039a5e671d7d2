/*
 * Turns an XML property list into a tree of Value objects. pugixml builds the document, then a
 * recursive Parser walks its elements and fills each Value only once that element has parsed
 * completely. The first failure writes one message, with the path to the element, into the shared
 * error string and unwinds through false returns. The file readers add loading, a check of the
 * root's type and logging on top of the in-memory parse.
 */
#include "engine/base/PlistReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Numbers.h"

namespace qe {
namespace {

// Deeper documents are refused rather than risking the stack.
constexpr int kMaxDepth = 200;

std::string trim(const char* s) {
  std::string_view v(s);
  size_t a = v.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  size_t b = v.find_last_not_of(" \t\r\n");
  return std::string(v.substr(a, b - a + 1));
}

// Maps a character to its six-bit value, so 'A' is 0, 'a' 26, '0' 52 and '/' 63; -1 marks a
// character outside the alphabet.
int base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Appends to out, so the caller passes an empty string. The first '=' ends the input, and leftover
// bits that do not fill a byte are dropped.
bool decodeBase64(std::string_view in, std::string& out) {
  uint32_t acc = 0;
  int bits = 0;
  for (char c : in) {
    if (c == '=' ) break;
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    int d = base64Digit(c);
    if (d < 0) return false;
    // Old high bits may shift out of acc, as only the low bits still count. For "TWFu", 'T' (19)
    // and 'W' (22) give 1238 with 12 bits held; shifting right by 4 yields 77, 'M', and 4 bits
    // stay for the next byte.
    acc = (acc << 6) | static_cast<uint32_t>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return true;
}

struct Parser {
  std::string_view name;
  std::string& error;

  bool fail(const std::string& where, const std::string& why) {
    error = std::string(name) + ": " + (where.empty() ? "" : where + ": ") + why;
    return false;
  }

  // The root has depth 0 and an empty path; a child adds "/key" or "[index]", giving paths such as
  // "/frames[2]/x".
  bool value(const pugi::xml_node& n, const std::string& where, int depth, Value& out) {
    if (depth > kMaxDepth) return fail(where, "nested too deeply");
    std::string tag = n.name();
    if (tag == "dict") {
      ValueMap map;
      std::string key;
      bool haveKey = false;
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        std::string ctag = c.name();
        // Keys and values must alternate: haveKey says which of the two the next element has to
        // be. Text between elements is skipped and does not disturb the pairing.
        if (!haveKey) {
          if (ctag != "key") return fail(where, "<" + ctag + "> where a <key> was expected");
          key = c.child_value();
          haveKey = true;
          continue;
        }
        if (ctag == "key") return fail(where + "/" + key, "key without a value");
        Value v;
        if (!value(c, where + "/" + key, depth + 1, v)) return false;
        // A repeated key replaces the earlier value.
        map[key] = std::move(v);
        haveKey = false;
      }
      if (haveKey) return fail(where + "/" + key, "key without a value");
      out = Value(std::move(map));
      return true;
    }
    if (tag == "array") {
      ValueVector vec;
      int i = 0;
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        Value v;
        if (!value(c, where + "[" + std::to_string(i) + "]", depth + 1, v)) return false;
        vec.push_back(std::move(v));
        ++i;
      }
      out = Value(std::move(vec));
      return true;
    }
    if (tag == "string" || tag == "date") { out = Value(std::string(n.child_value())); return true; }
    if (tag == "true") { out = Value(true); return true; }
    if (tag == "false") { out = Value(false); return true; }
    if (tag == "integer") {
      std::string t = trim(n.child_value());
      errno = 0;
      char* end = nullptr;
      long long v = std::strtoll(t.c_str(), &end, 10);
      if (t.empty() || *end != '\0' || errno == ERANGE) return fail(where, "bad integer \"" + t + "\"");
      // Integers that do not fit an int become doubles instead of failing: 3000000000 is stored as
      // a Double.
      if (v > 2147483647LL || v < -2147483648LL) out = Value(static_cast<double>(v));
      else out = Value(static_cast<int>(v));
      return true;
    }
    if (tag == "real") {
      std::string t = trim(n.child_value());
      double v = 0;
      // The count must cover the whole trimmed text, so "1.5x" fails with 3 characters taken out
      // of 4.
      if (t.empty() || scanNumber(t, v) != t.size()) return fail(where, "bad real \"" + t + "\"");
      out = Value(v);
      return true;
    }
    if (tag == "data") {
      std::string bytes;
      if (!decodeBase64(n.child_value(), bytes)) return fail(where, "bad base64 data");
      out = Value(std::move(bytes));
      return true;
    }
    return fail(where, "unknown element <" + tag + ">");
  }
};

}  // namespace

// On failure out stays a null Value, because the Parser assigns it only on success.
bool PlistReader::parse(std::string_view xml, std::string_view name, Value& out, std::string& error) {
  out = Value();
  pugi::xml_document doc;
  pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) {
    error = std::string(name) + ": XML error at byte " + std::to_string(r.offset) + ": " + r.description();
    return false;
  }
  pugi::xml_node plist = doc.child("plist");
  if (!plist) {
    error = std::string(name) + ": no <plist> root element";
    return false;
  }
  pugi::xml_node root;
  for (pugi::xml_node c = plist.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) { root = c; break; }
  if (!root) {
    error = std::string(name) + ": empty <plist>";
    return false;
  }
  Parser p{name, error};
  return p.value(root, "", 0, out);
}

ValueMap PlistReader::readDictionary(const std::string& file, std::string* errorOut) {
  std::string text, error;
  Value v;
  // The tests run in order and stop at the first failure, so error describes that step. The comma
  // expression sets the message and yields true. The type check must precede asValueMap(), which
  // would otherwise replace another kind of value with an empty map.
  if (!FileUtils::getInstance()->readFile(file, text, &error) || !parse(text, file, v, error) ||
      (v.getType() != Value::Type::Map && (error = file + ": root is not a dict", true))) {
    log(LogPriority::Error, "plist", "%s", error.c_str());
    if (errorOut) *errorOut = error;
    return {};
  }
  return std::move(v.asValueMap());
}

ValueVector PlistReader::readArray(const std::string& file, std::string* errorOut) {
  std::string text, error;
  Value v;
  if (!FileUtils::getInstance()->readFile(file, text, &error) || !parse(text, file, v, error) ||
      (v.getType() != Value::Type::Vector && (error = file + ": root is not an array", true))) {
    log(LogPriority::Error, "plist", "%s", error.c_str());
    if (errorOut) *errorOut = error;
    return {};
  }
  return std::move(v.asValueVector());
}

}  // namespace qe
