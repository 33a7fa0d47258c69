// What becomes of a command or a setting code.
#pragma once

namespace kestro {

enum class CommandStatus {
  Refused,
  Accepted,
  Applied,  // accepted, and worth a restart of the scan mode
};

enum class SettingSource { Code, Block };

}  // namespace kestro
