// The entry of the Code 128 module: one symbol, and with ISBT 128 concatenation on, the search for its partner.
#include "decoders/qvo/linear/context.h"

namespace kestro::qvo {

void QvoIsbtReset(QvoEngine& engine) {
  QvoCode128State& state = QvoLinear(engine).code128;
  state.first = {};
  state.partner = {};
  state.isbtActive = false;
}

void QvoIsbtSetup(QvoEngine& engine) { QvoIsbtReset(engine); }

uint8_t QvoCode128Decode(QvoEngine& engine, QvoSymbolResult& result) {
  QvoCode128State& state = QvoLinear(engine).code128;
  state.flags &= uint16_t(~code128_flag::kJoinedPair);
  state.link &= uint16_t(~code128_link::kTablePair);
  QvoIsbtReset(engine);
  return QvoCode128ReadSymbol(engine, result);
}

}  // namespace kestro::qvo
