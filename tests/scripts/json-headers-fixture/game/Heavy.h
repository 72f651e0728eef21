// Includes the JSON library itself.
#pragma once

#include <nlohmann/json.hpp>
