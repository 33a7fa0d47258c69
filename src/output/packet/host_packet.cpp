/*
 * Assembles the bytes that go to the host for one decode result. The result is edited first, then
 * header, data block and trailer are built apart, so that checks, stuffing, insertions and case
 * inversion can reach the right part, and only at the end are they joined and encoded for the
 * interface. The steps depend on their order, since several of them change the edited copy or
 * cover what earlier ones added.
 */
#include "output/packet/host_packet.h"

#include <functional>
#include <numeric>

#include "output/packet/affixes.h"
#include "output/packet/code_identifiers.h"
#include "output/packet/data_block.h"
#include "output/packet/pre_edit.h"
#include "output/packet/wire_encoding.h"
#include "output/text_edits.h"
#include "settings/custom_data.h"
#include "settings/fields/host_port.h"
#include "settings/fields/packet.h"
#include "settings/fields/scan.h"
#include "settings/fields/system.h"
#include "settings/fields/two_dimensional.h"

namespace kestro {
namespace {

using namespace output;

// Two values of the interface setting that "IF" does not offer, but that have packets of their own.
constexpr HostInterface kTypedPacketInterface{0x0};
// This one goes without identifier and length, special framing and scan codes, and its block check
// is 0.
constexpr HostInterface kPlainPacketInterface{0x7};

enum class SpecialFraming { Off = -1, IdAndLength = 2, DataMarks = 4, NulTerminated = 5, LengthAndType = 6 };
constexpr uint8_t kDataMark = 0x8F;
constexpr uint8_t kSpecialFramingEnd = 0x8D;

struct Packet {
  Bytes header;
  Bytes data;
  Bytes trailer;

