// Whole frames through both engines. A scene is shown several times, worse each time, since the engines carry partly
// read symbols from one frame to the next.
#include "decoders/fastlinear/fast_linear.h"
#include "fuzz/decoders/engine_settings.h"
#include "fuzz/decoders/scene.h"

namespace kestro {
namespace {

// A centre of {-1, -1} lies outside the frame and stands unless the input picks a point inside it.
// Polarity, mirror and rotation are chosen together, so most requests keep the defaults of
// CvxImage.
CvxImage ChooseRequest(const Image& frame, Choices& choices) {
  CvxImage request{.view = frame.View(), .centre = {-1, -1}};
  if (choices.OneIn(4)) request.centre = {choices.Below(kFrameWidth), choices.Below(kFrameHeight)};
  if (choices.OneIn(8)) {
    request.darkOnLight = !choices.OneIn(2);
    request.mirror = static_cast<CvxMirror>(choices.Below(3));
    request.rotation = choices.Below(4);
  }
  return request;
}

void ShowScene(Choices choices) {
  constexpr uint32_t kFramePeriodMs = 17;
  constexpr uint32_t kReadingsPerMs = 16;  // the clock runs on, so that time limits end, but the same in every run
  constexpr int kPatientHost = 1 << 30;
  FldCreate(kFrameWidth, kFrameHeight, [](const FldResult& result) { Consume(result.data); });
  ChooseFastLinearSettings(choices);

  uint32_t nowMs = 0;
  uint32_t clockReadings = 0;
  int pollsLeft = 0;
  const bool stopsAtRead = !choices.OneIn(4);
  const CvxHandle ctx = CvxCreate(kFrameWidth, kFrameHeight);
  // Ends the search from inside it: with pollsLeft at 0, the next mayContinue counts down to -1
  // and answers Stop. The message is consumed before the decode state is reset.
  const auto take = [&](const CvxDecodeResult& segment) {
    Consume(segment.message);
    CvxResetDecodeState(*ctx);
    if (segment.last && stopsAtRead) pollsLeft = 0;
  };
  // The callbacks refer to locals declared before ctx, which therefore outlive it. Time moves by
  // one millisecond in 16 readings: at nowMs 17, the 32nd reading gives 17 + 2 = 19.
  CvxSetCallbacks(*ctx, {.processResult = take,
                         .mayContinue = [&] { return --pollsLeft > 0 ? CvxPermission::Search : CvxPermission::Stop; },
                         .milliSecondTimer = [&] { return nowMs + ++clockReadings / kReadingsPerMs; }});
  ChooseCorvexaSettings(*ctx, choices);

  Image frame = ChooseScene(*ctx, choices);
  for (int showings = choices.Between(1, 4); showings > 0; --showings, nowMs += kFramePeriodMs) {
    CvxImage request = ChooseRequest(frame, choices);
    request.frameNumber = static_cast<int>(nowMs / kFramePeriodMs);
    // A budget of 3 answers Search, Search, Stop; 0 and 1 both stop at the first poll. The probe
    // and the full decode share it, so polls spent by the probe are gone for the decode.
    pollsLeft = choices.OneIn(8) ? choices.Below(256) : kPatientHost;
    FldDecode({.view = request.view,
               .edgePolarity = request.darkOnLight ? EdgePolarity::DarkOnLight : EdgePolarity::LightOnDark,
               .gridPixelRepair = choices.OneIn(4)});
    if (choices.OneIn(4)) CvxDecode(*ctx, CvxProbeRequest{.image = request});
    CvxDecode(*ctx, request);
    if (choices.OneIn(2)) Spoil(frame, choices);
  }
}

}  // namespace
}  // namespace kestro

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestro::ShowScene(kestro::Choices({data, size}));
  return 0;
}
