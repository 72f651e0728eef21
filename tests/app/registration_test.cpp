// Every component and command that the sources register is registered once the program runs:
// a registration object the linker left out (a layer linked without its whole archive) fails here.
#include <gtest/gtest.h>

#include <string>

#include "SourceRegistrations.h"
#include "app/Command.h"
#include "engine/core/Reflection.h"

using namespace pelmora;

namespace {

TEST(Registration, EveryComponentInTheSourcesIsInTheTypeRegistry) {
  ASSERT_GT(std::size(kSourceComponents), 40u) << "the source scan found too few components";
  for (const char* name : kSourceComponents)
    EXPECT_NE(engine::TypeRegistry::instance().find(name), nullptr) << name << " is not registered";
}

TEST(Registration, EveryCommandInTheSourcesIsRegisteredAndNoOther) {
  for (const char* name : kSourceCommands) EXPECT_NE(app::findCommand(name), nullptr) << name;
  EXPECT_EQ(app::commands().size(), std::size(kSourceCommands));
}

}  // namespace
