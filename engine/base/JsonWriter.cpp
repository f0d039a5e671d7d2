/*
 * Builds JSON text by appending to one string, with no tree in between. Values and opening
 * brackets pass through beforeValue(), which places the commas, and the calls return the writer so
 * they can be chained. Inside an object each value must follow its key().
 */
#include "engine/base/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qe {

// A value right after a key takes no comma, since key() already wrote it. One flag serves all
// nesting levels: opening a container sets first_, closing clears it because the container was
// itself an element of its parent. So [[],1] gets its comma after the empty inner array.
void JsonWriter::beforeValue() {
  if (afterKey_) { afterKey_ = false; return; }
  if (!first_) out_ += ',';
  first_ = false;
}

JsonWriter& JsonWriter::beginObject() { beforeValue(); out_ += '{'; ++depth_; first_ = true; return *this; }
JsonWriter& JsonWriter::endObject() { out_ += '}'; --depth_; first_ = false; return *this; }
JsonWriter& JsonWriter::beginArray() { beforeValue(); out_ += '['; ++depth_; first_ = true; return *this; }
JsonWriter& JsonWriter::endArray() { out_ += ']'; --depth_; first_ = false; return *this; }

JsonWriter& JsonWriter::key(std::string_view k) {
  if (!first_) out_ += ',';
  first_ = false;
  out_ += '"';
  appendEscaped(out_, k);
  out_ += "\":";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::nullptr_t) { beforeValue(); out_ += "null"; return *this; }
JsonWriter& JsonWriter::value(bool v) { beforeValue(); out_ += v ? "true" : "false"; return *this; }

template <class T>
static void appendNumber(std::string& out, T v) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero; r.ptr marks the end of the digits.
  out.append(buf, r.ptr);
}

JsonWriter& JsonWriter::value(int v) { beforeValue(); appendNumber(out_, v); return *this; }
JsonWriter& JsonWriter::value(unsigned v) { beforeValue(); appendNumber(out_, v); return *this; }
JsonWriter& JsonWriter::value(int64_t v) { beforeValue(); appendNumber(out_, v); return *this; }
JsonWriter& JsonWriter::value(uint64_t v) { beforeValue(); appendNumber(out_, v); return *this; }
JsonWriter& JsonWriter::value(float v) {
  beforeValue();
  // JSON has no NaN or infinity, so both become null.
  if (!std::isfinite(v)) { out_ += "null"; return *this; }
  // -0.0 compares equal to 0, so this assignment drops its sign.
  if (v == 0) v = 0;  // no "-0"
  appendNumber(out_, v);
  return *this;
}
JsonWriter& JsonWriter::value(double v) {
  beforeValue();
  if (!std::isfinite(v)) { out_ += "null"; return *this; }
  if (v == 0) v = 0;
  appendNumber(out_, v);
  return *this;
}
JsonWriter& JsonWriter::value(std::string_view v) {
  beforeValue();
  out_ += '"';
  appendEscaped(out_, v);
  out_ += '"';
  return *this;
}
// Appended unescaped: the caller must pass one complete JSON value.
JsonWriter& JsonWriter::raw(std::string_view json) { beforeValue(); out_.append(json); return *this; }

JsonWriter& JsonWriter::floats(std::string_view k, float a, float b) {
  key(k); beginArray(); value(a); value(b); return endArray();
}
JsonWriter& JsonWriter::floats(std::string_view k, float a, float b, float c) {
  key(k); beginArray(); value(a); value(b); value(c); return endArray();
}

void JsonWriter::appendEscaped(std::string& out, std::string_view s) {
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
}

}  // namespace qe
