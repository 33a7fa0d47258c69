// The Corvexa decoder as the product drives it: the adapter's settings and callbacks, with a clock that ticks per
// frame.
//
//   CvxRig rig({{MenuTag::QrOn, 1}});
//   EXPECT_EQ(rig.Text(Photograph(Encode({BARCODE_QRCODE, "Hello"}), {.moduleSize = 5})), "Hello");
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "decoders/corvexa/corvexa.h"
#include "support/frames.h"

namespace kestro {

struct CvxRead {
  std::string data;  // all segments but the report
  std::string report;
  char letter = 0;
  std::string aim;  // "]C0"
  bool menuFlag = false;
  bool fullRead = false;
  Quad corners{};
  std::array<int, 3> size{};
};

class CvxRig {
 public:
  using Settings = std::initializer_list<std::pair<MenuTag, int>>;

  // Code 128 is on, and the search is as short as the factory settings make it.
  explicit CvxRig(Settings settings = {}, int width = kFrameWidth, int height = kFrameHeight)
      : engine_(CvxCreate(width, height)) {
    using enum MenuTag;
    Set({{DecodeMode, 1}, {Code128Far, 1}, {Code128On, 1}, {Code128SendFunctions, 1}, {AimWindow, 1}});
    Set({{Vigour, 1}, {MaxRounds, 4}, {DataMatrixSmall, 1}});
    Set(settings);
    CvxSetMenuString(ctx, AlwaysEnabledLetters, "dcs");
    CvxSetCallbacks(ctx, {.processResult = [this](const CvxDecodeResult& segment) { Take(segment); },
                          .mayContinue = [this] { return Poll(); },
                          .milliSecondTimer = [this] { return nowMs; }});
  }
  CvxRig(const CvxRig&) = delete;

  void Set(Settings settings) {
    for (const auto& [tag, value] : settings) EXPECT_TRUE(CvxSetMenu(ctx, tag, value)) << static_cast<int>(tag);
  }

  // Shows the frame up to that many times, until a symbol is delivered.
  std::optional<CvxRead> Read(const Image& frame, int frames = 1) {
    std::optional<CvxRead> read;
    for (int i = 0; i < frames && !read; ++i) read = Request(CvxImage{.view = frame.View()});
    return read;
  }

  std::string Text(const Image& frame, int frames = 1) {
    const auto read = Read(frame, frames);
    return read ? read->data : "(no read)";
  }

  // Any request; those with a single line need core/requests.h.
  template <typename AnyRequest>
  std::optional<CvxRead> Request(const AnyRequest& request) {
    return Run([&] { CvxDecode(ctx, request); });
  }

  // For calling a stage of the engine directly.
  template <typename Work>
  std::optional<CvxRead> Run(Work work) {
    nowMs += 17;
    permission = CvxPermission::Search;
    delivered_.reset();
    work();
    return delivered_;
  }

 private:
  CvxPermission Poll() {
    if (++polls == stopAtPoll) permission = CvxPermission::Stop;
    return permission;
  }

  void Take(const CvxDecodeResult& segment) {
    if (segment.message.empty()) {
      ++notices;
      CvxResetDecodeState(ctx);
      return;
    }
    if (segment.letter == CvxLetter::QualityReport) {
      pending_.report = AsText(segment.message);
    } else {
      pending_.data += AsText(segment.message);
      pending_.letter = static_cast<char>(segment.letter);
      pending_.aim = {']', static_cast<char>(segment.aim.code), static_cast<char>(segment.aim.modifier)};
      pending_.menuFlag = segment.menuFlag;
      pending_.fullRead = segment.fullRead;
      pending_.corners = segment.corners;
      pending_.size = segment.size;
    }
    if (!segment.last) return;
    delivered_ = std::exchange(pending_, {});
    CvxResetDecodeState(ctx);
    permission = CvxPermission::Stop;
  }

  CvxHandle engine_;
  CvxRead pending_;
  std::optional<CvxRead> delivered_;

 public:
  CorvexaContext& ctx = *engine_;
  CvxPermission permission = CvxPermission::Search;
  int polls = 0;       // how often the engine has asked whether it may go on
  int stopAtPoll = 0;  // the host says stop when asked that time; 0: not before a delivery
  uint32_t nowMs = 1000;
  int notices = 0;
};

}  // namespace kestro
