/*
 * Holds the one journal that every Recorder writes to, and registers both components under the
 * type names scene files use.
 */
#include "TestComponents.h"

namespace enginetest {
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}
}  // namespace enginetest

PELMORA_COMPONENT(enginetest::Recorder, "Recorder") {
  t.field("label", &enginetest::Recorder::label);
  t.field("target", &enginetest::Recorder::target);
  t.method("Ping", &enginetest::Recorder::Ping);
}
PELMORA_COMPONENT(enginetest::Thrower, "Thrower") {}
