/*
 * Writes the recorded values in table order, passing over the rows that this store does not hold,
 * such as SceneActivity.
 */
#include "decoders/fastlinear/settings/param_registry.h"

#include "base/text_writer.h"

namespace kestro::fld {

bool ParamRegistry::Dump(const std::function<void(std::string_view)>& print) const {
  if (!print) return false;
  for (const PropertyInfo& property : kProperties) {
    const auto recorded = Get(property.id);
    if (!recorded) continue;
    // The longest line takes 34 characters: 8 for the id, 11 for each number, two commas and the
    // line end.
    std::array<uint8_t, 40> buffer;
    TextWriter line(buffer);
    line.Printf("%08X,%d,%d\r\n", static_cast<unsigned>(property.id), static_cast<int>(*recorded),
                static_cast<int>(property.defaultValue));
    print(line.Text());
  }
  return true;
}

}  // namespace kestro::fld
