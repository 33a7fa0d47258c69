// The interpreter of the rule program in the custom data block. docs/output.md describes its instructions.
#pragma once

#include "base/bytes.h"
#include "output/packet/edited_result.h"

namespace kestro::output {

// The first rule whose conditions hold for input writes output. A faulty rule ends the program without a change.
void RunRuleProgram(ByteView program, const EditedResult& input, EditedResult& output);

}  // namespace kestro::output
