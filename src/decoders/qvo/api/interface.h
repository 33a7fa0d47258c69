// The decode interface of engine M: start-up from a configuration directory, one decode call per frame (grey or
// YUV images, a linear imager's grey line, element widths) and shut-down. Not re-entrant: one thread at a time.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/qvo/api/state.h"
#include "decoders/qvo/protocol/events.h"

namespace kestro::qvo {

// The status of every call.
namespace qvo_status {
inline constexpr uint32_t kOk = 0;
inline constexpr uint32_t kInvalid = 1;  // a null pointer, an input it cannot take, a second event area
inline constexpr uint32_t kTooSmall = 2;
inline constexpr uint32_t kNoConfiguration = 3;
inline constexpr uint32_t kNoMemory = 4;
inline constexpr uint32_t kConditioningHalf = 12;  // image conditioning given only an input or only an output
inline constexpr uint32_t kUnsupported = 13;
}  // namespace qvo_status

// What the block's status word says about a command symbol (see QvoFinishDecode).
namespace command_status {
inline constexpr uint32_t kRan = 4;
inline constexpr uint32_t kFailed = 5;
inline constexpr uint32_t kRefused = 6;
}  // namespace command_status

// Element widths with their scan positions, as a linear front end of its own gives them.
inline constexpr uint32_t kDbpSpanFound = 1 << 0;
struct QvoDbpRecord {
  const uint16_t* widths = nullptr;
  const uint16_t* auxiliary2 = nullptr;
  const uint16_t* auxiliary1 = nullptr;
  uint32_t flags = 0;       // kDbpSpanFound
  uint16_t lineLength = 0;  // the symbol's span runs from 0 to lineLength - 1
  uint16_t spanFirstElement = 0;
  uint16_t spanLastElement = 0;
  uint8_t scale = 0;  // three bits: units of the widths per sample
  uint16_t count = 0;
  uint16_t firstColour = 0;
};

// One decode call's input. The call may change it while it works and restores it before it returns.
struct QvoDecodeInput {
  const uint8_t* pixels = nullptr;   // grey or YUV rows, or a linear imager's grey line
  const uint16_t* widths = nullptr;  // element widths: `width` of them
  const QvoDbpRecord* record = nullptr;
  uint16_t width = 0;
  uint16_t height = 0;
  QvoInputFormat format = QvoInputFormat::Grey;
  uint8_t firstColour = 0;  // of element widths: 0 or 1
};

// The scanner-control events of one call: the area they go to, and what was written.
struct QvoDecodeEvents {
  QvoEventDescriptor area;
  QvoEventSummary report;
};

// The largest images taken as they are; larger ones are reduced by 2 each way until they fit.
inline constexpr uint32_t kQvoMaxSide = 1296;
inline constexpr uint32_t kQvoMaxPixels = 1327104;
// The least work buffer: a 640 x 480 frame with 8 spare rows and the decoder's scratch areas.
inline constexpr uint32_t kQvoMinWorkBuffer = 371328;
// The work buffer of the linear imager's edge extraction.
inline constexpr uint32_t kQvoProfileWorkBuffer = 62208;

// `configPath` may be null (status 3). `restored` becomes 1 only when the stored configuration was read. Whatever
// the status, the engine then runs, on its defaults where the store failed.
uint32_t Initialize(QvoEngine& engine, const char* configPath, uint8_t* restored);
uint32_t Deinitialize(QvoEngine& engine);
// `output` is the caller's result block with its capacity; `events` and `newSession` may be null.
uint16_t DecodeBuffer(QvoEngine& engine, QvoDecodeInput* input, std::span<uint8_t> output, QvoDecodeEvents* events,
                      uint8_t* newSession);

// Makes sure the work buffer holds `bytes`: 0, or 4 when it could not be allocated. A caller's buffer is kept as it
// is, whatever its size.
uint32_t QvoEnsureWorkBuffer(QvoEngine& engine, uint64_t bytes);
// Gives the engine a work buffer of the caller's (empty: back to a dynamic one).
void QvoUseCallerWorkBuffer(QvoEngine& engine, std::span<uint8_t> buffer);

// The aim point of an image of that size, reduced `level` times: device control's, else the sticky one, else the
// centre. A caller's point is brought inside the image.
QvoPoint QvoAimPoint(const QvoEngine& engine, int width, int height, int level);

void QvoSetEngineModel(QvoEngine& engine, uint32_t model);
void QvoModelReset(QvoEngine& engine);
inline bool QvoIsImagerMode(QvoReaderMode mode) { return mode == QvoReaderMode::Imager; }

// Runs the command of a command symbol in the block, dumps and timing: the end of every decode call.
void QvoFinishDecode(QvoEngine& engine, const char* callName, uint32_t& status, QvoResultBlock& block,
                     uint16_t decodeCount);

}  // namespace kestro::qvo
