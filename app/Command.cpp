// The command registry and the option helpers every command shares.
#include "app/Command.h"

#include <algorithm>

// Built with the repository's asset folder as the default asset root ($PELMORA_ASSET_ROOT
// overrides it): including the header hands it to the engine at start-up.
#include "engine/platform/AssetFiles.h"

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
