#pragma once
// Reference-holding vector: retains what it takes, releases what it drops, keeps order.
// Game code walks it by index from the back so the current entry can be erased.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Assert.h"
#include "engine/base/Ref.h"

namespace qe {

template <class T>
class Vector {
  static_assert(std::is_pointer_v<T>, "qe::Vector holds pointers to Ref objects");

 public:
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  Vector() = default;
  explicit Vector(size_t capacity) { data_.reserve(capacity); }
  Vector(std::initializer_list<T> list) { for (T o : list) pushBack(o); }
  Vector(const Vector& o) : data_(o.data_) { for (T p : data_) p->retain(); }
  Vector(Vector&& o) noexcept : data_(std::move(o.data_)) { o.data_.clear(); }
  Vector& operator=(const Vector& o) {
    if (this != &o) {
      for (T p : o.data_) p->retain();
      clear();
      data_ = o.data_;
    }
    return *this;
  }
  Vector& operator=(Vector&& o) noexcept {
    if (this != &o) { clear(); data_ = std::move(o.data_); o.data_.clear(); }
    return *this;
  }
  ~Vector() { clear(); }

  size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }
  size_t capacity() const { return data_.capacity(); }
  void reserve(size_t n) { data_.reserve(n); }

  T at(size_t i) const { QE_ASSERT(i < data_.size(), "Vector::at out of range"); return data_[i]; }
  T operator[](size_t i) const { return at(i); }
  T front() const { QE_ASSERT(!data_.empty(), "Vector::front of empty"); return data_.front(); }
  T back() const { QE_ASSERT(!data_.empty(), "Vector::back of empty"); return data_.back(); }

  // Index of the first occurrence, or -1.
  ptrdiff_t getIndex(const std::remove_pointer_t<T>* obj) const {
    for (size_t i = 0; i < data_.size(); ++i) if (data_[i] == obj) return static_cast<ptrdiff_t>(i);
    return -1;
  }
  bool contains(const std::remove_pointer_t<T>* obj) const { return getIndex(obj) >= 0; }

  void pushBack(T obj) {
    QE_ASSERT(obj != nullptr, "Vector::pushBack of null");
    obj->retain();
    data_.push_back(obj);
  }
  void pushBack(const Vector& other) {
    data_.reserve(data_.size() + other.size());
    for (T p : other.data_) pushBack(p);
  }
  void insert(size_t index, T obj) {
    QE_ASSERT(obj != nullptr, "Vector::insert of null");
    QE_ASSERT(index <= data_.size(), "Vector::insert out of range");
    obj->retain();
    data_.insert(data_.begin() + static_cast<ptrdiff_t>(index), obj);
  }
  // Replaces the element at index (retaining the new one first, so replacing by itself is safe).
  void replace(size_t index, T obj) {
    QE_ASSERT(index < data_.size() && obj != nullptr, "Vector::replace");
    obj->retain();
    T old = data_[index];
    data_[index] = obj;
    old->release();
  }
  void popBack() {
    QE_ASSERT(!data_.empty(), "Vector::popBack of empty");
    T last = data_.back();
    data_.pop_back();
    last->release();
  }
  // Erases by index; returns the iterator after it.
  iterator erase(size_t index) {
    QE_ASSERT(index < data_.size(), "Vector::erase out of range");
    T obj = data_[index];
    auto it = data_.erase(data_.begin() + static_cast<ptrdiff_t>(index));
    obj->release();
    return it;
  }
  iterator erase(iterator pos) { return erase(static_cast<size_t>(pos - data_.begin())); }
  // Erases the first occurrence (or every one); does nothing when absent.
  void eraseObject(const std::remove_pointer_t<T>* obj, bool removeAll = false) {
    for (size_t i = 0; i < data_.size();) {
      if (data_[i] == obj) {
        erase(i);
        if (!removeAll) return;
      } else {
        ++i;
      }
    }
  }
  void clear() {
    // Detach first: a release may run destructors that look at this vector.
    std::vector<T> old;
    old.swap(data_);
    for (T p : old) p->release();
  }
  void swap(size_t a, size_t b) { std::swap(data_.at(a), data_.at(b)); }
  void reverse() { std::reverse(data_.begin(), data_.end()); }

  iterator begin() { return data_.begin(); }
  iterator end() { return data_.end(); }
  const_iterator begin() const { return data_.begin(); }
  const_iterator end() const { return data_.end(); }
  // Raw view, for algorithms that do not change ownership.
  const std::vector<T>& raw() const { return data_; }

 private:
  std::vector<T> data_;
};

}  // namespace qe
