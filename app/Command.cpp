// The command registry and the option helpers every command shares.
#include "app/Command.h"

#include <algorithm>

namespace app {

std::vector<Command>& commands() {
  static std::vector<Command> list;
  return list;
}

const Command* findCommand(const std::string& name) {
  for (const auto& c : commands())
    if (c.name == name) return &c;
  return nullptr;
}

bool wantsHelp(const Args& args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; });
}

}  // namespace app
