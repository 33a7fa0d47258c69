/*
 * Turns a decoded symbol's raw values or bytes into a command list, runs it and hands any reply to
 * the caller's sink. QvoHandleCommandSymbol decides whether the symbol may run, then
 * QvoCheckSymbolCommand picks the path for its symbology. Code 128 values are regrouped into bytes
 * first, while PDF417 data only has its two check bytes compared and cut off; both paths then meet
 * in RunAndDeliver. Settings are saved after the run if the protocol is marked dirty.
 */
#include "decoders/qvo/protocol/symbol_command.h"

#include <algorithm>
#include <array>
#include <vector>

#include "decoders/qvo/protocol/groups.h"

namespace kestro::qvo {

namespace {

// Three base-96 digits reach at most 884735 (0xD7FFF), so a group carries two bytes and a type
// digit from 0 to 13.
constexpr uint32_t kValuesPerGroup = 3;
constexpr uint32_t kValueBase = 96;     // a payload value is one digit of a base-96 number
constexpr uint32_t kFramingValues = 4;  // Start B, FNC3, check value, Stop
constexpr size_t kPdf417CheckBytes = 2;
constexpr size_t kShortestPdf417Command = 3;

// The Code 128 store's identification of its results.
constexpr uint32_t kCodeIdentifierByte = 7;
constexpr uint32_t kExtraTextField = 10;
constexpr uint32_t kExtraTextFieldSize = 6;

// Writing 0 to group 't' code 0x41, in both symbologies' forms.
constexpr auto kEnableCode128 = std::to_array<uint8_t>({104, 96, 3, 22, 1, 0, 0, 0, 70, 106});
constexpr auto kEnablePdf417 = std::to_array<uint8_t>({0x00, 0x74, 0x41, 0x00, 0x01, 0xDE});

// A sum of running sums, so the order of the bytes counts: 00 74 41 00 takes s2 through 0, 116,
// 297 and 478, which is 0x01DE.
uint16_t Pdf417Check(ByteView list) {
  uint16_t s1 = 0, s2 = 0;
  for (const uint8_t byte : list) {
    s1 = uint16_t(s1 + byte);  // both sums wrap at 16 bits
    s2 = uint16_t(s2 + s1);
  }
  return s2;
}

bool IsCode128Command(ByteView data) {
  return data.size() >= 2 && data[0] == kCode128StartB && data[1] == kCode128Fnc3;
}

}  // namespace

size_t QvoUnpackCommandValues(std::span<uint8_t> payload) {
  if (payload.size() % kValuesPerGroup != 0) return 0;
  const size_t groups = payload.size() / kValuesPerGroup;
  std::vector<uint8_t> bytes(2 * groups), digits(groups);
  for (size_t g = 0; g < groups; ++g) {
    const uint8_t* v = &payload[kValuesPerGroup * g];
    if (v[0] >= kValueBase || v[1] >= kValueBase || v[2] >= kValueBase) return 0;
    // Values 3, 22, 1 make 29761 (0x7441): type digit 0, bytes 0x74 and 0x41.
    const uint32_t number = (v[0] * kValueBase + v[1]) * kValueBase + v[2];
    digits[g] = uint8_t(number >> 16);
    bytes[2 * g] = uint8_t(number >> 8);
    bytes[2 * g + 1] = uint8_t(number);
  }
  std::vector<uint8_t> list;
  std::vector<uint8_t> entry;
  for (size_t at = 0; at < bytes.size();) {
    if (at == bytes.size() - 1) break;  // a lone last byte pads the payload
    // The type digit of the group holding an entry's first byte is its type.
    entry.assign(1, digits[at / 2]);
    // The entry's length is unknown until ListEntrySize has seen it, so it is offered everything
    // up to the end and only its first *size bytes are kept.
    entry.insert(entry.end(), bytes.begin() + long(at), bytes.end());
    const auto size = ListEntrySize(entry);
    if (!size) return 0;
    list.insert(list.end(), entry.begin(), entry.begin() + long(*size));
    // The type byte came from `digits`, not `bytes`, so a 4-byte entry moves on by 3. In a payload
    // of two groups that leaves byte 3 as the padding.
    at += *size - 1;
  }
  std::copy(list.begin(), list.end(), payload.begin());
  return list.size();
}

int QvoRunSymbolCommand(QvoProtocol& protocol, ByteView list, Reply& reply) {
  // The listing pass gets no reply and its status is ignored; its events are flushed before the
  // list runs for real.
  if (EventOptions(protocol) & event_option::kListingPass) {
    QvoRunCommandList(protocol, list, nullptr, ListMode::ListOnly, 0);
    QvoEventFlush(protocol.events, 0);
  }
  const int status = QvoRunCommandList(protocol, list, &reply, ListMode::FromSymbol, 0);
  if (status == list_status::kDone && protocol.hooks.afterCommand) protocol.hooks.afterCommand();
  return status;
}

namespace {

int RunAndDeliver(QvoProtocol& protocol, ByteView list, const CommandReplySink& deliver) {
  std::array<uint8_t, kCommandReplyCapacity> area{};
  Reply reply{area};
  const int status = QvoRunSymbolCommand(protocol, list, reply);
  // The reply lies in `area`, which ends with this call, so a sink must copy whatever it keeps.
  if (status == list_status::kDone && reply.length > 0 && deliver) deliver(reply.Written());
  return status;
}

}  // namespace

int QvoCode128Command(QvoProtocol& protocol, ByteView values, const CommandReplySink& deliver) {
  // Exactly four values pass this test but leave an empty payload, which unpacks to length 0 and
  // fails below.
  if (values.size() < kFramingValues) return list_status::kFailed;
  std::vector<uint8_t> payload(values.begin() + 2, values.end() - 2);
  const size_t length = QvoUnpackCommandValues(payload);
  if (length == 0) return list_status::kFailed;
  return RunAndDeliver(protocol, ByteView(payload).first(length), deliver);
}

int QvoPdf417Command(QvoProtocol& protocol, ByteView bytes, const CommandReplySink& deliver) {
  if (bytes.size() < kShortestPdf417Command) return list_status::kFailed;
  const ByteView list = bytes.first(bytes.size() - kPdf417CheckBytes);
  // The check is stored high byte first.
  const uint16_t check = uint16_t(bytes[bytes.size() - 2] << 8 | bytes[bytes.size() - 1]);
  if (check != Pdf417Check(list)) return list_status::kFailed;
  return RunAndDeliver(protocol, list, deliver);
}

int QvoCheckSymbolCommand(QvoProtocol& protocol, uint8_t symbology, ByteView data, const CommandReplySink& deliver) {
  if (symbology == qvo_id::kCode128 && IsCode128Command(data)) return QvoCode128Command(protocol, data, deliver);
  if (symbology == qvo_id::kPdf417) return QvoPdf417Command(protocol, data, deliver);
  return list_status::kFailed;
}

// The whole symbol must match, framing and check included, so a longer list containing the same
// write does not count.
bool QvoIsCommandEnableSymbol(ByteView data, uint8_t symbology) {
  if (symbology == qvo_id::kCode128) return std::ranges::equal(data, kEnableCode128);
  if (symbology == qvo_id::kPdf417) return std::ranges::equal(data, kEnablePdf417);
  return false;
}

CommandSymbolResult QvoHandleCommandSymbol(QvoProtocol& protocol, uint8_t symbology, ByteView data,
                                           const CommandReplySink& deliver) {
  // Code 128 is recognised by its first two values, but every PDF417 symbol counts as a command
  // here, so callers must pass only those meant as commands.
  const bool command = (symbology == qvo_id::kCode128 && IsCode128Command(data)) || symbology == qvo_id::kPdf417;
  if (!command) return {};
  if (QvoCommandSymbolsOff(protocol) && !QvoIsCommandEnableSymbol(data, symbology)) {
    if (symbology == qvo_id::kCode128) return {};
    return {CommandSymbolOutcome::Refused, list_status::kFailed};
  }
  const int status = QvoCheckSymbolCommand(protocol, symbology, data, deliver);
  // Saving depends on the dirty flag alone, not on the list's status.
  if (protocol.dirty) QvoSaveSettings(protocol);
  return {CommandSymbolOutcome::Ran, status};
}

CommandReplyIdentity Code128ReplyIdentity(QvoProtocol& protocol) {
  const auto store = SetupStore(protocol, group_id::kCode128);
  CommandReplyIdentity identity;
  // A store shorter than 16 bytes gives identifier 0 and no text.
  if (store.size() < kExtraTextField + kExtraTextFieldSize) return identity;
  identity.codeIdentifier = store[kCodeIdentifierByte];
  QvoPackedString text(store.subspan(kExtraTextField, kExtraTextFieldSize));
  identity.extraText.resize(text.Length());
  text.CopyTo(std::span(reinterpret_cast<uint8_t*>(identity.extraText.data()), identity.extraText.size()));
  return identity;
}

}  // namespace kestro::qvo
