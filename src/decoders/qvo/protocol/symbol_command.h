// Scanner-control commands carried in symbols: a Code 128 symbol beginning Start B, FNC3 or a PDF417 command symbol
// holds a command list, which the decoder runs instead of delivering the data.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "decoders/qvo/protocol/command_list.h"
#include "decoders/qvo/result/symbology_ids.h"

namespace kestro::qvo {

inline constexpr uint8_t kCode128StartB = 104;
inline constexpr uint8_t kCode128Fnc3 = 96;
inline constexpr uint8_t kCode128Stop = 106;
inline constexpr size_t kCommandReplyCapacity = 256;

// Delivers the reply bytes of a command symbol as a result of its own; false when it was not delivered.
using CommandReplySink = std::function<bool(ByteView)>;

// 3 when the symbol holds no command, else the command list's status (1 ran, 2 refused, 3 failed).
int QvoCheckSymbolCommand(QvoProtocol& protocol, uint8_t symbology, ByteView data, const CommandReplySink& deliver);
// `values` is the whole symbol: Start B, FNC3, the payload, the check value and Stop.
int QvoCode128Command(QvoProtocol& protocol, ByteView values, const CommandReplySink& deliver);
int QvoPdf417Command(QvoProtocol& protocol, ByteView bytes, const CommandReplySink& deliver);
// Rebuilds the command list from the payload values, over them; its length, 0 when they carry no command.
size_t QvoUnpackCommandValues(std::span<uint8_t> payload);
int QvoRunSymbolCommand(QvoProtocol& protocol, ByteView list, Reply& reply);
bool QvoIsCommandEnableSymbol(ByteView data, uint8_t symbology);

// What the decoder makes of a decoded command symbol, by the rules of command symbols switched off.
enum class CommandSymbolOutcome : uint8_t {
  NotCommand,  // deliver it as data
  Refused,     // a PDF417 command while command symbols are off
  Ran,         // see `listStatus`
};
struct CommandSymbolResult {
  CommandSymbolOutcome outcome = CommandSymbolOutcome::NotCommand;
  int listStatus = 0;
};
// Runs a decoded symbol's command when it is one and may run, and saves changed settings afterwards.
CommandSymbolResult QvoHandleCommandSymbol(QvoProtocol& protocol, uint8_t symbology, ByteView data,
                                           const CommandReplySink& deliver);

// What a delivered reply is identified by: the Code 128 group's code-identifier character and its extra text.
struct CommandReplyIdentity {
  uint8_t codeIdentifier = 0;
  std::string extraText;
};
CommandReplyIdentity Code128ReplyIdentity(QvoProtocol& protocol);

}  // namespace kestro::qvo
