// Setting and getting a property: the checks run in a fixed order, and the first that fails names the error.
#include <algorithm>
#include <array>

#include "decoders/integrated/core/api/instance.h"
#include "decoders/integrated/core/api/property_handlers.h"

namespace kestro {
namespace {

using Kind = PropertyKind;
using ValueKind = PropertyValue::Kind;

// Sets the last error and returns false in one step, so that a check can leave with `return
// Fail(...)`.
bool Fail(IntgError error) {
  IntgSetLastError(error);
  return false;
}

// The rows in the order of their identifiers, for a lookup in a few steps: the host sets many properties per scan.
constexpr auto kRowsById = [] {
  // Holds table indices, not rows, because a property's field sits at its row's place in
  // kPropertyTable; the table itself must keep its order.
  std::array<uint16_t, kPropertyCount> rows{};
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint16_t>(i);
  std::ranges::sort(rows, {}, [](uint16_t row) { return kPropertyTable[row].id; });
  return rows;
}();

const PropertyRow* FindRow(IntgPropertyId id) {
  // lower_bound stops at the first identifier not below the one sought, so the match is checked
  // again. With identifiers 3, 7 and 9, a search for 5 lands on 7 and gives null.
  const auto* at = std::ranges::lower_bound(kRowsById, id, {}, [](uint16_t row) { return kPropertyTable[row].id; });
  return at != kRowsById.end() && kPropertyTable[*at].id == id ? &kPropertyTable[*at] : nullptr;
}

bool IsResult(const PropertyRow& row) {
  return row.access == PropertyAccess::Result || row.access == PropertyAccess::ResultWithoutData;
}

// Pointers and callbacks keep their own kinds; the number 0 clears them. Numbers take only numbers.
bool FitsKind(const PropertyRow& row, const PropertyValue& value) {
  const ValueKind held = value.Holds();
  // A number that meets neither kind here goes on to the switch, where only 0 can pass for a
  // callback or a pointer.
  if (held == ValueKind::Number && (row.kind == Kind::Number || row.kind == Kind::Word)) return true;
  switch (row.kind) {
    case Kind::Callback:
      return held == ValueKind::Callback || (held == ValueKind::Number && value.IsNone());
    case Kind::Pointer:
      return held != ValueKind::Callback && (held != ValueKind::Number || value.IsNone());
    case Kind::Action:
      return held != ValueKind::Callback;  // each action's handler checks the rest
    // Texts, lists and blocks take no value at all, and number rows end here when the value is not
    // a number.
    default:
      return false;
  }
}

bool InRange(const PropertyRow& row, const PropertyValue& value) {
  // Both bounds are inclusive. A value that is no number passes, since FitsKind has already judged
  // its kind.
  if (!row.rangeChecked || value.Holds() != ValueKind::Number) return true;
  return value.Number() >= row.minimum && value.Number() <= row.maximum;
}

bool SymbologyMatches(const IntgInstance& instance, const PropertyRow& row) {
  // Zero in the row means every symbology. The field is compared unsigned because a code with bit
  // 31 set, such as 0x80000000, is negative as int32_t.
  return row.onlyForSymbology == 0 ||
         static_cast<uint32_t>(instance[IntgPropertyId::ResultSymbology]) == row.onlyForSymbology;
}

// Little-endian words, as a block reads on every target.
template <size_t kWords>
bool CopyWords(PropertyValue& value, const std::array<int32_t, kWords>& words) {
  std::array<uint8_t, kWords * 4> bytes{};
  for (size_t i = 0; i < kWords; ++i) {
    // The shift is done unsigned, so a negative coordinate keeps its two's complement bytes: -2
    // becomes FE FF FF FF.
    for (size_t b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(words[i]) >> (8 * b));
  }
  return CopyOut(value, bytes);
}

// Only the corners and the centre have contents; another block reads as zeros, at most 32 of them
// whatever length its row gives.
bool CopyBlock(const IntgInstance& instance, const PropertyRow& row, PropertyValue& value) {
  if (row.id == IntgPropertyId::ResultCorners) return CopyWords(value, instance.result.corners);
  if (row.id == IntgPropertyId::ResultCentre) return CopyWords(value, instance.result.centre);
  const std::array<uint8_t, 32> unused{};
  return CopyOut(value, ByteView(unused).first(std::min<size_t>(row.blockLength, unused.size())));
}

// A text with its zero; a list with a zero in place of each separator and one more behind.
bool CopyText(ByteView text, Kind kind, PropertyValue& value) {
  constexpr uint8_t kListSeparator = 1;
  const std::span<uint8_t> out = value.Buffer();
  // The extra byte is for the closing zero. The list "A\x01" needs three bytes and reads as 'A',
  // 0, 0.
  if (out.size() < text.size() + 1) return false;
  auto end = std::ranges::copy(text, out.begin()).out;
  if (kind == Kind::TextList) std::ranges::replace(out.begin(), end, kListSeparator, uint8_t{0});
  *end++ = 0;
  // The value shrinks to the bytes written, closing zero included, which tells the caller the
  // length.
  value = PropertyValue(out.first(static_cast<size_t>(end - out.begin())));
  return true;
}

bool CopyByKind(const IntgInstance& instance, const PropertyRow& row, PropertyValue& value) {
  // The index comes from the row's address, so row must be the element of kPropertyTable itself,
  // never a copy.
  const PropertyValue& field = instance.fields[static_cast<size_t>(&row - kPropertyTable.data())];
  switch (row.kind) {
    case Kind::Number:
    case Kind::Word:
      value = field.Number();
      return true;
    case Kind::Callback:
    case Kind::Pointer:
      value = field;
      return true;
    case Kind::Block:
      return CopyBlock(instance, row, value);
    case Kind::Text:
    case Kind::TextList:
      return CopyText(field.Bytes(), row.kind, value);
    // Nothing to copy: the handler has already put its answer into value.
    case Kind::Action:
      return true;
  }
  return false;
}

}  // namespace

// A buffer that is too small is refused before a byte is written. On success value covers just the
// bytes copied, not the whole buffer.
bool CopyOut(PropertyValue& value, ByteView bytes) {
  const std::span<uint8_t> out = value.Buffer();
  if (out.size() < bytes.size()) return false;
  std::ranges::copy(bytes, out.begin());
  value = PropertyValue(out.first(bytes.size()));
  return true;
}

bool IntgSetProperty(IntgHandle handle, IntgPropertyId id, const PropertyValue& value) {
  IntgInstance* instance = IntgInstanceFromHandle(handle);
  if (instance == nullptr) return Fail(IntgError::InvalidHandle);
  const PropertyRow* row = FindRow(id);
  if (row == nullptr) return Fail(IntgError::UnknownProperty);
  if (row->access != PropertyAccess::ReadWrite) return Fail(IntgError::ReadOnly);
  if (!row->available) return Fail(IntgError::NotAvailable);
  if (!SymbologyMatches(*instance, *row)) return Fail(IntgError::NotNow);
  if (!FitsKind(*row, value) || !InRange(*row, value)) return Fail(IntgError::InvalidValue);
  if (row->handler != PropertyHandler::None) {
    // The handler runs before the field is stored, so a refusal here skips the general store
    // below.
    if (const HandlerVerdict refused = HandlePropertySet(*instance, *row, value)) return Fail(*refused);
  }

  // The stop word lives in an atomic outside the fields, because the host may set it from another
  // thread during a decode.
  if (id == IntgPropertyId::Stop) {
    instance->stop = value.Number();
  } else if (row->kind != Kind::Action) {
    PropertyValue& field = instance->fields[static_cast<size_t>(row - kPropertyTable.data())];
    // A callback cleared with the number 0 is stored as an empty value, so the field does not hold
    // a number.
    field = value.IsNone() && row->kind == Kind::Callback ? PropertyValue() : value;
  }
  IntgSetLastError(IntgError::None);
  return true;
}

bool IntgGetProperty(IntgHandle handle, IntgPropertyId id, PropertyValue& value) {
  IntgInstance* instance = IntgInstanceFromHandle(handle);
  if (instance == nullptr) return Fail(IntgError::InvalidHandle);
  const PropertyRow* row = FindRow(id);
  if (row == nullptr) return Fail(IntgError::UnknownProperty);
  if (IsResult(*row) && !instance->inResultCallback) return Fail(IntgError::NotNow);
  // During a callback without data, rows marked ResultWithoutData stay readable and only the plain
  // Result rows are refused.
  if (instance->resultWithoutData && row->access == PropertyAccess::Result) return Fail(IntgError::NotNow);
  if (!row->available) return Fail(IntgError::NotAvailable);
  if (!SymbologyMatches(*instance, *row)) return Fail(IntgError::NotNow);

  if (id == IntgPropertyId::Stop) {
    value = instance->stop.load();
  } else {
    // The work is done on a copy, so a refused get leaves the caller's value object as it was.
    PropertyValue result = value;
    if (row->handler != PropertyHandler::None) {
      if (const HandlerVerdict refused = HandlePropertyGet(*instance, *row, result)) return Fail(*refused);
    }
    // This runs after the handler: for an action the handler's answer stands, for the other kinds
    // the field, block or text is what the host gets.
    if (!CopyByKind(*instance, *row, result)) return Fail(IntgError::InvalidValue);
    value = std::move(result);
  }
  IntgSetLastError(IntgError::None);
  return true;
}

// Empty also when the property was read but is not a number; the last error is then None, so it
// does not tell the two cases apart.
std::optional<int32_t> IntgGetNumber(IntgHandle handle, IntgPropertyId id) {
  PropertyValue value;
  if (!IntgGetProperty(handle, id, value) || value.Holds() != ValueKind::Number) return std::nullopt;
  return value.Number();
}

}  // namespace kestro
