// An owned file descriptor.
#pragma once

#include <unistd.h>

#include <utility>

namespace kestro {

template <int (*kClose)(int)>
class BasicDescriptor {
 public:
  BasicDescriptor() = default;
  explicit BasicDescriptor(int fd) : fd_(fd) {}
  BasicDescriptor(BasicDescriptor&& other) noexcept : fd_(other.Release()) {}
  BasicDescriptor& operator=(BasicDescriptor&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~BasicDescriptor() { Reset(); }

  explicit operator bool() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) kClose(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

using Descriptor = BasicDescriptor<::close>;

}  // namespace kestro
