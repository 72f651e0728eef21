// `pelmora csv`: prints a CSV file's records as JSON Lines, as the game's tables read them.
#include <iostream>

#include "app/Command.h"
#include "tables/CsvCommand.h"

PELMORA_COMMAND("csv", "print a CSV file's records as JSON Lines, as the game reads them",
                [](const app::Args& args) { return Table::csvCommand(args, std::cout, std::cerr); });
