// Turns the one result record that the QVO engine writes into its result block into an SdResult, and applies the
// length limits and UPC/EAN rules that the engine leaves to its adapter.
#pragma once

#include "decoders/qvo/result/symbol_result.h"
#include "frontend/core/sd_result.h"
#include "frontend/qvo/qvo_translation.h"

namespace kestro {

// What becomes of a record.
enum class QvoDelivery : uint8_t {
  Deliver,
  Withhold,  // a read that the adapter keeps from the host; the decode still counts as a read
  Drop,      // a UPC/EAN type that is off, or lacks its required add-on: as if nothing was read
};

// Fills `symbol` from the block, which holds a result.
QvoDelivery ConvertQvoRecord(const qvo::QvoResultBlock& block, const QvoTranslation& options, SdResult& symbol);

}  // namespace kestro
