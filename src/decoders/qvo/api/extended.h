// The decode interface beyond start-up and the plain decode call: a decode whose image and options come from a
// tagged item list, the retrieval of captured images, the library version, device control and the debug call.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <variant>

#include "decoders/qvo/api/interface.h"
#include "decoders/qvo/api/services.h"
#include "decoders/qvo/protocol/classes.h"

namespace kestro::qvo {

// ---------------------------------------------------------------------------------------------------------------
// The extended decode

// An image handed over in an item: its size, pixel format (QvoInputFormat values 0, 3 or 4) and rows.
struct QvoItemImage {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t format = 0;
  const uint8_t* pixels = nullptr;
};
struct QvoItemAim {
  uint32_t x = 0, y = 0;
};
struct QvoItemFocus {
  uint8_t focused = 0;
  uint8_t lensMoving = 0;
};

namespace item_tag {
inline constexpr uint32_t kValueB = 1;
inline constexpr uint32_t kValueA = 2;
inline constexpr uint32_t kImageRecord = 8;  // pixels in format 0
inline constexpr uint32_t kAim = 28;
inline constexpr uint32_t kCaptureSummary = 29;  // handed back
inline constexpr uint32_t kActivity = 122;
inline constexpr uint32_t kImageDescriptor = 123;
inline constexpr uint32_t kFocus = 124;
inline constexpr uint32_t kOption = 125;
inline constexpr uint32_t kClassMask = 127;
inline constexpr uint32_t kSpecial = 10000;
}  // namespace item_tag

// One item of the list: a tag and what it carries. An item whose value is not of its tag's kind is ignored.
struct QvoDecodeParamItem {
  using Value = std::variant<uint32_t, const QvoItemImage*, const QvoItemAim*, const QvoItemFocus*, const uint8_t*,
                             const void*, const QvoCaptureSummary*>;
  const QvoDecodeParamItem* next = nullptr;
  uint32_t tag = 0;
  Value value = uint32_t{0};
};

// The items of one extended decode; cleared at the start of every decode call.
struct QvoDecodeParams {
  uint32_t kind = 0;  // the tag of the image item, or kSpecial
  const QvoItemImage* image = nullptr;
  uint32_t valueA = 0, valueB = 0, special = 0;
  std::array<int32_t, 4> window{};  // the decode window the loop reports
  const void* activity = nullptr;
  const QvoItemAim* aim = nullptr;
  const QvoItemFocus* focus = nullptr;
  const uint8_t* option = nullptr;
  const uint8_t* classMask = nullptr;
};
QvoDecodeParams QvoDecodeParamsParse(const QvoDecodeParamItem* items);

// `summaryOut`, when given, receives a list of one item that carries the capture summary.
uint16_t DecodeBufferEx(QvoEngine& engine, uint8_t* newSession, std::span<uint8_t> output, QvoDecodeEvents* events,
                        const QvoDecodeParamItem* items, const QvoDecodeParamItem** summaryOut);

// ---------------------------------------------------------------------------------------------------------------
// Capture retrieval

struct QvoImageBuffer {
  uint8_t* data = nullptr;
  uint32_t capacity = 0;
  uint32_t size = 0;
  uint16_t width = 0, height = 0;
  uint8_t format = 0;  // an ImgFormat
};
uint32_t GetImageCapture(QvoEngine& engine, uint32_t kind, QvoImageBuffer* out);

// The caller's record of a signature capture: its first word must be 16, its size.
struct QvoSignatureRecord {
  uint32_t recordSize = 0;
  uint32_t dimensions = 0;  // width in the low half, height in the high half
  uint32_t format = 0;
  uint32_t size = 0;
};
inline constexpr uint32_t kQvoSignatureRecordSize = 16;
uint32_t GetSignatureCapture(QvoEngine& engine, QvoSignatureRecord* record, std::span<uint8_t> buffer,
                             uint32_t* written);

// A one-byte request (the capture kind) in; the 24-byte capture header and the image out.
inline constexpr uint32_t kQvoCaptureHeaderSize = 24;
uint32_t ImageDataRead(QvoEngine& engine, std::span<const uint8_t> request, std::span<uint8_t> out, uint32_t* written);
void QvoWriteCaptureHeader(std::span<uint8_t, kQvoCaptureHeaderSize> out, const QvoCaptureInfo& capture,
                           QvoCaptureKind kind);

// ---------------------------------------------------------------------------------------------------------------
// Version, device control, debug

uint32_t GetLibraryVersion(QvoEngine& engine, std::span<uint8_t> buffer, uint32_t* length);

// The arguments of device control that carry a buffer or a function.
struct QvoBufferArgument {
  uint8_t* data = nullptr;
  uint32_t size = 0;
};
struct QvoAimArgument {
  uint16_t x = 0, y = 0;
};
struct QvoScriptOutputArgument {
  void (*output)(uint8_t) = nullptr;
};
namespace device_control {
inline constexpr uint32_t kEngineModel = 0x601;
inline constexpr uint32_t kModelPermissions = 0x602;
inline constexpr uint32_t kAimPoint = 0x604;
inline constexpr uint32_t kStaticWorkBuffer = 0x605;
inline constexpr uint32_t kRereadTouch = 0x606;
inline constexpr uint32_t kConditioningBuffer = 0x609;
inline constexpr uint32_t kWidthOverride = 0x60A;
inline constexpr uint32_t kCaptureEvents = 0x60B;
inline constexpr uint32_t kScriptOutput = 0x60C;
inline constexpr uint32_t kReadSession = 0x60E;
}  // namespace device_control
// `argument` is the typed record of the code, `argumentSize` its size; `reply` must hold at least one byte.
uint32_t DeviceControl(QvoEngine& engine, uint32_t code, const void* argument, size_t argumentSize,
                       std::span<uint8_t> reply, uint32_t* replyLength);

uint16_t DebugCommand(QvoEngine& engine, ByteView command, std::span<uint8_t> reply, uint32_t* replyLength);

// The engine model's name after a line feed; 0 when it does not fit with a terminator.
uint32_t QvoModelNameText(const QvoEngine& engine, std::span<uint8_t> buffer);
// The model name, then ": " and the reader mode.
uint32_t QvoReaderModeText(const QvoEngine& engine, std::span<uint8_t> buffer);

}  // namespace kestro::qvo
