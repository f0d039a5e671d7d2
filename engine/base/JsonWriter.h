#pragma once
// A small streaming JSON writer for dumps and reports. It inserts commas itself; numbers
// use the shortest text that reads back to the same float/double; NaN and infinities are
// written as null (JSON has no spelling for them).
#include <cstdint>
#include <string>
#include <string_view>

namespace qe {

class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  // Inside an object: the next value's key.
  JsonWriter& key(std::string_view k);

  JsonWriter& value(std::nullptr_t);
  JsonWriter& value(bool v);
  JsonWriter& value(int v);
  JsonWriter& value(unsigned v);
  JsonWriter& value(int64_t v);
  JsonWriter& value(uint64_t v);
  JsonWriter& value(float v);
  JsonWriter& value(double v);
  JsonWriter& value(std::string_view v);
  JsonWriter& value(const char* v) { return value(std::string_view(v)); }
  JsonWriter& value(const std::string& v) { return value(std::string_view(v)); }
  // Pre-formatted JSON text, inserted as one value.
  JsonWriter& raw(std::string_view json);

  template <class T>
  JsonWriter& field(std::string_view k, const T& v) { key(k); return value(v); }
  // [a, b] and [a, b, c] arrays of floats, the dump's vectors.
  JsonWriter& floats(std::string_view k, float a, float b);
  JsonWriter& floats(std::string_view k, float a, float b, float c);

  const std::string& str() const { return out_; }
  std::string take() { std::string s; s.swap(out_); depth_ = 0; first_ = true; return s; }
  void clear() { out_.clear(); depth_ = 0; first_ = true; }

  static void appendEscaped(std::string& out, std::string_view s);

 private:
  void beforeValue();
  std::string out_;
  int depth_ = 0;
  bool first_ = true;     // no element written yet at the current depth
  bool afterKey_ = false; // a key was just written
};

}  // namespace qe
