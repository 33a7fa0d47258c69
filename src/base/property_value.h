// The value of a setting as the engines and their front end pass it on: a number, bytes that stay the caller's, or a
// callback. Pointers and callbacks keep their own kind, so none of them travels inside an integer.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <variant>

#include "base/bytes.h"

namespace kestro {

class PropertyValue {
 public:
  // Called with the caller's handle and one argument; what it answers is the caller's business.
  using Callback = std::function<int32_t(int32_t handle, int32_t argument)>;

  enum class Kind : uint8_t { Number, Bytes, Buffer, Callback };

  PropertyValue(int32_t number = 0) : value_(number) {}  // NOLINT(google-explicit-constructor)
  explicit PropertyValue(ByteView bytes) : value_(std::in_place_type<ByteView>, bytes) {}
  explicit PropertyValue(std::span<uint8_t> buffer) : value_(std::in_place_type<std::span<uint8_t>>, buffer) {}
  explicit PropertyValue(Callback callback) : value_(std::move(callback)) {}

  Kind Holds() const { return static_cast<Kind>(value_.index()); }

  // Asked for another kind than it holds, each of these is 0 or empty.
  int32_t Number() const { return As<int32_t>(); }
  ByteView ReadOnlyBytes() const { return As<ByteView>(); }
  std::span<uint8_t> Buffer() const { return As<std::span<uint8_t>>(); }
  Callback Function() const { return As<Callback>(); }

  // The bytes of either kind that holds some.
  ByteView Bytes() const { return Holds() == Kind::Buffer ? ByteView(Buffer()) : ReadOnlyBytes(); }
  // The number 0, no bytes and an empty callback all stand for "none".
  bool IsNone() const {
    if (Holds() == Kind::Number) return Number() == 0;
    if (Holds() == Kind::Callback) return !std::get<Callback>(value_);
    return Bytes().data() == nullptr;
  }

 private:
  template <typename Held>
  Held As() const {
    const Held* held = std::get_if<Held>(&value_);
    return held != nullptr ? *held : Held{};
  }

  std::variant<int32_t, ByteView, std::span<uint8_t>, Callback> value_;
};

}  // namespace kestro
