// The scanner-control command classes: byte-string requests of [group][code] entries, their replies and the framed
// form that device control carries.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "decoders/qvo/protocol/protocol.h"

namespace kestro::qvo {

enum class CommandClass : uint8_t {
  Read = 64,                    // "SR"
  Write = 65,                   // property writes
  Execute = 66,                 // "CCMD"
  ReadStatus = 67,              // "STR"
  ReadProtection = 68,          // "SPR"
  WriteProtection = 69,         // "SPW"
  ReadLimits = 70,              // "SRR"
  ReadCommandLimits = 71,       // "CRR"
  ReadStatusProtection = 72,    // "STPR"
  WriteStatusProtection = 73,   // "STPW"
  ReadCommandProtection = 74,   // "CPR"
  WriteCommandProtection = 75,  // "CPW"
};

// Request status.
namespace request_status {
inline constexpr uint16_t kDone = 0;
inline constexpr uint16_t kMalformed = 1;  // also an unknown class
inline constexpr uint16_t kReplyExhausted = 2;
inline constexpr uint16_t kNoSaveCallback = 12;
inline constexpr uint16_t kNotLibraryCode = 13;
}  // namespace request_status

// The only reply of a write or command request in which nothing failed.
inline constexpr uint8_t kAllGood = 0x00;

struct Reply {
  std::span<uint8_t> bytes;
  uint32_t length = 0;
  std::span<const uint8_t> Written() const { return bytes.first(length); }
};

uint16_t QvoSettingsCommand(QvoProtocol& protocol, uint8_t commandClass, ByteView request, Reply& reply);
// Class 65, for the front end's property writes.
uint16_t QvoProtocolRequest(QvoProtocol& protocol, ByteView request, Reply& reply);
// The class's name in the call trace, or empty.
std::string_view ClassName(uint8_t commandClass);
// The named public entry points: the class, then a trace of the call.
uint16_t QvoNamedCommand(QvoProtocol& protocol, CommandClass commandClass, ByteView request, Reply& reply);

// The validation pass of "CCMD", which runs the command entries with the validate flag only.
inline constexpr uint8_t kValidationPass = 1;
uint16_t QvoWriteRequest(QvoProtocol& protocol, ByteView request, Reply& reply, uint8_t commandClass);
uint16_t QvoReadRequest(QvoProtocol& protocol, ByteView request, Reply& reply, uint8_t commandClass);

// Appends one read entry at `at`; nullopt when it does not fit, else the bytes it took (0 for no entry).
std::optional<uint32_t> QvoReadOne(QvoProtocol& protocol, uint8_t group, uint8_t code, std::span<uint8_t> free,
                                   uint8_t commandClass);

// [class][request bytes] in, [class + 0x10][reply bytes] out.
uint16_t QvoFramedCommand(QvoProtocol& protocol, ByteView request, Reply& reply);

// Device-control codes the library answers itself, with their typed arguments.
namespace device_code {
inline constexpr uint32_t kFramedCommand = 0x103;
inline constexpr uint32_t kEventBuffer = 0x607;
inline constexpr uint32_t kProfileCallback = 0x608;
inline constexpr uint32_t kNothing = 0x60D;
inline constexpr uint32_t kForeignHook = 0x60F;
}  // namespace device_code

struct EventBufferSetup {
  uint8_t* data = nullptr;
  uint32_t capacity = 0;
  std::function<void(uint32_t, uint32_t)> flush;
};
struct ProfileCallbackSetup {
  std::function<void(uint32_t)> profile;
};
struct ForeignHookSetup {
  ForeignHook hook;
};

// `input` is the framed request for the framed command, else one of the setup records above with its size.
uint16_t QvoDeviceIoctl(QvoProtocol& protocol, uint32_t code, const void* input, size_t inputSize, Reply& reply);

}  // namespace kestro::qvo
