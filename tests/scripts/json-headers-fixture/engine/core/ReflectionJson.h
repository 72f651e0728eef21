// Allowed: the JSON side of the registry.
#pragma once

#include <nlohmann/json.hpp>
