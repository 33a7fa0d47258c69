/*
 * Splits one run of memory into blocks that lie end to end, each a header followed by its payload.
 * Free blocks are also linked in order of size, so the first one that is large enough is the best
 * fit. Allocate splits a block and Free merges it with free neighbours, so two free blocks never
 * lie side by side. ByteBuffer grows through TaskMalloc and TaskFree, which use the calling
 * thread's heap if it has one.
 */
#include "runtime/task_heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace kestro {
namespace {

constexpr uint32_t kGranularity = 4;
constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kNoBlock = std::numeric_limits<uint32_t>::max();
constexpr size_t kBufferHeadroom = 1024;

thread_local TaskHeap* threadHeap = nullptr;

}  // namespace

struct TaskHeap::Header {
  int32_t signedSize;  // of the payload; negative while the block is free
  Offset nextFree;

  bool IsFree() const { return signedSize < 0; }
  uint32_t Payload() const { return std::abs(signedSize); }
};

TaskHeap::TaskHeap(size_t size)
    : size_(size / kGranularity * kGranularity),
      memory_(std::make_unique_for_overwrite<uint8_t[]>(size_)),
      firstFree_(kNoBlock) {
  static_assert(sizeof(Header) == kHeaderSize);
  if (size_ > kHeaderSize) InsertFree(0, size_ - kHeaderSize);
}

uint8_t* TaskHeap::Allocate(size_t size) {
  if (size > size_) return nullptr;
  uint32_t wanted = (std::max<size_t>(size, 1) + kGranularity - 1) / kGranularity * kGranularity;
  Offset block = firstFree_;
  while (block != kNoBlock && Load(block).Payload() < wanted) block = Load(block).nextFree;
  if (block == kNoBlock) return nullptr;

  Unlink(block);
  const uint32_t payload = Load(block).Payload();
  // Allocate(10) wants 12. A payload of 24 leaves a free block with 4 bytes; one of 20 would leave
  // 0, so the caller gets all 20. A payload of 0 could not be marked free, as it has no negative.
  if (payload > wanted + kHeaderSize) {
    InsertFree(block + kHeaderSize + wanted, payload - wanted - kHeaderSize);
  } else {
    wanted = payload;
  }
  Store(block, {static_cast<int32_t>(wanted), kNoBlock});
  return &memory_[block + kHeaderSize];
}

void TaskHeap::Free(const uint8_t* payload) {
  Offset previous = kNoBlock;
  Offset block = 0;
  // The walk from the start finds the previous block and proves that the pointer begins a block.
  // Null matches none.
  for (; block + kHeaderSize < size_ && &memory_[block + kHeaderSize] != payload; block = After(block))
    previous = block;
  if (block + kHeaderSize >= size_ || Load(block).IsFree()) return;

  Offset end = After(block);
  if (end < size_ && Load(end).IsFree()) {
    Unlink(end);
    end = After(end);
  }
  if (previous != kNoBlock && Load(previous).IsFree()) {
    Unlink(previous);
    block = previous;
  }
  // Neighbours leave the list before sizes change, because it is sorted by size. With a free block
  // at 0, this one at 20 and a free one from 48 to 60, the result is one block at 0 with 52
  // payload bytes.
  InsertFree(block, end - block - kHeaderSize);
}

void TaskHeap::AttachToThread() { threadHeap = this; }

TaskHeap::Header TaskHeap::Load(Offset block) const {
  Header header;
  std::memcpy(&header, &memory_[block], sizeof header);
  return header;
}

void TaskHeap::Store(Offset block, const Header& header) { std::memcpy(&memory_[block], &header, sizeof header); }

TaskHeap::Offset TaskHeap::After(Offset block) const { return block + kHeaderSize + Load(block).Payload(); }

void TaskHeap::LinkAfter(Offset previous, Offset block) {
  if (previous == kNoBlock) {
    firstFree_ = block;
  } else {
    Store(previous, {Load(previous).signedSize, block});
  }
}

void TaskHeap::InsertFree(Offset block, uint32_t payload) {
  Offset previous = kNoBlock;
  Offset next = firstFree_;
  for (; next != kNoBlock && Load(next).Payload() < payload; next = Load(next).nextFree) previous = next;
  Store(block, {-static_cast<int32_t>(payload), next});
  LinkAfter(previous, block);
}

void TaskHeap::Unlink(Offset block) {
  Offset previous = kNoBlock;
  // The block must be on the list: the search has no other end.
  for (Offset next = firstFree_; next != block; next = Load(next).nextFree) previous = next;
  LinkAfter(previous, Load(block).nextFree);
}

uint8_t* TaskMalloc(size_t size) {
  return threadHeap != nullptr ? threadHeap->Allocate(size) : new (std::nothrow) uint8_t[size];
}

void TaskFree(uint8_t* block) {
  if (threadHeap != nullptr) {
    threadHeap->Free(block);
  } else {
    delete[] block;
  }
}

ByteBuffer::ByteBuffer() : data_(TaskMalloc(kBufferHeadroom)), capacity_(data_ != nullptr ? kBufferHeadroom : 0) {}

ByteBuffer::~ByteBuffer() { TaskFree(data_); }

bool ByteBuffer::Append(ByteView bytes) {
  if (data_ == nullptr) return false;
  const size_t needed = size_ + bytes.size();
  if (needed > capacity_) {
    // Old and new block exist together until the copy is done, so the heap needs room for both. At
    // 1000 bytes, 100 more ask for 1100 + 1024 = 2124.
    uint8_t* larger = TaskMalloc(needed + kBufferHeadroom);
    if (larger == nullptr) return false;
    std::copy_n(data_, size_, larger);
    TaskFree(data_);
    data_ = larger;
    capacity_ = needed + kBufferHeadroom;
  }
  std::ranges::copy(bytes, data_ + size_);
  size_ = needed;
  return true;
}

}  // namespace kestro
