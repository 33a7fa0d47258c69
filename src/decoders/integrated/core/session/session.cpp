/*
 * Runs one decode from request to status. It picks the sub-engines that the request's option words
 * call for, checks the request, prepares the image, runs the chosen sub-engines in turn over 64
 * scheduled passes and then for as long as one wants more, and cleans up. Settings, status, the
 * current request and a pointer to the live image descriptor sit in one process-wide object
 * without a lock, so two decodes must not overlap. The host can stop a decode by its answer
 * between sub-engine runs, or through IntgAbandonDecode, which throws from any depth.
 */
#include "decoders/integrated/core/session/session.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "base/static_vector.h"
#include "decoders/integrated/core/image/prefilter.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/undecodable.h"

namespace kestro {
namespace {

// One pass per bit of the 64-bit masks below.
constexpr int kPasses = 64;
constexpr uint64_t kCurrentPass = uint64_t{1} << 63;
constexpr uint64_t kEveryPass = ~uint64_t{0};

// A pass mask has the first pass in its top bit.
constexpr uint64_t InPass(int pass) { return kCurrentPass >> pass; }

// Every pass at first, then every second, then every third: 25 of the 64.
constexpr uint64_t ThinningPasses() {
  uint64_t mask = 0;
  int pass = 0;
  // Passes 0 to 4, then 6, 8 and 10, then 13, 16 and so on to 61: 5 + 3 + 17 = 25.
  for (; pass < 5; ++pass) mask |= InPass(pass);
  for (pass = 6; pass <= 10; pass += 2) mask |= InPass(pass);
  for (pass = 13; pass < kPasses; pass += 3) mask |= InPass(pass);
  return mask;
}
constexpr uint64_t kThinningPasses = ThinningPasses();
static_assert(kThinningPasses == 0xFAA4924924924924 && std::popcount(kThinningPasses) == 25);

// A stretched copy loses a pixel on every side to its 3 x 3 mean.
constexpr int kStretchMargin = 2;

bool AnyLinearSymbology(const IntgDecodeParams& r) {
  const IntgSymbologySlot slots[] = {
      r.pdf417Options,
      r.code128Options,
      r.code39Options,
      r.itfOptions,
      r.upcEanOptions,
      r.codabarOptions,
      r.dataBarOptions,
      r.code93Options,
      r.stackedL1Options,
      r.straight25TwoBarOptions,
      r.straight25ThreeBarOptions,
      r.msiOptions,
      r.code11Options,
      r.x2Options,
      r.telepenOptions,
      r.x5Options,
      r.x9Options,
      r.options43,
      r.xcOptions,
      r.xfOptions,
  };
  // Only -1 is off here. A word of 0 counts as on, so a request with default options already wants
  // the linear scan.
  return std::ranges::any_of(slots, [](IntgSymbologySlot slot) { return slot != kIntgSlotOff; });
}

bool AnyRowSymbology(const IntgDecodeParams& r) {
  // These words are off at 0 as well as at -1, hence the test for above 0 in place of a comparison
  // with kIntgSlotOff.
  return r.qrOptions > 0 || r.maxiCodeOptions > 0 || r.aztecOptions > 0 || r.hanXinOptions > 0;
}

// The table is named by a pointer to member because the set of sub-engines is known only when a
// decode starts, while the schedule is a constant.
struct ScheduleRow {
  const SubEngineTable* IntgSubEngineSet::* table;
  bool (*wanted)(const IntgDecodeParams& request);
  uint64_t passes;
  bool seesAuxImage;
};

// The order of the rows is the order of the turns within a pass. The grid scan looks at two bits:
// a Data Matrix word of -1 has both set and counts as on, and 0 switches it off.
constexpr ScheduleRow kSchedule[] = {
    {&IntgSubEngineSet::scanPattern, AnyLinearSymbology, kEveryPass, false},
    {&IntgSubEngineSet::horizontalScan, AnyRowSymbology, kEveryPass, false},
    {&IntgSubEngineSet::texture, [](const IntgDecodeParams& r) { return r.postalOptions != kIntgSlotOff; },
     kThinningPasses, false},
    {&IntgSubEngineSet::gridScan, [](const IntgDecodeParams& r) { return (r.dataMatrixOptions & 3) != 0; },
     kThinningPasses, true},
    {&IntgSubEngineSet::ocr, [](const IntgDecodeParams& r) { return r.ocrOptions >= 0; }, kThinningPasses, false},
};

// The state of one sub-engine during one decode, built afresh from its schedule row.
struct Slot {
  const SubEngineTable* table = nullptr;
  uint64_t passes = 0;  // the top bit is the current pass
  bool seesAuxImage = false;
  bool active = true;  // it has not yet said it is done
};

using Slots = StaticVector<Slot, std::size(kSchedule)>;

Slots Schedule(const IntgDecodeParams& request, const IntgSubEngineSet& subEngines) {
  Slots slots;
  for (const ScheduleRow& row : kSchedule) {
    const SubEngineTable* table = subEngines.*(row.table);
    // A sub-engine that is not installed is passed over in silence, even when its symbologies are
    // asked for. Push cannot run out of room, since the capacity is the number of schedule rows.
    if (table != nullptr && row.wanted(request)) slots.Push({table, row.passes, row.seesAuxImage});
  }
  return slots;
}

// Finished here means that there is nothing to refuse. The first failing test decides the answer.
IntgSessionStatus CheckRequest(const IntgDecodeParams& request, const IntgSettings& settings) {
  if (!IntgGlobal().initialised) return IntgSessionStatus::NotInitialised;
  // Rows must not overlap, nor sizes be negative, for any reader to stay inside the pixels.
  if (request.pixels == nullptr || request.width <= 0 || request.height <= 0 || request.stride < request.width) {
    return IntgSessionStatus::InvalidImage;
  }
  if (!settings.prefilterProgram.empty()) {
    // The program filters a copy of the whole frame kept in the host's buffer.
    const int64_t frameBytes = int64_t{request.height} * request.stride;
    if (settings.prefilterBuffer.data() == nullptr ||
        static_cast<int64_t>(settings.prefilterBuffer.size()) < frameBytes) {
      return IntgSessionStatus::InvalidImage;
    }
  }
  if (request.onResult == nullptr) return IntgSessionStatus::NoResultCallback;
  if (request.mayContinue == nullptr) return IntgSessionStatus::NoMayContinue;
  if (request.notify == nullptr) return IntgSessionStatus::NoNotify;
  return IntgSessionStatus::Finished;
}

ImageDescriptor DescriptorOf(const IntgDecodeParams& request) {
  ImageDescriptor image = IntgWholeImage(request.pixels, request.width, request.height, request.stride);
  image.centreX = request.centreX;
  image.centreY = request.centreY;
  return image;
}

// While the grid scan runs, the descriptor shows it the request's auxiliary image.
class SubEngineImage {
 public:
  // Only the pixel pointer is swapped, so the auxiliary image is read with the size and stride
  // already in the descriptor. The destructor puts the pointer back even when a stop is thrown out
  // of the sub-engine's run.
  SubEngineImage(IntgDecodeContext& ctx, const Slot& slot) : image_(ctx.image), saved_(ctx.image.pixels) {
    if (slot.seesAuxImage && ctx.params->auxPixels != nullptr) image_.pixels = ctx.params->auxPixels;
  }
  ~SubEngineImage() { image_.pixels = saved_; }
  SubEngineImage(const SubEngineImage&) = delete;
  SubEngineImage& operator=(const SubEngineImage&) = delete;

