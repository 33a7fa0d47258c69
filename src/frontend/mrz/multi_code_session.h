// Collects the OCR readings of a travel document's lines over many frames, lets them correct one another, and gives
// the zone out once its check digits hold.
#pragma once

#include <optional>
#include <string>

#include "frontend/mrz/line_reading.h"
#include "settings/profile.h"

namespace kestro {

struct Zone {
  OcrKind kind;  // of its first line
  std::string text;
  Quad corners;  // of its first line
};

class MultiCodeSession {
 public:
  explicit MultiCodeSession(const SettingsProfile& profile) : profile_(profile) {}

  // data is one line of that kind, or all lines of its document run together.
  std::optional<Zone> MultiCodeAddLine(OcrKind kind, ByteView data, const Quad& corners);
  bool MultiCodeCheckComplete() { return Search(std::nullopt).has_value(); }
  void MultiCodeReset();
  void MultiCodeResetIfComplete();

  // The lines seen in the present frame show where the document lies.
  void MultiCodeClearDocLines() { documentLines_.Clear(); }
  bool MultiCodeFindDocument();
  // Widens the box around the document that was found, within the frame.
  Rect MultiCodeRoi();

 private:
  static constexpr size_t kMaxReadings = 24;
  static constexpr size_t kMaxDocumentLines = 8;

  struct DocumentLine {
    OcrKind kind;
    Quad corners;
  };

  void Vote(mrz::MultiCodeEntry reading);
  std::optional<Zone> Search(std::optional<ZoneLine> near);
  std::optional<Rect> BoxAround(const ZoneLayout& layout) const;

  const SettingsProfile& profile_;
  StaticVector<mrz::MultiCodeEntry, kMaxReadings> readings_;  // the oldest first
  bool complete_ = false;
  StaticVector<DocumentLine, kMaxDocumentLines> documentLines_;
  Rect zoneBox_;
};

}  // namespace kestro