  Bytes Joined() const { return Join({AsText(header), AsText(data), AsText(trailer)}); }
};

// The setting is cast as it is, so a value without a name can come out. It matches none of the
// named framings but is not Off either, and still gets the closing byte.
SpecialFraming SpecialFramingOf(const SettingsProfile& profile) {
  return profile[kInterfaceOverrides] ? SpecialFraming(profile[kSpecialFraming]) : SpecialFraming::Off;
}

void PrependIdAndLength(EditedResult& result) {
  // Determined afresh from the symbology, modifiers and present length, so an idChar set by the
  // edits has no influence. The fields are complete before they are prepended and so do not count
  // themselves.
  const auto id = SymbologyIdChar(result.Code(), result.modifiers, result.data.size()).value_or(SymbologyIdentifier{});
  Bytes fields;
  AppendNumber(fields, id.character, 3);
  fields.push_back(',');
  AppendNumber(fields, result.TotalLength(), 4);
  fields.push_back(',');
  Prepend(result.data, AsText(fields));
}

// Raises the identifier of a UPC/EAN result by its add-on, also for the identifiers that follow.
Bytes PacketTypeBytes(const SettingsProfile& profile, EditedResult& result) {
  const HostInterface interface = HostInterfaceOf(profile);
  Bytes bytes;
  if (profile[kPacketTypeBytes]) {
    if (interface == kTypedPacketInterface) bytes = {PacketKind(profile, result), UpcVariantCode(result)};
    if (interface == HostInterface::UsbKeyboard || interface == HostInterface::UsbSerial) bytes = UsbPacketType(result);
  }
  if (interface != kPlainPacketInterface && SpecialFramingOf(profile) == SpecialFraming::IdAndLength) {
    // Only an identifier that the edits set to a bare type lacks the add-on.
    if (id_char::IsUpcEan(result.idChar)) result.idChar += static_cast<uint8_t>(result.addOn);
    Append(bytes, Bytes{result.idChar, result.TotalLengthByte()});
  }
  return bytes;
}

// The parts of a structured message reach the host as one: header before the first, trailer behind the last.
bool IsPartOfMessage(const SettingsProfile& profile, const DecodeResult& result) {
  const bool isAppendedQr = result.Is(SymbologyCode::QrCode) && result.Has(modifier::kStructuredAppend);
  return profile[kStructuredAppend] && (isAppendedQr || result.Is(SymbologyCode::Pdf417));
}

// Only a serial line that carries characters is checked; elsewhere the place holds a zero.
uint8_t BlockCheckCharacter(const SettingsProfile& profile, const Packet& packet) {
  const HostInterface interface = HostInterfaceOf(profile);
  const bool onUsb = IsUsbInterface(interface) && !profile[kUsbOverRs232];
  if (onUsb || interface == kPlainPacketInterface || profile[kScanCodeLine]) return 0;
  Bytes covered = packet.Joined();
  if (profile[kBlockCheckSkipsFirstByte]) DropFirst(covered);
  return std::accumulate(covered.begin(), covered.end(), uint8_t{0}, std::bit_xor<uint8_t>());
}

// The order decides what is covered. The block check includes header, data and the trailer items,
// and the CRC includes the block check too. Stuffing and insertions come last, so both checks
// describe the data without them. A Closed trailer skips all of this.
void FinishMessage(const SettingsProfile& profile, const EditedResult& result, Packet& packet) {
  const TrailerEnd end = AppendTrailerItems(profile, result, packet.trailer);
  if (end == TrailerEnd::Closed) return;
  if (end == TrailerEnd::Open && profile[kBlockCheck]) packet.trailer.push_back(BlockCheckCharacter(profile, packet));
  if (profile[kPacketCrc]) {
    const uint16_t crc = Crc16Arc(packet.Joined());
    // High byte first: 0x1234 is sent as 0x12, 0x34.
    packet.trailer.push_back(crc >> 8);
    packet.trailer.push_back(crc & 0xFF);
  }
  if (profile[kDleStuffing]) packet.data = StuffControlBytes(packet.data);
  InsertCharacters(profile, packet.data);
}

void CloseSpecialFraming(const SettingsProfile& profile, const EditedResult& result, Bytes& trailer) {
  const SpecialFraming framing = SpecialFramingOf(profile);
  if (framing == SpecialFraming::Off || HostInterfaceOf(profile) == kPlainPacketInterface) return;
  if (framing == SpecialFraming::NulTerminated) trailer.push_back(ascii::kNul);
  if (framing == SpecialFraming::LengthAndType) {
    // The length is that of the edited result, not of the finished block, so characters that were
    // filtered out or inserted make no difference.
    Append(trailer, Bytes{result.TotalLengthByte(), TrailerTypeCharacter(result)});
  }
  trailer.push_back(kSpecialFramingEnd);
}

Bytes EncodeForInterface(const SettingsProfile& profile, const Packet& packet) {
  const HostInterface interface = HostInterfaceOf(profile);
  Bytes bytes = packet.Joined();
  if (interface == kTypedPacketInterface || IsUsbInterface(interface)) {
    if (!profile[kEscapeHighPacketBytes]) return bytes;
    // The first header byte is passed through unescaped. Without a header there is nothing to
    // exempt, and the data is escaped from its first byte.
    const size_t exempt = packet.header.empty() ? 0 : 1;
    return Join({AsText(bytes).substr(0, exempt), AsText(EscapePacketBytes(ByteView(bytes).subspan(exempt)))});
  }
  const bool asScanCodes = interface != kPlainPacketInterface && profile[kScanCodeLine] && !profile[kStatisticsMode];
  return asScanCodes ? ScanCodeConvert(bytes) : bytes;
}

}  // namespace

Bytes BuildHostPacket(const PacketContext& context, const DecodeResult& result) {
  const SettingsProfile& profile = context.profile;
  EditedResult edited = PreEditResult(context, result);
  if (profile[kIdAndLengthInData]) PrependIdAndLength(edited);
  // Runs after the identifier and length were prepended, so they go through the escaping as well.
  if (profile[kEscapeDataBytes]) edited.data = EscapeDataBytes(edited.data);

  const bool isPart = IsPartOfMessage(profile, result);
  // Suppressed affixes drop the header items and all of FinishMessage, but not the packet type
  // bytes or the end of the special framing.
  const bool opensMessage = !edited.suppressAffixes && (!isPart || result.batchIndex == 0);
  const bool closesMessage = !edited.suppressAffixes && (!isPart || result.batchIndex == result.batchLast);
  const bool marksData = SpecialFramingOf(profile) == SpecialFraming::DataMarks;

  // PacketTypeBytes has to run before HeaderItems, because it may raise the idChar that the header
  // items are given.
  Packet packet{.header = PacketTypeBytes(profile, edited), .data = BuildDataBlock(context, edited)};
  if (opensMessage) Append(packet.header, HeaderItems(profile, edited));
  if (opensMessage && marksData) packet.header.push_back(kDataMark);
  if (marksData) packet.trailer.push_back(kDataMark);
  if (closesMessage) FinishMessage(profile, edited, packet);
  if (profile[kInvertPacketCase]) {
    for (Bytes* part : {&packet.header, &packet.data, &packet.trailer}) {
      std::ranges::transform(*part, part->begin(), InvertCase);
    }
  }
  // Stays behind the case inversion, which would otherwise alter a length byte that happens to be
  // a letter: 65 is 'A'.
  CloseSpecialFraming(profile, edited, packet.trailer);
  return EncodeForInterface(profile, packet);
}

// Runs only the edits, not the filters of BuildDataBlock, so data that these would drop entirely
// still counts as output.
bool ResultHasOutput(const DecodeResult& result) {
  const Bytes ruleProgram = CustomData();
  return !PreEditResult({.profile = ActiveProfile(), .ruleProgram = ruleProgram}, result).data.empty();
}

}  // namespace kestro
