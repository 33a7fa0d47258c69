/*
 * Wraps one engine instance, held as an atomic handle that the other methods read. Create makes
 * the instance and installs four callbacks; Decode passes it a frame and runs it. While IntgDecode
 * runs, the engine calls back into SD_IntgResultCallback, where the converter builds a record and
 * the host receives it if it is not dropped. Options go through the translation object, which the
 * converter also consults for each result.
 */
#include "frontend/integrated/intg_adapter.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace kestro {
namespace {

using Id = IntgPropertyId;

}  // namespace

bool IntgAdapter::Create(int width, int height, SdEngineHost& host) {
  host_ = &host;
  options_.Reset();
  const IntgHandle handle = IntgCreate();
  if (handle == 0) return false;
  // Stored once creation has succeeded, so a failed Create leaves the handle as it was.
  handle_ = handle;
  IntgSetProperty(handle, Id::ImageWidth, width);
  IntgSetProperty(handle, Id::ImageHeight, height);
  // No frame exists yet, so rows are taken as unpadded; Decode sets the real stride for each
  // image.
  IntgSetProperty(handle, Id::ImageStride, width);
  // The frame of the front end is the largest the engine will see: its decodes then allocate nothing.
  IntgReserveFrame(handle);
  options_.SetDefaults();

  // The engine ignores what the poll and the hook answer; it stops only through its stop property.
  IntgSetProperty(handle, Id::ResultCallback, PropertyValue(PropertyValue::Callback([this](int32_t, int32_t) {
                    SD_IntgResultCallback();
                    return 0;
                  })));
  // This lambda and the two below hold the host by reference, and the result callback holds this
  // adapter. Both must therefore live as long as the engine can call back.
  IntgSetProperty(handle, Id::MayContinueCallback, PropertyValue(PropertyValue::Callback([&host](int32_t, int32_t) {
                    host.PollAbort();
                    return 0;
                  })));
  IntgSetProperty(handle, Id::NotifyCallback, PropertyValue(PropertyValue::Callback([&host](int32_t, int32_t code) {
                    host.OnEvent(Engine::Integrated, code);
                    return 0;
                  })));
  IntgSetProperty(handle, Id::KeepAliveCallback, PropertyValue(PropertyValue::Callback([&host](int32_t, int32_t) {
                    host.KeepAlive();
                    return 0;
                  })));
  return true;
}

// The handle is swapped for 0 before the engine is destroyed, so a later call on this adapter
// reads 0 and not the old handle.
void IntgAdapter::Destroy() { IntgDestroy(handle_.exchange(0)); }

int IntgAdapter::Decode(ImageView image, DecodeDepth /*depth*/) {
  const IntgHandle handle = handle_;
  resultSeen_ = false;
  IntgSetProperty(handle, Id::ImageWidth, image.width);
  IntgSetProperty(handle, Id::ImageHeight, image.height);
  IntgSetProperty(handle, Id::ImageStride, image.stride);
  // The last row counts only its width, as its padding may not exist. With width 600, stride 640
  // and height 480 that is 479 * 640 + 600 = 307160 bytes.
  const size_t bytes = image.pixels == nullptr || image.height <= 0
                           ? 0
                           : static_cast<size_t>(image.height - 1) * image.stride + static_cast<size_t>(image.width);
  if (!IntgSetProperty(handle, Id::ImagePixels, PropertyValue(ByteView(image.pixels, bytes)))) return 0;
  const IntgDecodeStatus status = IntgDecode(handle);
  return resultSeen_ ? static_cast<int>(status) : 0;
}

// From any thread: the engine reads its stop property between steps.
void IntgAdapter::Stop() { IntgSetProperty(handle_, Id::Stop, kIntgStop); }

void IntgAdapter::ClearStop() { IntgSetProperty(handle_, Id::Stop, kIntgRun); }

bool IntgAdapter::SetProperty(SdPropertyId id, const SdPropertyValue& value) {
  const int32_t status = options_.Set(handle_, id, value);
  // For the postal option a status of 0 is a valid index and so a success; for the others 0 is a
  // refusal.
  return id == SdPropertyId::PostalSymbologies ? status >= 0 : status > 0;  // the first answers a table index
}

std::optional<int32_t> IntgAdapter::GetProperty(SdPropertyId id) { return options_.Get(handle_, id); }

std::string IntgAdapter::Version() const {
  const IntgHandle handle = handle_;
  std::array<char, 64> line{};
  // A number the engine refuses prints as 0. The text takes at most 63 characters, 28 of label, 33
  // of numbers and 2 dots, so it fits with its terminator.
  const int length = std::snprintf(line.data(), line.size(), "Integrated Decoder Version: %d.%d.%d",
                                   IntgGetNumber(handle, Id::VersionMajor).value_or(0),
                                   IntgGetNumber(handle, Id::VersionMinor).value_or(0),
                                   IntgGetNumber(handle, Id::BuildNumber).value_or(0));
  return std::string(line.data(), static_cast<size_t>(std::max(length, 0)));
}

void IntgAdapter::SD_IntgResultCallback() {
  // Set ahead of the conversion, because Decode has to report a result even when Convert drops it.
  resultSeen_ = true;
  if (!converter_.Convert(handle_, options_, host_->Milliseconds())) return;
  host_->SD_ResultCallback(converter_.Record());
  // This clears the record, so it has to follow the host's call, which is given a reference to it.
  converter_.Delivered();
}

}  // namespace kestro
