// Subcommands of the pelmora executable. Each command lives in its own file under app/ and
// registers itself with PELMORA_COMMAND, so adding one touches no shared file.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace app {

using Args = std::vector<std::string>;

struct Command {
  std::string name;
  std::string summary;                  // one line for `pelmora --help`
  std::function<int(const Args&)> run;  // args after the command name; returns the exit status
};

std::vector<Command>& commands();
/// The registered command of that name, or nullptr.
const Command* findCommand(const std::string& name);

struct CommandRegistrar {
  explicit CommandRegistrar(Command c) { commands().push_back(std::move(c)); }
};

/// True when `args` holds --help or -h.
bool wantsHelp(const Args& args);

}  // namespace app

#define PELMORA_CONCAT_(a, b) a##b
#define PELMORA_CONCAT(a, b) PELMORA_CONCAT_(a, b)
#define PELMORA_COMMAND(name, summary, fn) \
  static ::app::CommandRegistrar PELMORA_CONCAT(pelmoraCommand_, __LINE__)({name, summary, fn})
