// The general-purpose field of DataBar Expanded and of composite components, as segments of the result.
#pragma once

#include "decoders/corvexa/core/result.h"
#include "decoders/symbology/gs1/field.h"

namespace kestro {

// Decodes the remaining bits. Each symbol separator opens a new segment; `finishFirst` may edit the first before that.
inline void CvxDecodeGs1Field(MxResult& result, BitReader& bits, gs1::FieldState state, auto finishFirst) {
  gs1::FieldEnd end = gs1::DecodeField(bits, state, result.message);
  finishFirst();
  while (end == gs1::FieldEnd::SymbolSeparator) {
    result.NextSegment();
    result.aim = {'e', '1'};
    end = gs1::DecodeField(bits, state, result.message);
  }
}

inline void CvxDecodeGs1Field(MxResult& result, BitReader& bits) {
  CvxDecodeGs1Field(result, bits, {}, [] {});
}

}  // namespace kestro
