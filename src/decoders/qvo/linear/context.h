// The state of engine M's linear front end, scheduler and modules, kept in the engine's linear slot.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/api/state.h"
#include "decoders/qvo/geometry/outline.h"
#include "decoders/qvo/linear/core/element_reader.h"
#include "decoders/qvo/linear/core/held_part.h"
#include "decoders/qvo/linear/core/module_frame.h"
#include "decoders/qvo/linear/core/scheduler.h"
#include "decoders/qvo/linear/line/peak_widths.h"
#include "decoders/qvo/linear/line/profile_edges.h"
#include "decoders/qvo/linear/line/sampling.h"
#include "decoders/qvo/linear/line/segment.h"
#include "decoders/qvo/linear/search/locator.h"
#include "decoders/qvo/linear/symbologies/codabar.h"
#include "decoders/qvo/linear/symbologies/codablock.h"
#include "decoders/qvo/linear/symbologies/code11.h"
#include "decoders/qvo/linear/symbologies/code128.h"
#include "decoders/qvo/linear/symbologies/code39.h"
#include "decoders/qvo/linear/symbologies/code93.h"
#include "decoders/qvo/linear/symbologies/databar.h"
#include "decoders/qvo/linear/symbologies/ean_upc.h"
#include "decoders/qvo/linear/symbologies/edge/edge_decoders.h"
#include "decoders/qvo/linear/symbologies/interleaved25.h"
#include "decoders/qvo/linear/symbologies/matrix25.h"
#include "decoders/qvo/linear/symbologies/msi.h"
#include "decoders/qvo/linear/symbologies/plessey.h"
#include "decoders/qvo/linear/symbologies/straight25.h"
#include "decoders/qvo/linear/symbologies/telepen.h"
#include "decoders/qvo/stacked/pdf417_rows.h"

namespace kestro::qvo {

// One instance serves an engine for as long as its linear slot holds it, so whatever a member is
// left with is still there for the next line or image unless the code using it resets it.
struct QvoLinearContext {
  // QvoCandidateScanStart must run for each new line: it puts scan.current on the last element,
  // and QvoNextCandidate resumes from there. Without it the scan would go on from the previous
  // line's position.
  QvoReaderContext reading;  // the current line, the element reader and the candidate scan
  QvoLinearScheduler scheduler;
  // Reads TooFew until a first status is stored.
  QvoLineStatus lineStatus = QvoLineStatus::TooFew;
  std::array<uint8_t, kQvoCharBufferSize> chars{};
  QvoLineBuffers lineBuffers;
  QvoEdgeElements edgeElements;
  QvoEdgeBuffers edgeBuffers;
  QvoEdgeDecoders edgeDecoders;
  // Two entries longer than kQvoMaxElements, so a full set of widths leaves two to spare.
  std::array<uint16_t, kQvoMaxElements + 2> shiftedWidths{};
  QvoPdf417Sides pdf417Sides;
  QvoCode128State code128;
  QvoCode39State code39;
  QvoEanUpcState eanUpc;
  QvoCodabarState codabar;
  QvoMatrix25State matrix25;
  QvoItfState itf;
  QvoCode93State code93;
  QvoCode11State code11;
  QvoMsiState msi;
  QvoTelepenState telepen;
  QvoPlesseyState plessey;
  QvoStraight25State straight25;
  QvoDataBarState dataBar;
  QvoCodablockState codablock;
  QvoHeldPart heldPart;
  QvoOutlineTrace outlineTrace;
  QvoLocator locator;
  QvoStackedContext stacked;  // the PDF417 and MicroPDF417 row stages

  // Leaves the last kQvoCharWriteMargin bytes out of the span, so a write that overruns it by up
  // to that many still lands inside chars. The span points into this context and shares its one
  // buffer, so later output replaces earlier characters.
  std::span<uint8_t> CharOutput() { return std::span(chars).first(kQvoCharBufferSize - kQvoCharWriteMargin); }
};

// The engine's linear context, made on first use.
QvoLinearContext& QvoLinear(QvoEngine& engine);

}  // namespace kestro::qvo
