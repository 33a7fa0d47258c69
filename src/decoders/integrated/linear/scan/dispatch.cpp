/*
 * Runs the finders of every enabled linear and stacked symbology over the edges of one scan line.
 * The dispatcher takes the option words from the context and the functions from one shared table
 * of wrappers, which the install function fills and which must be filled before the first scan.
 * The wrappers run one after another on the same edges and context, in a fixed order. Along the
 * way the dispatcher notes whether a symbology ran that lets the X'-' finders run, and it calls
 * those only after the other linear wrappers.
 */
#include "decoders/integrated/linear/scan/dispatch.h"

#include "decoders/integrated/core/locate/fine_scan.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/codabar/codabar.h"
#include "decoders/integrated/linear/code11/code11.h"
#include "decoders/integrated/linear/code128/finders.h"
#include "decoders/integrated/linear/code39/finders.h"
#include "decoders/integrated/linear/code93/code93.h"
#include "decoders/integrated/linear/databar/databar.h"
#include "decoders/integrated/linear/five_element/five_element.h"
#include "decoders/integrated/linear/hex_bar/hex_bar.h"
#include "decoders/integrated/linear/itf/itf.h"
#include "decoders/integrated/linear/korea_post/korea_post.h"
#include "decoders/integrated/linear/matrix25/matrix25.h"
#include "decoders/integrated/linear/msi/msi.h"
#include "decoders/integrated/linear/pharmacode/pharmacode.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/edge_window.h"
#include "decoders/integrated/linear/telepen/telepen.h"
#include "decoders/integrated/linear/two_of_five/two_of_five.h"
#include "decoders/integrated/linear/upc_ean/decode.h"

namespace kestro {
namespace {

using Wrappers = IntgLinearScanWrappers;

// Code 128 option bits that choose its wrappers.
constexpr uint32_t kCode128Selection = 3;
constexpr uint32_t kCode128StartsOnly = 1;  // plain Code 128 off: only stacked rows, which have no stop to find
constexpr int kCode128ShortVariantBit = 3;

// Code 39 option bits.
constexpr uint32_t kCode39Selection = 0x18;
// The selection bits have to equal this exactly: bit 3 set and bit 4 clear. With both set, 0x18,
// the plain reading still runs.
constexpr uint32_t kCode39NoPlainReading = 8;
constexpr int kCode39WideBit = 27;
constexpr int kCode39DollarBit = 5;
constexpr int kCode39DollarWideBit = 28;
// Added to the wide flag, so the variants passed on are 0 and 1 for the plain reading and 2 and 3
// for this one.
constexpr uint32_t kCode39DollarVariant = 2;

// GS1 DataBar option bits: each family's pair of bits both set turns it off.
constexpr uint32_t kDataBarExpandedOff = 0x18;
constexpr uint32_t kDataBarOmniOff = 3;
constexpr int kDataBarLimitedOffBit = 2;

// Settings word RegisterOnly at this value also lets the one-track code register.
constexpr int32_t kRegisterWithOneTrack = 1;

constexpr bool Enabled(IntgSymbologySlot slot) { return slot != kIntgSlotOff; }
constexpr bool Bit(IntgSymbologySlot slot, int bit) { return ((static_cast<uint32_t>(slot) >> bit) & 1) != 0; }
constexpr uint32_t Bits(IntgSymbologySlot slot, uint32_t mask) { return static_cast<uint32_t>(slot) & mask; }

// One scan line's arguments bundled with the ways of calling a wrapper. The overloads pick the
// call by the shape of the table entry, and an entry that is null is skipped. It holds a reference
// to the context, so it must not outlive the dispatch.
struct Line {
  const int16_t* end;
  uint32_t pairs;
  IntgDecodeContext& ctx;

