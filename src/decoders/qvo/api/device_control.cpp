// The library version, device control, the debug call and the model and reader-mode texts.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#include "decoders/qvo/api/extended.h"
#include "decoders/qvo/api/services.h"
#include "decoders/qvo/protocol/control.h"

namespace kestro::qvo {
namespace {

// Reply byte of a code that took its argument.
constexpr uint8_t kTaken = 0;

// The typed argument of a code, read by bytes: a caller's record need not be aligned.
template <typename T>
std::optional<T> Argument(const void* argument, size_t size) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (argument == nullptr || size != sizeof(T)) return std::nullopt;
  T value;
  std::memcpy(&value, argument, sizeof(T));
  return value;
}

struct ModelName {
  uint32_t id;
  std::string_view name;
};
// The engine models the library knows by name.
constexpr auto kModelNames = std::to_array<ModelName>({
    {0, "Generic imager"},
    {1, "Linear imager, single phase"},
    {2, "Handheld 2D imager"},
    {3, "Handheld 2D imager, wide field"},
    {4, "Handheld 2D imager, high density"},
    {5, "Presentation imager"},
    {6, "Presentation imager, wide field"},
    {7, "Fixed-mount imager"},
    {8, "Fixed-mount imager, long range"},
    {9, "Mobile computer imager"},
    {10, "Mobile computer imager, long range"},
    {11, "Wearable imager"},
    {12, "Linear imager"},
    {13, "Large-block imager"},
    {14, "Kiosk imager"},
    {15, "Kiosk imager, wide field"},
    {16, "Document imager"},
    {17, "Flagged-model imager"},
    {18, "Direct-part-mark imager"},
    {19, "Healthcare imager"},
    {20, "Retail counter imager"},
    {21, "Embedded scan engine"},
});
static_assert(kModelNames.size() == 22);
constexpr std::string_view kUnknownModel = "Unknown model";

std::string_view ModelNameOf(uint32_t id) {
  const auto* found = std::ranges::find(kModelNames, id, &ModelName::id);
  return found != kModelNames.end() ? found->name : kUnknownModel;
}

std::string_view ReaderModeName(QvoReaderMode mode) {
  switch (mode) {
    case QvoReaderMode::ElementWidths:
      return "DBP Mode";
    case QvoReaderMode::LinearImager:
      return "Linear Imager Mode";
    case QvoReaderMode::Imager:
      return "Imager Mode";
    default:
      return "Mode undefined";
  }
}

uint32_t Put(std::span<uint8_t> buffer, size_t at, std::string_view text) {
  std::copy(text.begin(), text.end(), buffer.begin() + long(at));
  return uint32_t(text.size());
}

// The engine model, with its permission table; or a copy of a model's table.
uint32_t HandleModelCode(QvoEngine& engine, uint32_t code, std::optional<uint8_t> model, std::span<uint8_t> reply,
                         uint32_t& replyLength) {
  if (!model) return qvo_status::kInvalid;
  if (code == device_control::kModelPermissions) {
    uint32_t copied = 0;
    const int status = QvoCopyModelPermissions(*model, reply, copied);
    replyLength = copied;
    return uint32_t(status);
  }
  QvoSetEngineModel(engine, *model);
  reply[0] = uint8_t(QvoSelectModelPermissions(engine.protocol, *model));
  replyLength = 1;
  return qvo_status::kOk;
}

uint32_t HandleCode(QvoEngine& engine, uint32_t code, const void* argument, size_t size, std::span<uint8_t> reply,
                    uint32_t& replyLength) {
  QvoApiState& api = engine.api;
  const auto answer = [&](uint8_t byte) {
    reply[0] = byte;
    replyLength = 1;
    return qvo_status::kOk;
  };
  switch (code) {
    case device_control::kEngineModel:
    case device_control::kModelPermissions:
      return HandleModelCode(engine, code, Argument<uint8_t>(argument, size), reply, replyLength);
    case device_control::kAimPoint: {
      const auto aim = Argument<QvoAimArgument>(argument, size);
      if (!aim) return qvo_status::kInvalid;
      api.aim = {aim->x, aim->y};
      api.aimSet = true;
      api.stickyAimSet = false;
      QvoSetLinearAim(engine, aim->x, aim->y);
      return answer(kTaken);
    }
    case device_control::kStaticWorkBuffer: {
      const auto buffer = Argument<QvoBufferArgument>(argument, size);
      if (!buffer || buffer->data == nullptr || buffer->size == 0) return qvo_status::kInvalid;
      QvoUseCallerWorkBuffer(engine, {buffer->data, buffer->size});
      QvoLog("Now QVODecode is using static allocation");
      return answer(kTaken);
    }
    case device_control::kRereadTouch:
      QvoRereadTouch(engine);
      return answer(kTaken);
    case device_control::kConditioningBuffer: {
      const auto buffer = Argument<QvoBufferArgument>(argument, size);
      if (!buffer) return qvo_status::kInvalid;
      api.temporaryImage = buffer->data ? std::span<uint8_t>(buffer->data, buffer->size) : std::span<uint8_t>{};
      return answer(kTaken);
    }
    case device_control::kWidthOverride: {
      const auto value = Argument<uint8_t>(argument, size);
      if (!value) return qvo_status::kInvalid;
      return answer(uint8_t(QvoSetWidthOverride(engine, *value)));
    }
    case device_control::kCaptureEvents: {
      const auto value = Argument<uint8_t>(argument, size);
      if (!value || *value > 1) return qvo_status::kInvalid;
      api.captureEventsSuppressed = *value != 0;
      return answer(kTaken);
    }
    case device_control::kScriptOutput: {
      const auto output = Argument<QvoScriptOutputArgument>(argument, size);
      if (!output || output->output == nullptr) return qvo_status::kInvalid;
      api.scriptOutput = output->output;
      return answer(kTaken);
    }
    case device_control::kReadSession:
      api.readSessionStart = QvoElapsedMs();
      return answer(kTaken);
    default:
      return qvo_status::kUnsupported;
  }
}

}  // namespace

