#include "frontend/qvo/qvo_adapter.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "board/board.h"
#include "decoders/qvo/geometry/bar_corners.h"
#include "decoders/qvo/protocol/classes.h"
#include "frontend/qvo/qvo_result.h"

namespace kestro {
namespace {

// The engine's settings file lies under this path.
constexpr const char* kConfigPath = "/tmp/config";
// The most of a setting request's reply that is kept; the reply is not read.
constexpr size_t kSettingReplySize = 30;

// A folder of the process's own, removed when the process ends.
class ProcessFolder {
 public:
  ProcessFolder()
      : path_(std::filesystem::temp_directory_path() / ("kestro-qvo-" + std::to_string(static_cast<long>(getpid())))) {}
  ProcessFolder(const ProcessFolder&) = delete;
  ProcessFolder& operator=(const ProcessFolder&) = delete;
  ~ProcessFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::filesystem::path QvoFileRoot() {
  if (BoardInstalled()) return TheBoard().Resolve("/");
  static const ProcessFolder folder;
  return folder.Path();
}

QvoAdapter::QvoAdapter(std::filesystem::path fileRoot) : fileRoot_(std::move(fileRoot)) {}

QvoAdapter::~QvoAdapter() { Destroy(); }

bool QvoAdapter::Create(int width, int height, SdEngineHost& host) {
  Destroy();
  host_ = &host;
  options_.Reset();
  kept_ = {.frameHeight = height, .frameWidth = width, .frameStride = width};
  window_ = DecodeWindow(kept_);
  engine_ = std::make_unique<qvo::QvoEngine>(fileRoot_);
  // A store that cannot be read leaves the engine on its defaults, which is no reason not to decode.
  uint8_t restored = 0;
  qvo::Initialize(*engine_, kConfigPath, &restored);
  engine_->mayContinue = [this] { return MayContinue(); };
  runFlag_ = kRunning;
  return true;
}

void QvoAdapter::Destroy() {
  if (!engine_) return;
  qvo::Deinitialize(*engine_);
  engine_.reset();
}

bool QvoAdapter::MayContinue() {
  if (runFlag_ == kStopped) return false;
  host_->PollAbort();  // it may stop this engine
  return runFlag_ != kStopped;
}

int QvoAdapter::Decode(ImageView frame, DecodeDepth /*depth*/) {
  if (!engine_ || frame.pixels == nullptr) return 0;
  runFlag_ = kRunning;
  ImageView image = frame;
  if (window_.Crops()) {
    const Rect& bounds = window_.Bounds();
    const int width = std::min(bounds.right, frame.width) - bounds.left;
    const int height = std::min(bounds.bottom, frame.height) - bounds.top;
    if (width <= 0 || height <= 0 || bounds.left < 0 || bounds.top < 0) return 0;
    image = {&frame.At(bounds.left, bounds.top), width, height, frame.stride};
  }
  if (image.width <= 0 || image.height <= 0 || image.width > UINT16_MAX || image.height > UINT16_MAX)
    return -static_cast<int>(qvo::qvo_status::kInvalid);

  const uint8_t* pixels = image.pixels;
  if (image.stride != image.width) {
    packed_.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
      const auto row = image.Row(y);
      std::copy(row.begin(), row.end(), packed_.begin() + static_cast<ptrdiff_t>(y) * image.width);
    }
    pixels = packed_.data();
  }
  qvo::QvoDecodeInput input{.pixels = pixels,
                            .width = static_cast<uint16_t>(image.width),
                            .height = static_cast<uint16_t>(image.height),
                            .format = qvo::QvoInputFormat::Grey};
  // Replies that the engine writes during the decode go here and are not read.
  qvo::QvoDecodeEvents events{.area = {.capacity = static_cast<uint16_t>(replies_.size()), .data = replies_.data()}};
  uint8_t restart = 1;
  const uint16_t status = qvo::DecodeBuffer(*engine_, &input, output_, &events, &restart);
  if (status != 0) return -static_cast<int>(status);

  const qvo::QvoResultBlock block(output_);
  if (block.Present() == 0) return 0;
  const QvoDelivery delivery = ConvertQvoRecord(block, options_, *symbol_);
  if (delivery == QvoDelivery::Drop || OutsideWindow(block)) return 0;
  if (delivery == QvoDelivery::Deliver) host_->SD_ResultCallback(*symbol_);
  return 1;
}

// A symbol whose outline misses a filtering window. Of a linear or stacked symbol the record knows only the ends of
// the line that read it (corners 0 and 1, or 2 and 3 for a line that completed a stacked symbol); the symbol's
// outline then comes from following its first and last bars off that line, as the engine's aim check does, and is the
// line itself only where the bars cannot be followed. Of a symbol without corners nothing can be told, and it stays.
// A composite's record holds the lines that read its parts, corners 0 and 1 and corners 3 and 2, and either part may
// meet the window beyond its line: a linear part read near its top edge stands over the frame's middle all the same.
bool QvoAdapter::OutsideWindow(const qvo::QvoResultBlock& block) {
  if (!window_.Filters()) return false;
  Quad outline{};
  for (int i = 0; i < 4; ++i) outline[size_t(i)] = {block.Corner(i).x, block.Corner(i).y};
  const auto unset = [](Point p) { return p.x == 0 && p.y == 0; };
  if (std::ranges::all_of(outline, unset)) return false;
  if (unset(outline[2]) && unset(outline[3])) return !window_.Meets(LineOutline(outline[0], outline[1]));
  if (unset(outline[0]) && unset(outline[1])) return !window_.Meets(LineOutline(outline[2], outline[3]));
  if (window_.Meets(outline)) return false;
  return !symbol_->wholeComposite ||
         !(window_.Meets(LineOutline(outline[0], outline[1])) || window_.Meets(LineOutline(outline[3], outline[2])));
}

Quad QvoAdapter::LineOutline(Point start, Point end) {
  const auto corners = QvoSegmentCornersGrey(engine_->image, QvoSegment{start.x, start.y, end.x, end.y});
  if (!corners) return {start, end, end, start};
  const auto corner = [&](int i) { return Point{(*corners)[size_t(i)].x, (*corners)[size_t(i)].y}; };
  return {corner(0), corner(1), corner(3), corner(2)};  // round the symbol: 0 and 2 end its first bar
}

bool QvoAdapter::SetProperty(SdPropertyId id, const SdPropertyValue& value) {
  if (value.Holds() != SdPropertyValue::Kind::Number) return true;
  if (kept_.Keep(id, value.Number())) window_ = DecodeWindow(kept_);
  options_.Set(id, value.Number(), [this](std::span<const uint8_t> request) { SendSetting(request); });
  return true;
}

void QvoAdapter::SendSetting(std::span<const uint8_t> request) {
  if (!engine_) return;
  std::array<uint8_t, kSettingReplySize> reply{};
  qvo::Reply answer{reply};
  qvo::QvoProtocolRequest(engine_->protocol, request, answer);  // a refused setting leaves the engine's as it was
}

}  // namespace kestro
