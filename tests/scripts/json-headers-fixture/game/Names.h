// Names JSON values only.
#pragma once

#include <nlohmann/json_fwd.hpp>
