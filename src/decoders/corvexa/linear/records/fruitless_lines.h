// The element records of the last lines on which no symbol was found. The searches of a frame often reach the same
// line by different ways, and reading a faint line costs milliseconds; a line that is kept is not read again.
#pragma once

#include <array>
#include <vector>

#include "decoders/corvexa/lines/element_records.h"

namespace kestro::records {

class FruitlessLines {
 public:
  // `readers` stands for the settings that decide which readers take part.
  bool Holds(const CvxElementRecords& line, unsigned readers) const;
  void Add(const CvxElementRecords& line, unsigned readers);

  // Every line that the readers judge is counted, with whether it held nothing. A caller that compares the count before
  // and after a line of its own can tell whether that line reached the readers, and what they found.
  void NoteVerdict(bool fruitless) {
    ++verdicts_;
    lastFruitless_ = fruitless;
  }
  int Verdicts() const { return verdicts_; }
  bool LastFruitless() const { return lastFruitless_; }

 private:
  static constexpr int kKept = 16;

  struct Line {
    unsigned readers = 0;
    int narrowWidth = 0;
    int narrowModules = 0;
    int narrowConfidence = 0;
    std::vector<CvxElementRecord> records;  // keeps its capacity when the line is replaced
  };

  std::array<Line, kKept> lines_;
  int count_ = 0;
  int next_ = 0;      // the oldest, once all are in use
  int verdicts_ = 0;  // wraps harmlessly: only a change is looked at
  bool lastFruitless_ = false;
};

}  // namespace kestro::records
