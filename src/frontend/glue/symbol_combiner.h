// Turns symbols into records. Some are complete only with a neighbour in the same frame: a coupon and its extension,
// the halves of a Codabar pair. The first to arrive is held here until its partner comes or the frame ends.
#pragma once

#include <cstdint>
#include <optional>

#include "frontend/core/sd_result.h"
#include "frontend/glue/result_array.h"
#include "frontend/mrz/multi_code_session.h"
#include "settings/profile.h"

namespace kestro {

class SymbolCombiner {
 public:
  SymbolCombiner(const SettingsProfile& profile, ResultArray& results, MultiCodeSession& zones)
      : profile_(profile), results_(results), zones_(zones) {}

  // Forgets a held symbol.
  void Reset() { holding_ = Holding::Nothing; }
  // Appends up to two records: a held symbol that has to give way, and this one. The symbol's data may be edited.
  void CombineCurrent(SdResult& symbol);
  // Appends a held symbol if it may go without its partner.
  void CombineFlushPending();

 private:
  enum class Holding { Nothing, CodabarHalf, UpcAwaitingExtension, CouponNeedingExtension, Extension };

  void CombineCodabar(SdResult& symbol);
  void CombineUpcEan(SdResult& symbol);
  void CombineCode128(SdResult& symbol);
  void CombineCode39(SdResult& symbol);
  void CombineOcr(SdResult& symbol);

  void Hold(const SdResult& symbol, Holding as);
  void PassCurrent(const SdResult& symbol);
  // False, with the symbols not stored, when second does not follow first.
  bool StorePair(const SdResult& first, const SdResult& second);
  // partFlag is the modifier that tells the output what the part is: an add-on, an extension or a Codabar half.
  void StoreCombined(const SdSymbolInfo& symbol, ByteView data, ByteView part = {}, const Quad& partCorners = {},
                     uint32_t partFlag = 0);

  const SettingsProfile& profile_;
  ResultArray& results_;
  MultiCodeSession& zones_;
  Holding holding_ = Holding::Nothing;
  SdResult held_;
};

}  // namespace kestro
