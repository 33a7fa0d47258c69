// Whole frames through engine M with every symbology and composite linkage on: symbols, noise, stripes and blank
// frames, shown several times, with the caller's aim point inside the image or beyond it, the image-based locator
// and its region capture, and whatever further settings the input asks for.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "decoders/qvo/api/extended.h"
#include "decoders/qvo/protocol/classes.h"
#include "decoders/qvo/protocol/registry.h"
#include "fuzz/decoders/engine_settings.h"
#include "fuzz/decoders/scene.h"

namespace kestro::qvo {
namespace {

constexpr uint8_t kSetupWrite = 65;

const std::filesystem::path& Root() {
  static const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("qvo-frames-fuzz-" + std::to_string(getpid()));
  return root;
}

void Write(QvoEngine& engine, std::initializer_list<uint8_t> request) {
  std::array<uint8_t, 256> reply{};
  Reply answer{reply};
  const std::vector<uint8_t> bytes(request);
  QvoSettingsCommand(engine.protocol, kSetupWrite, bytes, answer);
}

// Group, code and value of the writes that switch every symbology of the engine on.
struct EnableWrite {
  uint8_t group, code, value;
};
constexpr EnableWrite kEverySymbology[] = {
    {'K', 0x40, 1}, {'K', 0x41, 1}, {'K', 0x42, 1}, {'K', 0x43, 1}, {'K', 0x4C, 1}, {'K', 0x45, 1}, {'K', 0x46, 1},
    {'C', 0x40, 1}, {'C', 0x41, 1}, {'C', 0x42, 1}, {'B', 0x40, 1}, {'B', 0x41, 1}, {'N', 0x40, 1}, {'D', 0x40, 1},
    {'H', 0x40, 1}, {'H', 0x58, 1}, {'E', 0x40, 1}, {'A', 0x40, 1}, {'J', 0x40, 1}, {'@', 0x40, 1}, {'I', 0x40, 1},
    {'F', 0x40, 1}, {'G', 0x40, 1}, {'O', 0x40, 1}, {'O', 0x41, 1}, {'O', 0x42, 1}, {'M', 0x40, 1}, {'M', 0x41, 1},
    {'L', 0x40, 1}, {'L', 0x41, 1}, {'L', 0x42, 1}, {'S', 0x40, 1}, {'R', 0x40, 1}, {'T', 0x40, 1}, {'T', 0x42, 2},
    {'U', 0x40, 1}, {'U', 0x44, 1}, {'U', 0x42, 2},
};

// A write of a code the group knows, mostly with a value its rule allows.
void WriteAnySetting(QvoEngine& engine, Choices& choices) {
  const std::span<const QvoSettingGroupRow> rows = SetupRows();
  const QvoSettingGroupRow& row = rows[size_t(choices.Below(int(rows.size())))];
  if (row.layout == nullptr || row.layout->rules.empty()) return;
  const QvoParamRule& rule = choices.Among(row.layout->rules);
  std::vector<uint8_t> request{uint8_t(row.groupId), rule.code};
  const uint8_t low = uint8_t(rule.limits), high = uint8_t(rule.limits >> 8);
  if (rule.code >= 0xC0) {
    const ByteView text = choices.Take(size_t(choices.Below(high >= low ? high + 2 : 8)));
    request.insert(request.end(), {uint8_t(text.size() >> 8), uint8_t(text.size())});
    request.insert(request.end(), text.begin(), text.end());
  } else if (rule.code >= 0x80) {
    const int word = choices.Below(65536);
    request.insert(request.end(), {uint8_t(word >> 8), uint8_t(word)});
  } else {
    const bool inRange = rule.kind == RuleKind::ByteRange && !choices.OneIn(8) && high >= low;
    request.push_back(uint8_t(inRange ? choices.Between(low, high) : choices.Below(256)));
  }
  std::array<uint8_t, 256> reply{};
  Reply answer{reply};
  QvoSettingsCommand(engine.protocol, kSetupWrite, request, answer);
}

void ChooseSettings(QvoEngine& engine, Choices& choices) {
  constexpr uint8_t kComposite = 'V', kLocator = 'w';
  for (const EnableWrite& w : kEverySymbology) Write(engine, {w.group, w.code, w.value});
  // Composite components of both kinds, linked to UPC/EAN in every way the group offers.
  Write(engine, {kComposite, 0x40, 1});
  Write(engine, {kComposite, 'A', 1});
  Write(engine, {kComposite, 'D', uint8_t(choices.OneIn(4))});
  Write(engine, {kComposite, '^', uint8_t(choices.Below(3))});
  // The image-based locator: off, after the scan lines or before them, and what its capture does to the region.
  Write(engine, {kLocator, 0x40, uint8_t(choices.Below(3))});
  Write(engine, {kLocator, 0x50, uint8_t(choices.Below(2))});
  if (choices.OneIn(2)) Write(engine, {kLocator, 0x48, uint8_t(choices.Below(101))});
  if (choices.OneIn(4)) Write(engine, {kLocator, 0xC0, 0x00, 0x00});
  for (int changes = choices.Below(12); changes > 0; --changes) WriteAnySetting(engine, choices);
}

// Inside the frame mostly, at its edges, or far beyond them.
void ChooseAim(QvoEngine& engine, const Image& frame, Choices& choices) {
  if (!choices.OneIn(2)) return;
  QvoAimArgument aim{};
  switch (choices.Below(3)) {
    case 0:
      aim = {uint16_t(choices.Below(frame.Width())), uint16_t(choices.Below(frame.Height()))};
      break;
    case 1:
      aim = {uint16_t(choices.OneIn(2) ? 0 : frame.Width()), uint16_t(choices.OneIn(2) ? 0 : frame.Height())};
      break;
    default:
      aim = {uint16_t(choices.Below(65536)), uint16_t(choices.Below(65536))};
      break;
  }
  std::array<uint8_t, 8> reply{};
  uint32_t length = 0;
  DeviceControl(engine, device_control::kAimPoint, &aim, sizeof aim, reply, &length);
}

// The located region's image, as a caller fetches it after the decode.
void FetchCapture(QvoEngine& engine, Choices& choices) {
  constexpr uint8_t kKinds[] = {uint8_t(QvoCaptureKind::Image), uint8_t(QvoCaptureKind::Signature), 0};
  if (!choices.OneIn(2)) return;
  const std::array<uint8_t, 1> request{choices.Among(kKinds)};
  std::vector<uint8_t> out(size_t(choices.OneIn(4) ? choices.Below(4096) : 1 << 20));
  uint32_t written = 0;
  ImageDataRead(engine, request, out, &written);
  if (written > out.size()) __builtin_trap();
  Consume({out.data(), written});
}

// A printed frame around whatever is dark in the image, as bearer bars or a label's border draw it: the
// image-based locator looks for bars inside straight edges.
void FrameTheLabel(Image& image, Choices& choices) {
  constexpr int kDark = 100;
  Point low{image.Width(), image.Height()}, high{-1, -1};
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (image.At(x, y) >= kDark) continue;
      low = {std::min(low.x, x), std::min(low.y, y)};
      high = {std::max(high.x, x), std::max(high.y, y)};
    }
  }
  if (high.x < 0) return;
  const int margin = choices.Between(2, 24), thickness = choices.Between(1, 6);
  const uint8_t ink = uint8_t(choices.Below(kDark));
  for (int y = low.y - margin - thickness; y <= high.y + margin + thickness; ++y) {
    for (int x = low.x - margin - thickness; x <= high.x + margin + thickness; ++x) {
      const bool inside = x >= low.x - margin && x <= high.x + margin && y >= low.y - margin && y <= high.y + margin;
      if (!inside && image.View().Contains(x, y)) image.At(x, y) = ink;
    }
  }
}

