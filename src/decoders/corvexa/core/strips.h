// The decode modes that treat the image as a line scanner would.
#pragma once

namespace kestro {

struct CorvexaContext;

// Thin strips on both sides of the aim line, each summed into one row of greys.
void CvxScanHorizontalStrips(CorvexaContext& ctx);
void CvxScanVerticalStrips(CorvexaContext& ctx);

// The line that the settings give, and its parallels.
void CvxScanFixedLines(CorvexaContext& ctx);

}  // namespace kestro
