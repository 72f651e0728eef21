// The registry of pelmora subcommands, kept in the commands library so that tests can run a
// command's function without the executable.
#include "app/Command.h"

#include <algorithm>

namespace app {

std::vector<Command>& commands() {
  static std::vector<Command> list;
  return list;
}

bool wantsHelp(const Args& args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; });
}

}  // namespace app
