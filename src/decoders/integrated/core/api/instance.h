// The one instance of the Integrated engine: a field for every property, the result that the host is reading, and
// the texts and tables that the instance owns. The handle table and the last error live beside it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"
#include "base/property_value.h"
#include "decoders/integrated/core/api/property_table.h"
#include "decoders/integrated/core/pdf417/vote_table.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/integrated.h"

namespace kestro {

// A property's field, chosen where the code is compiled.
struct FieldOf {
  consteval FieldOf(IntgPropertyId id) : row(RowOf(id)) {  // NOLINT(google-explicit-constructor)
    if (row == kNoRow) throw "no such property";
  }
  size_t row;
};

// What the result properties read while the host's result callback runs.
struct ResultFields {
  std::array<int32_t, 8> corners{};  // x0, y0 .. x3, y3
  std::array<int32_t, 2> centre{};
  ByteView data;  // behind the identifier prefix; its length is the field of the length property
};

struct IntgInstance {
  std::array<PropertyValue, kPropertyCount> fields;
  // Set by the host from any thread while a decode runs.
  std::atomic<int32_t> stop = 0;
  bool inResultCallback = false;
  bool resultWithoutData = false;
  ResultFields result;
  IntgOcrState ocr;
  Bytes preFilter;      // the program with its terminating zero; empty when the filter is off
  GridVoteTable votes;  // the PDF417 codeword votes, kept across decodes
  // The frame that the engine may write on, when the host's is not to be written, and the same for the grid scan's
  // image. Kept for the instance's life, so that a decode allocates nothing.
  Bytes frameCopy;
  Bytes gridScanCopy;

  int32_t operator[](FieldOf field) const { return fields[field.row].Number(); }
  PropertyValue& Field(FieldOf field) { return fields[field.row]; }
  const PropertyValue& Field(FieldOf field) const { return fields[field.row]; }
};

// The slot of a live instance for its handle, or null.
IntgInstance* IntgInstanceFromHandle(IntgHandle handle);
// The handle of the live instance, or 0.
IntgHandle IntgLiveHandle();

// Every call that can fail sets the last error; the host may read it from another thread.
void IntgSetLastError(IntgError error);

// The record size that a settings snapshot begins with, so that one from another build is refused.
inline constexpr uint32_t kInstanceRecordSize = 1432;

}  // namespace kestro
