// Each task's private heap for runs of bytes, and a growing buffer on it. What a task leaves behind goes with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "base/bytes.h"

namespace kestro {

// A best-fit allocator over one block. Payloads are aligned to four bytes. It has no lock.
class TaskHeap {
 public:
  explicit TaskHeap(size_t size);

  // Null when no free block is large enough.
  uint8_t* Allocate(size_t size);
  // Ignores a pointer that is not the start of a block in use.
  void Free(const uint8_t* payload);

  // Makes this the heap of the calling thread, which must not outlive it.
  void AttachToThread();

 private:
  using Offset = uint32_t;
  struct Header;

  Header Load(Offset block) const;
  void Store(Offset block, const Header& header);
  Offset After(Offset block) const;
  void LinkAfter(Offset previous, Offset block);
  void InsertFree(Offset block, uint32_t payload);
  void Unlink(Offset block);

  uint32_t size_;
  std::unique_ptr<uint8_t[]> memory_;
  Offset firstFree_;  // the free list, smallest block first
};

// On the calling thread's heap. A thread that is no task has none and gets memory of the process.
uint8_t* TaskMalloc(size_t size);
void TaskFree(uint8_t* block);

// Must stay in the thread that made it.
class ByteBuffer {
 public:
  ByteBuffer();
  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // False, and nothing appended, when the heap has no room.
  bool Append(ByteView bytes);

  ByteView View() const { return {data_, size_}; }
  size_t Capacity() const { return capacity_; }

 private:
  uint8_t* data_;
  size_t capacity_;
  size_t size_ = 0;
};

}  // namespace kestro