uint32_t GetLibraryVersion(QvoEngine& engine, std::span<uint8_t> buffer, uint32_t* length) {
  const std::string text = QvoIdentityText();
  const size_t n = std::min({buffer.size(), text.size(), size_t{UINT16_MAX}});
  if (buffer.data() != nullptr) std::copy_n(text.begin(), n, buffer.begin());
  const size_t copied = buffer.data() != nullptr ? n : 0;
  if (length) *length = uint32_t(copied);
  const uint32_t status = copied > 0 ? qvo_status::kOk : qvo_status::kTooSmall;
  if (engine.protocol.hooks.trace)
    engine.protocol.hooks.trace("GetLibraryVersion", uint16_t(status), {}, buffer.first(copied));
  return status;
}

uint32_t DeviceControl(QvoEngine& engine, uint32_t code, const void* argument, size_t argumentSize,
                       std::span<uint8_t> reply, uint32_t* replyLength) {
  if (reply.data() == nullptr || reply.empty() || replyLength == nullptr) return qvo_status::kTooSmall;
  *replyLength = 0;
  Reply library{reply};
  const uint16_t status = QvoDeviceIoctl(engine.protocol, code, argument, argumentSize, library);
  if (status != qvo_status::kUnsupported) {
    *replyLength = library.length;
    return status;
  }
  return HandleCode(engine, code, argument, argumentSize, reply, *replyLength);
}

uint16_t DebugCommand(QvoEngine& engine, ByteView command, std::span<uint8_t> reply, uint32_t* replyLength) {
  // The current scan line is shown only while its widths lie in the decoder's own element buffer.
  ScanLineView line;
  const QvoScanLine& scan = engine.scanLine;
  const uint16_t* own = engine.elements.widths.data();
  const uint16_t* ownEnd = own + engine.elements.widths.size();
  if (scan.widths != nullptr && std::less_equal<>{}(own, scan.widths) &&
      std::less_equal<>{}(scan.widths + scan.count, ownEnd)) {
    line.widths = {scan.widths, scan.count};
    line.secondCount = scan.secondCount;
  }
  line.zeroWidths = engine.api.readerMode == QvoReaderMode::LinearImager;
  Reply answer{reply};
  const uint16_t status = QvoDebugMemoryCommand(engine.protocol, command, answer, line);
  if (replyLength) *replyLength = answer.length;
  return status;
}

uint32_t QvoModelNameText(const QvoEngine& engine, std::span<uint8_t> buffer) {
  const std::string_view name = ModelNameOf(engine.api.engineModel);
  if (buffer.size() < name.size() + 2) return 0;  // line feed, name, terminator
  uint32_t n = Put(buffer, 0, "\n");
  n += Put(buffer, n, name);
  buffer[n] = 0;
  return n;
}

uint32_t QvoReaderModeText(const QvoEngine& engine, std::span<uint8_t> buffer) {
  const std::string_view mode = ReaderModeName(engine.api.readerMode);
  constexpr size_t kSeparatorAndTerminator = 3;  // ": " and the terminator
  if (buffer.size() < mode.size() + kSeparatorAndTerminator) return 0;
  const uint32_t n = QvoModelNameText(engine, buffer.first(buffer.size() - mode.size() - kSeparatorAndTerminator));
  if (n == 0) return 0;
  uint32_t at = n;
  at += Put(buffer, at, ": ");
  at += Put(buffer, at, mode);
  buffer[at] = 0;
  return at;
}

}  // namespace kestro::qvo
