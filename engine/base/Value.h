#pragma once
// A variant value and the string-keyed dictionaries and arrays built from it (property
// lists, particle definitions, layout files). Conversions are lenient the way data files
// need: asInt() of "12" is 12, asBool() of "true" or 1 is true, asFloat() of an int works.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qe {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
 public:
  enum class Type { None, Bool, Int, Float, Double, String, Vector, Map };

  Value() = default;
  Value(bool v);
  Value(int v);
  Value(float v);
  Value(double v);
  Value(const char* v);
  Value(std::string v);
  Value(ValueVector v);
  Value(ValueMap v);
  Value(const Value& o);
  Value(Value&& o) noexcept;
  Value& operator=(const Value& o);
  Value& operator=(Value&& o) noexcept;
  ~Value();

  Type getType() const { return type_; }
  bool isNull() const { return type_ == Type::None; }

  bool asBool() const;
  int asInt() const;
  float asFloat() const;
  double asDouble() const;
  std::string asString() const;
  // The held container, or a shared empty one for any other type.
  const ValueVector& asValueVector() const;
  const ValueMap& asValueMap() const;
  // Mutable access; turns a non-container value into an empty container first.
  ValueVector& asValueVector();
  ValueMap& asValueMap();

  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }

  static const Value Null;

 private:
  void clear();
  void copyFrom(const Value& o);
  Type type_ = Type::None;
  union {
    bool b_;
    int i_;
    float f_;
    double d_ = 0;
  };
  // Strings and containers live behind a pointer so the union stays trivial.
  std::unique_ptr<std::string> s_;
  std::unique_ptr<ValueVector> v_;
  std::unique_ptr<ValueMap> m_;
};

// Dictionary helpers: a missing key gives Value::Null.
const Value& valueAt(const ValueMap& map, const std::string& key);

}  // namespace qe
