// A vector with its storage inside, for code that must not allocate.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <span>

namespace kestro {

// Growing beyond the capacity changes nothing and answers false. The lower-case members make it a standard range.
template <typename T, size_t kCapacity>
class StaticVector {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  constexpr bool Push(const T& item) {
    if (Full()) return false;
    items_[size_++] = item;
    return true;
  }

  constexpr bool Append(std::span<const T> items) { return Insert(size_, items); }

  // items must not lie inside this vector.
  constexpr bool Insert(size_t at, std::span<const T> items) {
    if (at > size_ || items.size() > Room()) return false;
    std::copy_backward(begin() + at, end(), end() + items.size());
    std::copy(items.begin(), items.end(), begin() + at);
    size_ += items.size();
    return true;
  }

  constexpr bool Assign(std::span<const T> items) {
    if (items.size() > kCapacity) return false;
    Clear();
    return Append(items);
  }

  // Removes what lies of [at, at + count) inside the vector.
  constexpr void Erase(size_t at, size_t count = 1) {
    if (at >= size_ || count == 0) return;
    count = std::min(count, size_ - at);
    std::copy(begin() + at + count, end(), begin() + at);
    size_ -= count;
  }

  constexpr bool Resize(size_t size, const T& fill = T{}) {
    if (size > kCapacity) return false;
    if (size > size_) std::fill(end(), begin() + size, fill);
    size_ = size;
    return true;
  }

  constexpr void Pop() { size_ -= size_ > 0; }
  constexpr void Clear() { size_ = 0; }
  constexpr bool Full() const { return size_ == kCapacity; }
  constexpr size_t Room() const { return kCapacity - size_; }
  constexpr int Count() const { return static_cast<int>(size_); }

  constexpr T& operator[](size_t at) {
    assert(at < size_);
    return items_[at];
  }
  constexpr const T& operator[](size_t at) const {
    assert(at < size_);
    return items_[at];
  }
  constexpr bool operator==(const StaticVector& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
  }

  static constexpr size_t capacity() { return kCapacity; }
  constexpr size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr T* data() { return items_.data(); }
  constexpr const T* data() const { return items_.data(); }
  constexpr T* begin() { return data(); }
  constexpr const T* begin() const { return data(); }
  constexpr T* end() { return data() + size_; }
  constexpr const T* end() const { return data() + size_; }
  constexpr T& front() { return (*this)[0]; }
  constexpr const T& front() const { return (*this)[0]; }
  constexpr T& back() { return (*this)[size_ - 1]; }
  constexpr const T& back() const { return (*this)[size_ - 1]; }

 private:
  std::array<T, kCapacity> items_{};
  size_t size_ = 0;
};

}  // namespace kestro
