// The linear readers on perfect scan lines.
#pragma once

#include <algorithm>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/requests.h"
#include "decoders/corvexa/support.h"

namespace kestro::line_rig {

inline constexpr int kModule = 32;

// A perfect scan line across symbols that stand side by side.
inline EdgeList EdgesOf(const std::vector<std::vector<bool>>& symbols, bool reversed = false) {
  std::vector<bool> modules(12, false);
  for (const std::vector<bool>& symbol : symbols) {
    modules.insert(modules.end(), symbol.begin(), symbol.end());
    modules.insert(modules.end(), 9, false);
  }
  if (reversed) std::reverse(modules.begin(), modules.end());
  EdgeList edges{{0}};
  for (size_t at = 1; at <= modules.size(); ++at) {
    if (at == modules.size() || modules[at] != modules[at - 1]) edges.Add(kModule * static_cast<int>(at));
  }
  return edges;
}

inline std::vector<bool> Bars(const ZintSymbol& symbol) { return EncodeModules(symbol)[0]; }

// A line-only engine counts every read as a vote.
struct LineRig : CvxRig {
  explicit LineRig(Settings settings = {})
      : CvxRig({{MenuTag::AimWindow, 0}, {MenuTag::Code128SendFunctions, 0}}, kFrameWidth, 1) {
    Set(settings);
  }

  template <typename Line>
  std::string Scan(const Line& line, int times = 4) {
    std::optional<CvxRead> read;
    for (int time = 0; time < times && !read; ++time) read = Request(line);
    return read ? read->letter + read->aim + (read->menuFlag ? "menu:" : "") + read->data : "";
  }
};

}  // namespace kestro::line_rig
