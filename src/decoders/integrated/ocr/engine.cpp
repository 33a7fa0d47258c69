// The OCR engine as a sub-engine of the decode session: twenty search passes per decode (dark and light text, the
// text fonts and the MICR font, five seed stages each), the preparation of each pass group, and the search loop that
// takes a text-line candidate through the row reader, the sweeps over the adjacent rows and format completion.
#include <algorithm>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/ocr/ocr.h"

namespace kestro {
namespace {

// Four groups of five passes: dark text fonts, dark MICR, light text fonts, light MICR.
constexpr int kPassesPerGroup = 5;
constexpr int kPasses = 4 * kPassesPerGroup;
constexpr int kLightPassesFrom = 2 * kPassesPerGroup;

struct PassCounters {
  int32_t calls = 0;  // of the run entry in this decode
  int32_t pass = 0;
};
PassCounters& Counters() {
  static PassCounters counters;
  return counters;
}

bool MicrGroup(int pass) { return (pass / kPassesPerGroup) % 2 == 1; }

bool PassEnabled(int pass, int32_t options, uint8_t fontGroups) {
  const int32_t polarity = pass < kLightPassesFrom ? kIntgOcrDarkOnLight : kIntgOcrLightOnDark;
  const uint8_t group = MicrGroup(pass) ? kIntgOcrGroupMicr : kIntgOcrGroupText;
  return (options & polarity) != 0 && (fontGroups & group) != 0;
}

bool BeginDecode(IntgDecodeParams& request) {
  Counters() = {};
  IntgOcrEngine().options = request.ocrOptions;
  return true;
}

bool RunPass(IntgDecodeContext& decode) { return IntgOcrRunPass(decode) != 0; }

void EndDecode(IntgDecodeParams&) {}

// The classifier's limits by pass group.
constexpr IntgOcrClassifierLimits kMrzLimits{
    .maxDistance = 9765, .acceptNum = 125, .acceptDen = 100, .ambiguityNum = 4, .ambiguityDen = 1};
constexpr IntgOcrClassifierLimits kDefaultLimits{
    .maxDistance = 9765, .acceptNum = 15, .acceptDen = 12, .ambiguityNum = 4, .ambiguityDen = 1};
constexpr IntgOcrClassifierLimits kLooseLimits{
    .maxDistance = 65535, .acceptNum = 105, .acceptDen = 100, .ambiguityNum = 105, .ambiguityDen = 100};

// The seed search starts at the centre of the image's bounds, the inner window half its size about it.
void ResetSeedSearch(IntgOcrContext& ctx, const ImageDescriptor& image) {
  const int32_t width = image.xMax - image.xMin;
  const int32_t height = image.yMax - image.yMin;
  const Point centre{image.xMin + (width >> 1), image.yMin + (height >> 1)};
  IntgOcrSeedSearch& seeds = ctx.seeds;
  seeds = {};
  seeds.centre = centre;
  seeds.inner = {.left = std::max(centre.x - (width >> 2), image.xMin),
                 .top = std::max(centre.y - (height >> 2), image.yMin),
                 .right = std::min(centre.x + (width >> 2), image.xMax),
                 .bottom = std::min(centre.y + (height >> 2), image.yMax)};
  seeds.stepMultiplier = 4;
  seeds.spiral = {.seed = centre, .turn = 0, .legCountdown = 1, .grid = {}};
  ctx.seedBoxCount = 0;
  ctx.lineBoxCount = 0;
}

// Reads the adjacent rows of a multi-row format, up from the seed row and then down.
enum class SweepEnd { Done, Abandoned };

SweepEnd Sweep(IntgOcrContext& ctx, int sweep) {
  IntgOcrBookkeeping& book = ctx.book;
  book.sweep = sweep;
  book.currentSlot = kIntgOcrSeedRowSlot;
  book.nextSlot = kIntgOcrSeedRowSlot + (sweep == 0 ? -1 : 1);
  for (;;) {
    const IntgOcrRow& row = ctx.Row(book.currentSlot);
    bool grew = false;
    for (int k = 0; k < row.count && !grew; ++k) {
      const int charIndex = row.firstChar + k;
      if (IntgOcrSeedNextRow(ctx, charIndex) != 0) continue;
      const int read = IntgOcrReadRow(ctx, 1);
      if (read == 0) grew = true;
      if (read == 1) return SweepEnd::Abandoned;  // no format takes the row; a lost font tries the next character
    }
    if (!grew) return SweepEnd::Done;
  }
}

// One candidate: the seed row, then the rows beside it, then the formats it completes.
void ReadCandidate(IntgOcrContext& ctx) {
  IntgOcrTemplateSet& set = *ctx.templates;
  int read = 1;
  if (set.micrPass) {
    for (set.micrSubPass = 1; set.micrSubPass <= 2; ++set.micrSubPass) {
      IntgOcrSelectFormats(ctx, set.micrSubPass);
      read = IntgOcrReadRow(ctx, 2);  // from the candidate pair, as the search left it
      if (read == 0) break;
    }
    if (read != 0) return;
  } else {
    IntgOcrSelectFormats(ctx, kIntgOcrEitherWay);
    read = IntgOcrReadRow(ctx, 2);  // from the candidate pair, as the search left it
    if (read != 0) {
      if ((set.enableBits & (kIntgOcrEnableIsbn | kIntgOcrEnablePrice)) != 0 && IntgOcrTryFreeIsbnLine(ctx)) {
        ctx.seeds.probe = kIntgOcrSeedFinished;
      }
      return;
    }
  }
  if (IntgOcrTrySingleRowFormats(ctx) != 0) return;
  for (int sweep = 0; sweep < 2; ++sweep) {
    if (Sweep(ctx, sweep) == SweepEnd::Abandoned) return;
  }
  for (size_t f = 0; f < set.formats.size(); ++f) {
    if (!set.formats[f].possible) continue;
    if (IntgOcrCompleteFormat(ctx, static_cast<int>(f)) != 0) {
      ctx.seeds.probe = kIntgOcrSeedFinished;
      return;
    }
  }
}

}  // namespace

int IntgOcrRunPass(IntgDecodeContext& decode) {
  PassCounters& counters = Counters();
  if (counters.calls >= kPasses) return 0;
  IntgOcrContext& ctx = IntgOcrEngine();
  IntgOcrTemplateSet& set = IntgOcrTemplates();
  int pass = counters.pass;
  while (pass < kPasses && !PassEnabled(pass, ctx.options, set.fontGroups)) ++pass;
  if (pass >= kPasses) {
    counters.pass = kPasses;
    ++counters.calls;
    return 1;
  }
  set.inverse = pass >= kLightPassesFrom;
  set.micrPass = MicrGroup(pass);
  counters.pass = pass;
  if (set.compiled) {
    if (pass % kPassesPerGroup == 0) IntgOcrPrepareImage(ctx, decode);
    IntgOcrSearchImage(ctx);
  }
  ++counters.pass;
  ++counters.calls;
  return 1;
}

void IntgOcrPrepareImage(IntgOcrContext& ctx, IntgDecodeContext& decode) {
  ctx.decode = &decode;
  ctx.templates = &IntgOcrTemplates();
  const IntgOcrTemplateSet& set = *ctx.templates;
  const bool mrzEnabled = (set.enableBits & kIntgOcrEnableMrz) != 0;
  if (mrzEnabled) {
    ctx.limits = kMrzLimits;
  } else {
    ctx.limits = (set.optionWord & kIntgOcrOptionNoSecondOne) != 0 ? kLooseLimits : kDefaultLimits;
  }
  ctx.mrzMode = mrzEnabled;
  if (mrzEnabled) {
    ctx.options |= kIntgOcrOneRowAtOnce;
  } else {
    ctx.options &= ~kIntgOcrKeepUnresolved;
  }
  if (set.micrPass) ctx.options |= kIntgOcrOneRowAtOnce;
  ResetSeedSearch(ctx, IntgGetImageDescriptor());
  IntgOcrSelectFormats(ctx, kIntgOcrEitherWay);
}

void IntgOcrSearchImage(IntgOcrContext& ctx) {
  while (IntgOcrNextCandidate(ctx) != 0) ReadCandidate(ctx);
}

const SubEngineTable kIntgOcrSubEngine{.init = BeginDecode, .run = RunPass, .destroy = EndDecode};

void IntgInstallOcr() {
  IntgDecoderEntries& entries = IntgEntries();
  entries.ocrSubEngine = &kIntgOcrSubEngine;
  entries.ocrInit = IntgOcrInit;
  entries.ocrSetup = IntgOcrSetup;
  entries.ocrFreeBuffers = IntgOcrFreeBuffers;
}

}  // namespace kestro