 private:
  ImageDescriptor& image_;
  uint8_t* saved_;
};

// The contrast-stretched copy that the decode may run on, and the request as it was before.
class StretchedCopy {
 public:
  explicit StretchedCopy(IntgDecodeParams& request) : request_(request) {}
  ~StretchedCopy() {
    // Empty means that Apply never changed the request, so there is nothing to put back.
    if (pixels_.empty()) return;
    request_.pixels = savedPixels_;
    request_.stride = savedStride_;
    request_.width += kStretchMargin;
    request_.height += kStretchMargin;
  }
  StretchedCopy(const StretchedCopy&) = delete;
  StretchedCopy& operator=(const StretchedCopy&) = delete;

  // False when the copy cannot be allocated; the image may still be judged unsuitable, which leaves the request alone.
  bool Apply() {
    IntgDecodeParams& r = request_;
    std::vector<uint8_t> copy;
    try {
      copy.resize(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
    } catch (const std::bad_alloc&) {
      return false;
    }
    // The stretch found the image unsuitable. That is no failure: the decode goes on with the
    // original pixels.
    if (!IntgContrastStretch(r.pixels, r.width, r.height, r.stride, copy)) return true;
    pixels_ = std::move(copy);
    savedPixels_ = r.pixels;
    savedStride_ = r.stride;
    r.pixels = pixels_.data();
    // The stride has to be taken before the width shrinks. A 640 x 480 frame gives a stride of 640
    // and a size of 638 x 478.
    r.stride = r.width;
    r.width -= kStretchMargin;
    r.height -= kStretchMargin;
    IntgEngineSettings()[IntgSetting::PrefilteredImage] = 1;
    return true;
  }

 private:
  IntgDecodeParams& request_;
  std::vector<uint8_t> pixels_;
  uint8_t* savedPixels_ = nullptr;
  int32_t savedStride_ = 0;
};

void RepairGridPixels(IntgDecodeParams& request, const IntgSettings& settings) {
  const IntgGridPixels grid{.startColumn = settings[IntgSetting::GridStartColumn],
                            .startRow = settings[IntgSetting::GridStartRow],
                            .columnStep = settings[IntgSetting::GridColumnStep],
                            .rowStep = settings[IntgSetting::GridRowStep]};
  // Works on the request's own pixels. It comes before the contrast stretch, so a stretched copy
  // is made from repaired pixels.
  IntgInterpolateGridPixels(request.pixels, request.width, request.height, request.stride, grid);
}

// The program reads a copy of the frame, laid out as the frame is, and writes the frame.
void RunFilterProgram(IntgDecodeContext& ctx, const IntgSettings& settings) {
  // front() needs a non-empty program, which the caller has checked.
  const auto program = IntgParseFilterProgram(settings.prefilterProgram.front());
  if (!program) return;
  const IntgDecodeParams& r = *ctx.params;
  const int64_t frameBytes = int64_t{r.height} * r.stride;
  if (static_cast<int64_t>(settings.prefilterBuffer.size()) < frameBytes) return;
  for (int32_t row = 0; row < r.height; ++row) {
    const size_t offset = static_cast<size_t>(row) * static_cast<size_t>(r.stride);
    // Only the visible width is copied, so any padding at the row ends keeps whatever the buffer
    // held. The offsets match the frame's, which lets one stride serve both.
    std::memcpy(settings.prefilterBuffer.data() + offset, r.pixels + offset, static_cast<size_t>(r.width));
  }
  // Assigned in place, so the global pointer to this descriptor stays valid.
  ctx.image = DescriptorOf(r);
  ctx.image.filteredPixels = settings.prefilterBuffer.data();
  IntgApplyFilterProgram(ctx.image, *program);
}

bool InitSubEngines(IntgDecodeContext& ctx, Slots& slots) {
  for (const Slot& slot : slots) {
    const SubEngineImage image(ctx, slot);
    // The first failure ends the set-up, and the status is still the OutOfMemory that
    // IntgDecodeSession put there. The clean-up calls destroy for every slot all the same, so
    // destroy must cope with an init that failed or never ran.
    if (!slot.table->init(*ctx.params)) return false;
  }
  return true;
}

// One round over the slots; false when the host said stop.
bool RunPass(IntgDecodeContext& ctx, Slots& slots) {
  for (Slot& slot : slots) {
    // Asked before every slot, even one that sits this pass out: with all five slots that makes up
    // to 320 questions in the scheduled passes.
    if (IntgHostMayContinue() == kIntgHostStop) return false;
    if ((slot.passes & kCurrentPass) != 0) {
      const SubEngineImage image(ctx, slot);
      // Once cleared, active is not set again. It does not cancel turns still in the mask; it only
      // matters after the scheduled passes.
      if (!slot.table->run(ctx)) slot.active = false;
    }
    // Brings the next pass into the top bit. After 64 shifts the mask is empty.
    slot.passes <<= 1;
  }
  return true;
}

// The scheduled passes, then one pass more at a time for the sub-engines that still ask for one.
void RunPasses(IntgDecodeContext& ctx, Slots& slots) {
  for (int pass = 0; pass < kPasses; ++pass) {
    if (!RunPass(ctx, slots)) return;
  }
  const auto anyActive = [&slots] { return std::ranges::any_of(slots, &Slot::active); };
  while (anyActive()) {
    // The masks have run out by now, so each active slot gets a single turn and the others none.
    // The loop ends when every slot has once answered false, or when the host says stop.
    for (Slot& slot : slots) slot.passes = slot.active ? kCurrentPass : 0;
    if (!RunPass(ctx, slots)) return;
  }
}

void SetUpAndRun(IntgDecodeContext& ctx, Slots& slots, StretchedCopy& stretched) {
  IntgGlobalContext& global = IntgGlobal();
  IntgSettings& settings = global.settings;
  IntgDecodeParams& request = *ctx.params;
  const bool registerOnly = settings.On(IntgSetting::RegisterOnly);

  if (settings.On(IntgSetting::GridInterpolation)) RepairGridPixels(request, settings);
  // Cleared before the stretch, which sets it to 1 when it replaces the image.
  settings[IntgSetting::PrefilteredImage] = 0;
  // This and the early returns below leave the status at OutOfMemory.
  if (settings.On(IntgSetting::ContrastStretch) && !registerOnly && !stretched.Apply()) return;

  // Built after the stretch, so that it describes the pixels the decode will really read.
  ctx.image = DescriptorOf(request);
  global.image = &ctx.image;
  if (!IntgAllocProfileScratch(ctx.profileScratch, ctx.image.width, ctx.image.height, ctx.image.checkRows)) return;
  if (!IntgThresholdSetup(ctx.threshold, ctx.image)) return;

  if (!registerOnly && !InitSubEngines(ctx, slots)) return;
  if (settings.On(IntgSetting::ResetVotesEachDecode) && settings.voteTable != nullptr &&
      IntgEntries().resetVotes != nullptr) {
    IntgEntries().resetVotes(*settings.voteTable);
  }
  // Set before the passes and not after them, or it would wipe out a Stopped that the host's
  // answer records on the way.
  global.runStatus = IntgSessionStatus::Finished;
  if (!settings.prefilterProgram.empty()) RunFilterProgram(ctx, settings);
  if (!registerOnly) RunPasses(ctx, slots);
}

void CleanUp(IntgDecodeContext& ctx, Slots& slots) {
  IntgSettings& settings = IntgEngineSettings();
  // The reports go out first, while the lists of reported results and found regions are still
  // filled.
  if (settings.Bit(IntgSetting::UndecodableReports, kUndecodablePostalBit)) IntgReportUndecodablePostal(ctx);
  IntgReportUndecodables(ctx);
  ctx.reported.clear();
  ctx.foundRegions.Clear();
  IntgThresholdRelease(ctx.threshold);
  IntgFreeProfileScratch(ctx.profileScratch);
  if (!settings.On(IntgSetting::RegisterOnly)) {
    // A register-only decode skipped init, so it skips destroy too.
    for (const Slot& slot : slots) slot.table->destroy(*ctx.params);
  }
  if (settings.voteTable != nullptr && IntgEntries().ageVotes != nullptr) IntgEntries().ageVotes(*settings.voteTable);
}

}  // namespace

IntgGlobalContext& IntgGlobal() {
  static IntgGlobalContext global;
  return global;
}

const ImageDescriptor& IntgGetImageDescriptor() {
  // Outside a decode callers get an empty descriptor in place of a null pointer. During one, the
  // reference is to the session's own descriptor and must not be kept after the decode ends.
  static const ImageDescriptor kNoImage;
  const ImageDescriptor* image = IntgGlobal().image;
  return image != nullptr ? *image : kNoImage;
}

[[noreturn]] void IntgAbandonDecode() { throw IntgDecodeStopped{}; }

IntgSessionStatus IntgDecodeImage(IntgDecodeParams& request) {
  IntgDecodeContext ctx;
  return IntgDecodeSession(ctx, request);
}

IntgSessionStatus IntgDecodeSession(IntgDecodeContext& ctx, IntgDecodeParams& request) {
  IntgGlobalContext& global = IntgGlobal();
  IntgSubEngineSet subEngines = global.subEngines;
  // Fills the gap in a local copy; the global set stays as it was.
  if (subEngines.ocr == nullptr) subEngines.ocr = IntgEntries().ocrSubEngine;
  Slots slots = Schedule(request, subEngines);
  // A refusal returns before any shared state is touched, so it needs no clean-up.
  if (const IntgSessionStatus refusal = CheckRequest(request, global.settings);
      refusal != IntgSessionStatus::Finished) {
    return refusal;
  }
  // Copied before the stretch can change the request, so this copy keeps the host's own image and
  // size along with its callbacks.
  global.currentRequest = request;

  // Everything that the clean-up walks is in place before anything can fail.
  ctx = IntgDecodeContext{};
  ctx.params = &request;
  // The pessimistic answer comes first; SetUpAndRun replaces it once its allocations have
  // succeeded.
  global.runStatus = IntgSessionStatus::OutOfMemory;
  {
    // The block ends this object's life before CleanUp, so destroy and the caller see the request
    // with its original pixels, stride and size.
    StretchedCopy stretched(request);
    try {
      SetUpAndRun(ctx, slots, stretched);
    } catch (const IntgDecodeStopped&) {
      global.runStatus = IntgSessionStatus::Stopped;
    } catch (const std::bad_alloc&) {
      global.runStatus = IntgSessionStatus::OutOfMemory;
    }
  }
  CleanUp(ctx, slots);
  global.image = nullptr;
  return global.runStatus;
}

int IntgHostMayContinue() {
  IntgGlobalContext& global = IntgGlobal();
  // With no callback set, the answer is one that neither stops nor gives up.
  if (global.currentRequest.mayContinue == nullptr) return 1;
  const int answer = global.currentRequest.mayContinue();
  // Only the status is recorded; leaving is up to the caller. RunPass returns false, while
  // IntgReportResult throws. An answer of kIntgHostGiveUp passes through without touching the
  // status.
  if (answer == kIntgHostStop) global.runStatus = IntgSessionStatus::Stopped;
  return answer;
}

int IntgHostNotify(int code) {
  IntgGlobalContext& global = IntgGlobal();
  if (global.currentRequest.notify == nullptr) return 1;
  const int answer = global.currentRequest.notify(code);
  // As with may-continue, a stop is noted here but the caller has to act on the answer.
  if (answer == kIntgHostStop) global.runStatus = IntgSessionStatus::Stopped;
  return answer;
}

void IntgHostReportResult(IntgResult& result) {
  // Written afresh on each report, so the host reads the right size whatever the decoder left in
  // the word.
  result.size = IntgResult::kRecordSize;
  const IntgDecodeParams& request = IntgGlobal().currentRequest;
  if (request.onResult != nullptr) request.onResult(result);
}

}  // namespace kestro
