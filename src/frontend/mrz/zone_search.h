// Finds the set of line readings that makes the best machine-readable zone.
#pragma once

#include <optional>
#include <span>

#include "frontend/mrz/line_reading.h"

namespace kestro::mrz {

// A reading of the right length for every line.
struct MrzCandidate {
  const ZoneLayout* layout = nullptr;
  StaticVector<const MultiCodeEntry*, kMaxZoneLines> lines;
  int checkFailures = 0;
  bool perfect = false;  // no check fails and every character is certain
};

// Looks at the document of the given line and at its sibling, or else at all documents.
std::optional<MrzCandidate> FindBestZone(std::span<const MultiCodeEntry> readings, std::optional<ZoneLine> near);

}  // namespace kestro::mrz
