// The user's template: which rows of which characters are wanted, and how their check characters work.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "decoders/corvexa/ocr/text_line.h"

namespace kestro {

inline constexpr size_t kCvxOcrLongestRow = 49;

// One class for each character: a, d, l, e, g, h, i, c and k stand for sets, anything else for itself.
struct CvxOcrRow {
  std::string classes;
  bool joinsAbove = false;  // it is read only together with that row
  bool joinsBelow = false;
};

using CvxOcrRows = StaticVector<CvxOcrRow, 10>;

// "t" begins another template and "r" the next row of the same one.
CvxOcrRows CvxOcrParseTemplate(std::string_view text, CvxTypeface typeface);

struct CvxOcrField {
  std::string text;
  CvxPoint first;  // the centres of its first and last character
  CvxPoint last;
  int characters = 0;  // with the check characters that were removed from the text
  int score = 0;       // their mean cost
};

// The first place on the line where the row fits and its checks hold.
std::optional<CvxOcrField> CvxOcrMatchField(const CvxMenu& menu, const CvxOcrFont& font, const CvxOcrLine& line,
                                            std::string_view classes);

// Verifies the text at each c and k by the named scheme, or over `scheme` as an alphabet. Some schemes remove a c.
bool CvxOcrVerifyChecks(std::string& text, std::string_view classes, std::string_view scheme);

// Turns the parts of a cheque's symbols back into the letters T, A, O and D. False for a wrong routing number.
bool CvxOcrFoldMicr(TextWriter& message);

}  // namespace kestro
