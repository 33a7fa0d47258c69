// The event buffer through which the library and the decoder report tagged events to whoever installed it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>

namespace kestro::qvo {

namespace event_tag {
inline constexpr uint16_t kListSetting = 0x4080;  // [group][code]: a stored command list changed a setting
inline constexpr uint16_t kListCommand = 0x4081;  // [group][code]: it ran a command
inline constexpr uint16_t kListSettingsDone = 0x4020;
inline constexpr uint16_t kListCommandsDone = 0x4021;
inline constexpr uint8_t kEchoGroup = 0x40;  // the echo entries' tag high byte
inline constexpr uint8_t kEchoExecuted = 0xC0;
inline constexpr uint8_t kEchoListed = 0xC1;
inline constexpr uint8_t kEchoListedForeign = 0xC3;
}  // namespace event_tag

struct QvoEventBuffer {
  uint32_t capacity = 0;
  uint8_t* data = nullptr;  // caller's memory, never owned
  uint32_t length = 0;
  uint16_t status = 0;  // 0 good, 2 overflow: the rest is dropped until the buffer is reopened
  // Called with (0, bytes wanted) before an entry is dropped for want of room; it may empty the buffer.
  std::function<void(uint32_t, uint32_t)> flush;

  static constexpr uint16_t kOverflow = 2;

  bool Open() const { return data != nullptr && status == 0; }
  uint32_t Free() const { return capacity - length; }
};

void QvoEventOpen(QvoEventBuffer& buffer, uint8_t* data, uint32_t capacity,
                  std::function<void(uint32_t, uint32_t)> flush = nullptr);
inline void QvoEventClose(QvoEventBuffer& buffer) { QvoEventOpen(buffer, nullptr, 0); }
void QvoEventFlush(QvoEventBuffer& buffer, uint32_t argument);

// The per-call event area a decode call may bring.
struct QvoEventDescriptor {
  uint16_t capacity = 0;
  uint8_t* data = nullptr;
};
// What a decode call hands back of the buffer.
struct QvoEventSummary {
  uint16_t status = 0;
  uint32_t length = 0;
};

// True while device control owns the buffer; otherwise opens it on the descriptor (none closes it) and answers false.
bool QvoEventAttach(QvoEventBuffer& buffer, bool owned, const QvoEventDescriptor* descriptor);
inline QvoEventSummary QvoEventReport(const QvoEventBuffer& buffer) { return {buffer.status, buffer.length}; }

// Appends an entry whose length follows from the tag's low byte: no value, one byte, two bytes, or (0xC0 tags) a
// length and that many bytes. Other tag shapes are ignored.
void QvoEventTagTo(QvoEventBuffer& buffer, uint16_t tag, std::span<const uint8_t> value = {});
inline void QvoEventTagTo(QvoEventBuffer& buffer, uint16_t tag, std::initializer_list<uint8_t> value) {
  QvoEventTagTo(buffer, tag, std::span<const uint8_t>(value.begin(), value.size()));
}
// Appends a header and data as they stand.
void QvoReplyAppend(QvoEventBuffer& buffer, std::span<const uint8_t> header, std::span<const uint8_t> data);

}  // namespace kestro::qvo
