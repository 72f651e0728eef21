// The pelmora command: `pelmora` plays; `pelmora <command> ...` runs a development tool.
#include <cstdio>
#include <exception>

#include "app/Command.h"

using namespace pelmora;

int main(int argc, char** argv) {
  try {
    return app::runCommandLine(app::Args(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelmora: %s\n", e.what());
    return app::kExitFailure;
  }
}
