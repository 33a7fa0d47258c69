// What a bystander would notice of the board, as short readable lines: "beep 2700 Hz 60 ms", "led flash 120 ms".
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace kestro::sim {

class Journal {
 public:
  using Listener = std::function<void(const std::string& line)>;

  // The listener is called by one thread at a time and must not call the board.
  void SetListener(Listener listener) {
    const std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
  }

  void Note(const std::string& line) {
    const std::lock_guard lock(mutex_);
    if (listener_) listener_(line);
  }

 private:
  std::mutex mutex_;
  Listener listener_;
};

}  // namespace kestro::sim
