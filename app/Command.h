// Subcommands of the pelmora executable. Each command lives in its own file under app/ and
// registers itself with PELMORA_COMMAND, so adding one touches no shared file. A command declares
// its options on its own CLI11 subcommand and returns the action to run once the whole command
// line has parsed; app/Command.cpp owns parsing, errors, help and exit codes for all of them.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

namespace pelmora {

namespace app {

using Args = std::vector<std::string>;

/// Exit codes of every command (listed in `pelmora help` and the README).
enum ExitCode : int {
  kExitOk = 0,
  kExitNo = 1,       // a negative answer: a level cannot be won, a level was lost
  kExitUsage = 2,    // the command line is wrong
  kExitFailure = 3,  // the work failed: a file cannot be read or written, a scene cannot render
};

/// Runs after a successful parse; returns the exit code.
using Action = std::function<int()>;

struct Command {
  std::string name;
  std::string summary;  // one line for `pelmora help`
  /// Declares the command's options, description and footer on `cli`; returns its action.
  std::function<Action(CLI::App& cli)> define;
  /// False for the tools (everything but play): they print no analytics lines.
  bool isGame = false;
};

std::vector<Command>& commands();
/// The registered command of that name, or nullptr.
const Command* findCommand(const std::string& name);

struct CommandRegistrar {
  explicit CommandRegistrar(Command c) { commands().push_back(std::move(c)); }
};

/// A usage error found by a command after parsing (options that do not go together): printed and
/// exited with like a parse error.
class UsageError : public CLI::ParseError {
 public:
  explicit UsageError(const std::string& message) : CLI::ParseError("UsageError", message, kExitUsage) {}
};

/// -q / -v of the whole command line.
enum class Verbosity { Quiet, Normal, Verbose };
Verbosity verbosity();

/// Parses and runs one command line (the arguments after the program name). Results go to
/// stdout, errors to stderr as "pelmora <command>: <what is wrong>" plus a hint.
int runCommandLine(const Args& args);

}  // namespace app

#define PELMORA_CONCAT_(a, b) a##b
#define PELMORA_CONCAT(a, b) PELMORA_CONCAT_(a, b)
/// PELMORA_COMMAND("name", "summary", define) registers a tool; PELMORA_GAME_COMMAND the game.
#define PELMORA_COMMAND(name, summary, define)                            \
  static ::pelmora::app::CommandRegistrar PELMORA_CONCAT(pelmoraCommand_, \
                                                         __COUNTER__)({name, summary, define, false})
#define PELMORA_GAME_COMMAND(name, summary, define)                       \
  static ::pelmora::app::CommandRegistrar PELMORA_CONCAT(pelmoraCommand_, \
                                                         __COUNTER__)({name, summary, define, true})

}  // namespace pelmora