  void Run(IntgScanWrapper w) const {
    if (w != nullptr) w(end, pairs, ctx);
  }
  void Run(const Wrappers::Pair& pair) const {
    Run(pair.forward);
    Run(pair.backward);
  }
  // Tries both forward patterns before the backward ones. Wrappers share the context, so this
  // order also decides which find is registered first.
  void Run(const Wrappers::StartStop& row) const {
    Run(row.startForward);
    Run(row.stopForward);
    Run(row.startBackward);
    Run(row.stopBackward);
  }
  // Takes the whole table because the Code 39 wrappers have a further argument, the variant, and
  // so do not fit the pair overload.
  void Run(const Wrappers& w, uint32_t code39Variant) const {
    if (w.code39Forward != nullptr) w.code39Forward(end, pairs, code39Variant, ctx);
    if (w.code39Backward != nullptr) w.code39Backward(end, pairs, code39Variant, ctx);
  }
};

// The symbologies between Code 39 and the stacked code with one wrapper pair or one four-wrapper row each, in order.
struct PlainRow {
  // Pointers to members, so one constant table serves whatever parameters a call brings. Each row
  // sets either pair or startStop and leaves the other null, which is how the dispatcher knows the
  // shape.
  IntgSymbologySlot IntgDecodeParams::* slot;
  Wrappers::Pair Wrappers::* pair;
  Wrappers::StartStop Wrappers::* startStop;
};

// The order of the rows is the order of the runs. A symbology whose option bits choose between
// wrappers does not belong here, since a row can only tell on from off.
constexpr PlainRow kPlainRows[] = {
    {&IntgDecodeParams::code93Options, &Wrappers::code93, nullptr},
    {&IntgDecodeParams::code11Options, &Wrappers::code11, nullptr},
    {&IntgDecodeParams::itfOptions, nullptr, &Wrappers::itf},
    {&IntgDecodeParams::msiOptions, nullptr, &Wrappers::msi},
    {&IntgDecodeParams::straight25ThreeBarOptions, nullptr, &Wrappers::straight25ThreeBar},
    {&IntgDecodeParams::straight25TwoBarOptions, nullptr, &Wrappers::straight25TwoBar},
    {&IntgDecodeParams::codabarOptions, &Wrappers::codabar, nullptr},
    {&IntgDecodeParams::telepenOptions, &Wrappers::telepen, nullptr},
    {&IntgDecodeParams::x5Options, nullptr, &Wrappers::x5},
    {&IntgDecodeParams::x9Options, nullptr, &Wrappers::x9},
    {&IntgDecodeParams::x2Options, &Wrappers::x2, nullptr},
    {&IntgDecodeParams::stackedL1Options, &Wrappers::stackedL1, nullptr},
};

// Answers whether the plain Code 39 wrappers ran, which lets the X'-' finders run.
bool RunCode39(const Line& line, const Wrappers& w, IntgSymbologySlot word) {
  const bool plain = Bits(word, kCode39Selection) != kCode39NoPlainReading;
  if (plain) line.Run(w, Bit(word, kCode39WideBit) ? 1 : 0);
  // Independent of the plain reading: with plain off and this bit set only this variant runs, and
  // the function still answers false.
  if (Bit(word, kCode39DollarBit)) line.Run(w, kCode39DollarVariant + (Bit(word, kCode39DollarWideBit) ? 1 : 0));
  return plain;
}

// The three families are switched separately and are on unless their bits say otherwise. Low bits
// 11011 turn off the expanded and omnidirectional families and leave the limited one running,
// because bit 2 is clear.
void RunDataBar(const Line& line, const Wrappers& w, IntgSymbologySlot word) {
  if (Bits(word, kDataBarExpandedOff) != kDataBarExpandedOff) line.Run(w.dataBarExpanded);
  if (Bits(word, kDataBarOmniOff) != kDataBarOmniOff) line.Run(w.dataBarOmni);
  if (!Bit(word, kDataBarLimitedOffBit)) line.Run(w.dataBarLimited);
}

}  // namespace

// Created on first use, so it can be reached from any initialisation code. The install functions
// write to it and each dispatch reads it.
IntgLinearScanWrappers& IntgLinearScanners() {
  static IntgLinearScanWrappers wrappers;
  return wrappers;
}

// Needs ctx.params to be set, as it is dereferenced without a test. Crossings are converted to
// edge pairs once here, since pairs are what the wrappers expect.
void IntgDispatchLinearScan(const int16_t* edgesEnd, uint32_t crossings, IntgDecodeContext& ctx) {
  const IntgDecodeParams& params = *ctx.params;
  const IntgSettings& settings = IntgEngineSettings();
  const Wrappers& w = IntgLinearScanners();
  const Line line{edgesEnd, IntgEdgePairs(crossings), ctx};

  bool linearFinder = false;  // a symbology whose start the X'-' finders also look for
  if (Enabled(params.upcEanOptions)) {
    line.Run(w.upcEan);
    linearFinder = true;
  }
  if (const IntgSymbologySlot word = params.code128Options; Enabled(word)) {
    // Only the value 1 in the two low bits holds back the plain wrappers; 0, 2 and 3 run them. The
    // X'-' finders are let in either way, because the slot being enabled is enough.
    if (Bits(word, kCode128Selection) != kCode128StartsOnly) line.Run(w.code128);
    if (Bit(word, kCode128ShortVariantBit)) line.Run(w.code128Short);
    linearFinder = true;
  }
  // The slot test comes first, so the Code 39 wrappers do not run at all when the slot is off.
  if (Enabled(params.code39Options) && RunCode39(line, w, params.code39Options)) linearFinder = true;
  for (const PlainRow& row : kPlainRows) {
    if (!Enabled(params.*row.slot)) continue;
    if (row.pair != nullptr) line.Run(w.*row.pair);
    if (row.startStop != nullptr) line.Run(w.*row.startStop);
  }
  if (Enabled(params.xfOptions)) line.Run(w.xf);
  if (Enabled(params.dataBarOptions)) RunDataBar(line, w, params.dataBarOptions);
  if (Enabled(params.xcOptions)) line.Run(w.xc);
  const int32_t registerOnly = settings[IntgSetting::RegisterOnly];
  // At this setting IntgScanX1 registers its find but does not go on to IntgDecodeX1, which it
  // calls only when the setting is zero.
  if (Enabled(params.x1Options) && registerOnly == kRegisterWithOneTrack) line.Run(w.x1);

  const bool pdf417 = Enabled(params.pdf417Options);
  // The setting must be zero here but one for the one-track wrapper above, so the two never run in
  // the same dispatch.
  if ((pdf417 || linearFinder) && settings.On(IntgSetting::XDashFinders) && registerOnly == 0) {
    IntgFindXDashForward(line.end, static_cast<int32_t>(line.pairs), ctx);
    IntgFindXDashBackward(line.end, static_cast<int32_t>(line.pairs), ctx);
  }
  if (pdf417) {
    // Start and stop wrappers each run twice, all with the flag true before any with it false.
    // They are called directly because the flag is an argument Line::Run does not pass.
    for (const bool flag : {true, false}) {
      if (w.pdf417Start != nullptr) w.pdf417Start(line.end, line.pairs, ctx, flag);
      if (w.pdf417Stop != nullptr) w.pdf417Stop(line.end, line.pairs, ctx, flag);
    }
  }
}

// Enters the dispatcher and the registration in the entry table, then lets each symbology put its
// functions into the wrapper table. A symbology left out here fails silently if its entries stay
// null: its slot may be enabled, but Line::Run skips it.
void IntgInstallLinearDecoders() {
  IntgDecoderEntries& entries = IntgEntries();
  entries.dispatchLinearScan = IntgDispatchLinearScan;
  entries.registerLinearCandidate = IntgRegisterLinearCandidate;
  IntgInstallCode128(IntgLinearScanners());
  IntgInstallUpcEan(IntgLinearScanners());
  IntgInstallCodabar(IntgLinearScanners());
  IntgInstallCode11(IntgLinearScanners());
  IntgInstallCode93(IntgLinearScanners());
  IntgInstallItf(IntgLinearScanners());
  IntgInstallMsi(IntgLinearScanners());
  IntgInstallTwoOfFive(IntgLinearScanners());
  IntgInstallCode39(IntgLinearScanners());
  IntgInstallTelepen(IntgLinearScanners());
  IntgInstallX2(IntgLinearScanners());
  IntgInstallFiveElement(IntgLinearScanners());
  IntgInstallKoreaPost(IntgLinearScanners());
  IntgInstallPharmacode(IntgLinearScanners());
  IntgInstallHexBar(IntgLinearScanners());
  IntgInstallDataBar(IntgLinearScanners());
}

}  // namespace kestro
