/*
 * Implements a variant that holds nothing, a scalar, a string, a vector or a map, with type_
 * saying which storage counts. Scalars sit inside the object, while strings and containers are
 * owned through pointers, so copies are deep and moves hand the pointers over. The read accessors
 * convert between scalars and strings and fall back to zero, false or empty; the non-const
 * container accessors instead change the value's type.
 */
#include "engine/base/Value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Numbers.h"

namespace qe {

const Value Value::Null{};

namespace {
// The const accessors return references, so a value of another type needs an empty container that
// outlives the call.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

// Succeeds only if the whole string is a decimal integer in range: "12" passes, "12.5" and "12px"
// do not. errno is cleared first because strtoll leaves it alone on success.
bool parseLong(const std::string& s, long long& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || end == s.c_str() || *end != '\0') return false;
  out = v;
  return true;
}

// A string's number as strtod reads it, but by the C rules in every locale.
double leadingNumber(const std::string& s) {
  double d = 0;
  scanNumber(s, d);
  return d;
}

// Converting an out-of-range double or a NaN to int is undefined behaviour, hence the checks
// before the cast. Fractions are cut towards zero: -2.7 gives -2.
int clampToInt(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return 2147483647;
  if (d <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(d);
}
}  // namespace

Value::Value(bool v) : type_(Type::Bool) { b_ = v; }
Value::Value(int v) : type_(Type::Int) { i_ = v; }
Value::Value(float v) : type_(Type::Float) { f_ = v; }
Value::Value(double v) : type_(Type::Double) { d_ = v; }
Value::Value(const char* v) : type_(Type::String), s_(std::make_unique<std::string>(v ? v : "")) {}
Value::Value(std::string v) : type_(Type::String), s_(std::make_unique<std::string>(std::move(v))) {}
Value::Value(ValueVector v) : type_(Type::Vector), v_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::Map), m_(std::make_unique<ValueMap>(std::move(v))) {}
Value::Value(const Value& o) { copyFrom(o); }
Value::Value(Value&& o) noexcept
    : type_(o.type_), s_(std::move(o.s_)), v_(std::move(o.v_)), m_(std::move(o.m_)) {
  d_ = 0;
  std::memcpy(&d_, &o.d_, sizeof d_);
  // The moved-from value must become None: its pointers are now null, and a leftover String type
  // would make asString() dereference one.
  o.type_ = Type::None;
}
Value& Value::operator=(const Value& o) {
  if (this != &o) {
    // The copy is finished before anything here is released, so assigning a value one of its own
    // children works.
    Value tmp(o);
    *this = std::move(tmp);
  }
  return *this;
}
Value& Value::operator=(Value&& o) noexcept {
  if (this != &o) {
    type_ = o.type_;
    std::memcpy(&d_, &o.d_, sizeof d_);
    s_ = std::move(o.s_);
    v_ = std::move(o.v_);
    m_ = std::move(o.m_);
    o.type_ = Type::None;
  }
  return *this;
}
Value::~Value() = default;

void Value::clear() {
  type_ = Type::None;
  s_.reset();
  v_.reset();
  m_.reset();
}

// Leaves pointers that o lacks untouched, so it relies on being called on a fresh object, as the
// copy constructor does.
void Value::copyFrom(const Value& o) {
  type_ = o.type_;
  // Copies raw bytes because they may hold a bool, int or float instead of a double.
  std::memcpy(&d_, &o.d_, sizeof d_);
  if (o.s_) s_ = std::make_unique<std::string>(*o.s_);
  if (o.v_) v_ = std::make_unique<ValueVector>(*o.v_);
  if (o.m_) m_ = std::make_unique<ValueMap>(*o.m_);
}

bool Value::asBool() const {
  switch (type_) {
    case Type::Bool: return b_;
    case Type::Int: return i_ != 0;
    case Type::Float: return f_ != 0;
    case Type::Double: return d_ != 0;
    case Type::String: {
      const std::string& s = *s_;
      if (s == "true" || s == "yes" || s == "YES" || s == "TRUE" || s == "True") return true;
      // Other text counts by its number: "2" and "0.5" are true, "0" and "abc" false.
      long long v;
      if (parseLong(s, v)) return v != 0;
      return !s.empty() && s != "false" && s != "no" && s != "NO" && s != "FALSE" && s != "False" &&
             leadingNumber(s) != 0;
    }
    default: return false;
  }
}

double Value::asDouble() const {
  switch (type_) {
    case Type::Bool: return b_ ? 1 : 0;
    case Type::Int: return i_;
    case Type::Float: return f_;
    case Type::Double: return d_;
    case Type::String: return leadingNumber(*s_);
    default: return 0;
  }
}

float Value::asFloat() const {
  if (type_ == Type::Float) return f_;
  return static_cast<float>(asDouble());
}

int Value::asInt() const {
  switch (type_) {
    case Type::Bool: return b_ ? 1 : 0;
    case Type::Int: return i_;
    case Type::Float: return clampToInt(f_);
    case Type::Double: return clampToInt(d_);
    case Type::String: {
      long long v;
      // Text that is no whole integer falls back to its leading number, so "3.9" gives 3 and
      // "12px" gives 12.
      if (parseLong(*s_, v)) return clampToInt(static_cast<double>(v));
      return clampToInt(leadingNumber(*s_));
    }
    default: return 0;
  }
}

std::string Value::asString() const {
  switch (type_) {
    case Type::Bool: return b_ ? "true" : "false";
    case Type::Int: return std::to_string(i_);
    // 9 digits for a float and 17 for a double are enough to read back the identical value; the
    // float 0.1 prints as "0.100000001".
    case Type::Float: return formatGeneral(static_cast<double>(f_), 9);
    case Type::Double: return formatGeneral(d_, 17);
    case Type::String: return *s_;
    default: return {};
  }
}

const ValueVector& Value::asValueVector() const { return type_ == Type::Vector ? *v_ : kEmptyVector; }
const ValueMap& Value::asValueMap() const { return type_ == Type::Map ? *m_ : kEmptyMap; }

// Asking for a vector on any other type discards the old content and leaves an empty vector; the
// const overload never alters the value.
ValueVector& Value::asValueVector() {
  if (type_ != Type::Vector) { clear(); type_ = Type::Vector; v_ = std::make_unique<ValueVector>(); }
  return *v_;
}
ValueMap& Value::asValueMap() {
  if (type_ != Type::Map) { clear(); type_ = Type::Map; m_ = std::make_unique<ValueMap>(); }
  return *m_;
}

bool Value::operator==(const Value& o) const {
  // No conversion takes place: Int 1 and Double 1.0 are unequal.
  if (type_ != o.type_) return false;
  switch (type_) {
    case Type::None: return true;
    case Type::Bool: return b_ == o.b_;
    case Type::Int: return i_ == o.i_;
    case Type::Float: return f_ == o.f_;
    case Type::Double: return d_ == o.d_;
    case Type::String: return *s_ == *o.s_;
    case Type::Vector: return *v_ == *o.v_;
    case Type::Map: return *m_ == *o.m_;
  }
  return false;
}

// Unlike map[key], a missing key inserts nothing. The reference into the map is valid only while
// that entry exists.
const Value& valueAt(const ValueMap& map, const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? Value::Null : it->second;
}

}  // namespace qe
