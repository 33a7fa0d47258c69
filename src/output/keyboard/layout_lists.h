// The country layouts, each as its differences from the US layout.
#pragma once

#include <span>

#include "output/keyboard/key_positions.h"

namespace kestro::output {

// Empty for a number without a list.
std::span<const KeyPlace> DifferencesFromUs(int layout);

}  // namespace kestro::output
