/*
 * Creates an engine's linear context on first request and returns it afterwards.
 */
#include "decoders/qvo/linear/context.h"

namespace kestro::qvo {

QvoLinearContext& QvoLinear(QvoEngine& engine) {
  if (!engine.linear) engine.linear = std::make_shared<QvoLinearContext>();
  return *engine.linear;
}

}  // namespace kestro::qvo