// How the camera hands the scene over: enlarged (so that large frames are reduced before the search) and as grey
// or YUV pixels.
struct Presentation {
  int scale = 1;
  QvoInputFormat format = QvoInputFormat::Grey;

  static Presentation Choose(Choices& choices) {
    constexpr QvoInputFormat kYuv[] = {QvoInputFormat::Yuyv, QvoInputFormat::Yvyu};
    Presentation p;
    if (choices.OneIn(4)) p.scale = choices.Between(2, 3);
    if (choices.OneIn(4)) p.format = choices.Among(kYuv);
    return p;
  }
  bool Yuv() const { return format != QvoInputFormat::Grey; }

  // The frame's pixels as the engine is given them; chroma is neutral.
  std::vector<uint8_t> Pixels(const Image& frame) const {
    constexpr uint8_t kNeutralChroma = 128;
    const int width = frame.Width() * scale, height = frame.Height() * scale, bytes = Yuv() ? 2 : 1;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * size_t(bytes), kNeutralChroma);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(bytes)] = frame.At(x / scale, y / scale);
    return pixels;
  }
};

void ShowScene(Choices choices) {
  std::filesystem::remove_all(Root());
  auto engine = std::make_unique<QvoEngine>(Root());
  Initialize(*engine, "/tmp/config", nullptr);
  int pollsLeft = 0;
  engine->mayContinue = [&] { return --pollsLeft > 0; };
  ChooseSettings(*engine, choices);

  const CvxHandle drawing = CvxCreate(kFrameWidth, kFrameHeight);  // the scenes' typefaces come with it
  Image frame = ChooseScene(*drawing, choices);
  if (choices.OneIn(2)) FrameTheLabel(frame, choices);
  const Presentation presentation = Presentation::Choose(choices);
  std::vector<uint8_t> output(4056);
  std::vector<uint8_t> events(600);
  for (int showings = choices.Between(1, 3); showings > 0; --showings) {
    ChooseAim(*engine, frame, choices);
    const std::vector<uint8_t> shown = presentation.Pixels(frame);
    std::vector<uint8_t> pixels = shown;
    QvoDecodeInput input{.pixels = pixels.data(),
                         .width = uint16_t(frame.Width() * presentation.scale),
                         .height = uint16_t(frame.Height() * presentation.scale),
                         .format = presentation.format};
    QvoDecodeEvents area{.area = {.capacity = uint16_t(events.size()), .data = events.data()}};
    uint8_t newSession = uint8_t(!choices.OneIn(4));
    pollsLeft = choices.OneIn(8) ? choices.Below(256) : 1 << 30;
    DecodeBuffer(*engine, &input, output, &area, &newSession);
    if (pixels != shown) __builtin_trap();  // the caller's image is its own
    const QvoResultBlock block(output);
    if (block.Present() != 0) Consume(output);
    FetchCapture(*engine, choices);
    if (choices.OneIn(2)) Spoil(frame, choices);
  }
  Deinitialize(*engine);
}

}  // namespace
}  // namespace kestro::qvo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestro::qvo::ShowScene(kestro::Choices({data, size}));
  return 0;
}
