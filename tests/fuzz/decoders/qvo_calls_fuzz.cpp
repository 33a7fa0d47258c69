// Engine M's decode interface: frames of every input format and size, extended decodes with their items, device
// control, the debug call and capture retrieval, each into an output that ends where its capacity ends.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "decoders/qvo/api/extended.h"
#include "fuzz/decoders/choices.h"

namespace kestro::qvo {
namespace {

// The process id keeps fuzzers that run side by side out of each other's directory.
const std::filesystem::path& Root() {
  static const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("qvo-calls-fuzz-" + std::to_string(getpid()));
  return root;
}

// Pixels from the input, repeated to fill the frame; never read past their end.
std::vector<uint8_t> Pixels(Choices& choices, size_t count) {
  const ByteView seed = choices.Take(size_t(choices.Below(64)));
  std::vector<uint8_t> pixels(count, 0x80);
  // An empty seed leaves the whole frame at 0x80, an even grey.
  for (size_t i = 0; i < count && !seed.empty(); ++i) pixels[i] = seed[i % seed.size()];
  return pixels;
}

// Pixels, widths and a width record are all filled in whatever the format, so that the engine
// finds the description its format calls for. The fields that must agree with a buffer's size are
// derived from it, and the others come freely from the input.
void Frame(QvoEngine& engine, Choices& choices) {
  constexpr QvoInputFormat kFormats[] = {QvoInputFormat::Grey,          QvoInputFormat::LinearProfile,
                                         QvoInputFormat::ElementWidths, QvoInputFormat::Yuyv,
                                         QvoInputFormat::Yvyu,          QvoInputFormat::WidthRecord};
  // The raw byte may be a value that no format has.
  const QvoInputFormat format = choices.OneIn(16) ? QvoInputFormat(choices.Below(256)) : choices.Among(kFormats);
  const auto width = uint16_t(choices.OneIn(8) ? choices.Below(1400) : choices.Between(0, 96));
  const auto height = uint16_t(choices.OneIn(8) ? choices.Below(4) : choices.Between(0, 72));
  const bool yuv = format == QvoInputFormat::Yuyv || format == QvoInputFormat::Yvyu;
  // The YUV formats take two bytes a pixel, the rest are given one. A width or height of 0 leaves
  // the vector empty.
  std::vector<uint8_t> pixels = Pixels(choices, size_t(width) * height * (yuv ? 2 : 1));
  std::vector<uint16_t> widths(width);
  // Widths stay within 1 to 12 and are never zero: a pixel of 0x80 is 128, and 128 % 12 + 1 gives
  // 9. Without pixels the index takes their place and the widths run 1, 2, 3 and so on.
  for (size_t i = 0; i < widths.size(); ++i)
    widths[i] = uint16_t(1 + (pixels.empty() ? i : pixels[i % pixels.size()]) % 12);
  // The count equals the size of widths, which all three pointers share, so the record never
  // promises more elements than there are. The line length is not tied to their sum.
  const QvoDbpRecord record{.widths = widths.data(),
                            .auxiliary2 = widths.data(),
                            .auxiliary1 = widths.data(),
                            .flags = uint32_t(choices.Below(4)),
                            .lineLength = uint16_t(choices.Below(2000)),
                            .scale = uint8_t(choices.Below(8)),
                            .count = width,
                            .firstColour = uint16_t(choices.Below(2))};
  QvoDecodeInput input{.pixels = pixels.empty() ? nullptr : pixels.data(),
                       .widths = widths.data(),
                       .record = &record,
                       .width = width,
                       .height = height,
                       .format = format,
                       .firstColour = uint8_t(choices.Below(2))};
  // DecodeBuffer gets a pointer it could write through; this copy shows afterwards whether the
  // caller's description has been changed.
  const QvoDecodeInput before = input;
  std::vector<uint8_t> output(size_t(choices.OneIn(4) ? choices.Below(200) : 4056));
  std::vector<uint8_t> events(size_t(choices.Below(600)));
  // The capacity is below 600, so the cast to 16 bits loses nothing.
  QvoDecodeEvents area{.area = {.capacity = uint16_t(events.size()), .data = events.data()}};
  uint8_t session = uint8_t(choices.Below(2));
  DecodeBuffer(engine, &input, output, choices.OneIn(2) ? &area : nullptr, choices.OneIn(2) ? &session : nullptr);
  if (input.pixels != before.pixels || input.width != before.width || input.format != before.format) __builtin_trap();
  // The output vector dies with this function, so the engine must have let go of it by the time
  // the decode returns.
  if (engine.output.data != nullptr) __builtin_trap();
}

// The parameters go in as a linked list of tagged items. Everything they point at is a local of
// this function and outlives the call.
void Extended(QvoEngine& engine, Choices& choices) {
  const auto width = uint16_t(choices.Between(0, 96));
  const auto height = uint16_t(choices.Between(0, 72));
  const auto format = uint8_t(choices.Below(7));
  // Two bytes a pixel for every format, so the buffer is large enough for the YUV ones too.
  std::vector<uint8_t> pixels = Pixels(choices, size_t(width) * height * 2);
  const QvoItemImage image{.width = width, .height = height, .format = format, .pixels = pixels.data()};
  const QvoItemAim aim{.x = uint32_t(choices.Below(5000)), .y = uint32_t(choices.Below(5000))};
  const QvoItemFocus focus{.focused = uint8_t(choices.Below(2)), .lensMoving = uint8_t(choices.Below(2))};
  const uint8_t option = uint8_t(choices.Below(4)), mask = uint8_t(choices.Below(256));
  std::vector<QvoDecodeParamItem> items(size_t(choices.Below(6)));
  constexpr uint32_t kTags[] = {item_tag::kImageRecord,
                                item_tag::kImageDescriptor,
                                item_tag::kAim,
                                item_tag::kFocus,
                                item_tag::kOption,
                                item_tag::kClassMask,
                                item_tag::kSpecial,
                                1,
                                2,
                                999};
  for (size_t i = 0; i < items.size(); ++i) {
    QvoDecodeParamItem& item = items[i];
    // The vector has its final size before the linking starts, so these addresses stay valid. The
    // last item ends the chain with null.
    item.next = i + 1 < items.size() ? &items[i + 1] : nullptr;
    item.tag = choices.Among(kTags);
    // The value is chosen without regard to the tag, so an aim tag may carry an image or a bare
    // number. The engine has to check the kind of value before it uses it.
    switch (choices.Below(5)) {
      case 0:
        item.value = &image;
        break;
      case 1:
        item.value = &aim;
        break;
      case 2:
        item.value = &focus;
        break;
      case 3:
        item.value = choices.OneIn(2) ? &option : &mask;
        break;
      default:
        item.value = uint32_t(choices.Below(256));
        break;
    }
  }
  std::vector<uint8_t> output(size_t(choices.OneIn(4) ? choices.Below(200) : 4056));
  uint8_t session = uint8_t(choices.Below(2));
  const QvoDecodeParamItem* summary = nullptr;
  DecodeBufferEx(engine, &session, output, nullptr, items.empty() ? nullptr : items.data(), &summary);
  if (engine.output.data != nullptr) __builtin_trap();
}

void Control(QvoEngine& engine, Choices& choices) {
  constexpr uint32_t kCodes[] = {0x103, 0x601, 0x602, 0x603, 0x604, 0x606, 0x60A, 0x60B, 0x60D, 0x60E, 0x610};
  const uint32_t code = choices.Among(kCodes);
  // An empty argument is passed as a null pointer with size 0.
  const ByteView argument = choices.Take(size_t(choices.Below(12)));
  std::vector<uint8_t> reply(size_t(choices.Below(40)));
  uint32_t length = 0;
  DeviceControl(engine, code, argument.empty() ? nullptr : argument.data(), argument.size(), reply, &length);
  if (length > reply.size()) __builtin_trap();
}

void Retrieval(QvoEngine& engine, Choices& choices) {
  const ByteView request = choices.Take(size_t(choices.Below(3)));
  // One buffer serves all three calls, each told the same capacity, which may be 0. The reported
  // length is checked after both calls that give one.
  std::vector<uint8_t> out(size_t(choices.Below(4096)));
  uint32_t written = 0;
  ImageDataRead(engine, request, out, &written);
  if (written > out.size()) __builtin_trap();
  QvoImageBuffer image{.data = out.data(), .capacity = uint32_t(out.size())};
  GetImageCapture(engine, uint32_t(choices.Below(5)), &image);
  // The engine sees both the proper record size and a size of 0.
  QvoSignatureRecord record{.recordSize = choices.OneIn(2) ? kQvoSignatureRecordSize : 0};
  GetSignatureCapture(engine, &record, out, &written);
  if (written > out.size()) __builtin_trap();
}

void Debug(QvoEngine& engine, Choices& choices) {
  const ByteView command = choices.Take(size_t(choices.Below(24)));
  std::vector<uint8_t> reply(size_t(choices.Below(64)));
  uint32_t length = 0;
  DebugCommand(engine, command, reply, &length);
  if (length > reply.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Files left by the previous input would make a run depend on what came before it, and a crash
  // could then not be repeated from its input alone.
  std::filesystem::remove_all(Root());
  auto engine = std::make_unique<QvoEngine>(Root());
  Initialize(*engine, "/tmp/config", nullptr);
  Choices choices({data, size});
  // One engine serves up to 16 calls, so what a control or debug call changes is still in force
  // for the decodes after it. The loop ends early once the input is used up.
  for (int call = 0; choices.Any() && call < 16; ++call) {
    switch (choices.Below(5)) {
      case 0:
        Frame(*engine, choices);
        break;
      case 1:
        Extended(*engine, choices);
        break;
      case 2:
        Control(*engine, choices);
        break;
      case 3:
        Retrieval(*engine, choices);
        break;
      default:
        Debug(*engine, choices);
        break;
    }
  }
  // The engine is shut down while the object still exists; unique_ptr destroys it on return.
  Deinitialize(*engine);
  return 0;
}

}  // namespace kestro::qvo
