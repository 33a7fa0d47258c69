// A driver that any thread may send requests to while another opens or closes it.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <mutex>
#include <string_view>

#include "board/board.h"

namespace kestro {

// A request answers -1 while the driver is closed.
class DriverHandle {
 public:
  bool Open(std::string_view path) {
    const std::lock_guard lock(mutex_);
    descriptor_ = OpenOnBoard(path, O_RDWR);
    return static_cast<bool>(descriptor_);
  }

  void Close() {
    const std::lock_guard lock(mutex_);
    descriptor_.Reset();
  }

  template <typename Record>
  int Send(uint32_t request, Record record) {
    const std::lock_guard lock(mutex_);
    return descriptor_ ? TheBoard().Control(descriptor_.Get(), request, &record) : -1;
  }

  int SendValue(uint32_t request, uint32_t value) {
    const std::lock_guard lock(mutex_);
    return descriptor_ ? TheBoard().ControlValue(descriptor_.Get(), request, value) : -1;
  }

 private:
  std::mutex mutex_;
  BoardDescriptor descriptor_;
};

}  // namespace kestro
