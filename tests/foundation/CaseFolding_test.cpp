#include "foundation/CaseFolding.h"

#include <gtest/gtest.h>

using namespace pelmora;

namespace {

TEST(CaseFolding, FoldsEveryScriptOneCodePointToOne) {
  const std::pair<char32_t, char32_t> cases[] = {
      {U'A', U'a'},
      {U'Z', U'z'},
      {U'a', U'a'},
      {U'@', U'@'},
      {U'[', U'['},
      {U'\u00C0', U'\u00E0'},  // À
      {U'\u00D7', U'\u00D7'},  // × has no case
      {U'\u0100', U'\u0101'},  // Ā: upper/lower pairs that alternate
      {U'\u0101', U'\u0101'},
      {U'\u017F', U's'},  // long s
      {U'\u01C4', U'\u01C6'},
      {U'\u01C5', U'\u01C6'},  // Ǆ, ǅ
      {U'\u0389', U'\u03AE'},  // Ή
      {U'\u03A3', U'\u03C3'},
      {U'\u03C2', U'\u03C3'},          // final sigma
      {U'\u0531', U'\u0561'},          // Armenian
      {U'\u10A0', U'\u2D00'},          // Georgian
      {U'\u13F8', U'\u13F0'},          // Cherokee folds to upper case
      {U'\u1E9E', U'\u00DF'},          // capital sharp s
      {U'\uFF21', U'\uFF41'},          // fullwidth Ａ
      {U'\U00010400', U'\U00010428'},  // Deseret, outside the BMP
      {U'\u0130', U'\u0130'},          // İ folds only with Turkish rules
      {U'\u0131', U'\u0131'},          // ı likewise
      {U'\uFFFF', U'\uFFFF'},
      {char32_t{0x10FFFF}, char32_t{0x10FFFF}},
      {char32_t{0x110041}, char32_t{0x110041}},
  };
  for (const auto& [from, to] : cases) {
    EXPECT_EQ(static_cast<unsigned>(unicode::simpleCaseFold(from)), static_cast<unsigned>(to))
        << std::hex << static_cast<unsigned>(from);
  }
}

}  // namespace
