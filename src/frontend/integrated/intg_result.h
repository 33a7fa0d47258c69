// One result of the Integrated engine in the front end's words: read through the engine's result properties while its
// callback runs, then labelled and trimmed by the options that the adapter applies itself.
#pragma once

#include <cstdint>
#include <optional>

#include "decoders/integrated/integrated.h"
#include "frontend/core/sd_result.h"
#include "frontend/integrated/intg_translation.h"

namespace kestro {

class IntgResultConverter {
 public:
  // False when the result is dropped. nowMs is read only for the wait for an add-on.
  bool Convert(IntgHandle handle, const IntgTranslation& options, uint32_t nowMs);
  const SdResult& Record() const { return record_; }
  // After the record has been handed on: a delivered result ends the wait for an add-on.
  void Delivered();

 private:
  struct Read;

  bool ReadProperties(IntgHandle handle, Read& read);
  bool LabelBySymbology(IntgHandle handle, const Read& read);
  bool ApplyCode128Rules(IntgHandle handle);
  bool WithinLengthLimits(IntgHandle handle) const;
  bool ResolveFunctions(bool keep, bool gs1);
  bool ApplyUpcEanRules(IntgHandle handle, uint32_t nowMs);
  void Finish();
  void FinishUpcEan();
  void ConvertToCode32();
  void ConvertToIsbn();

  const IntgTranslation* options_ = nullptr;
  SdResult record_;
  uint32_t flags_ = 0;  // non-zero for a reader-programming symbol
  std::optional<uint32_t> addOnWaitStartMs_;
};

}  // namespace kestro
