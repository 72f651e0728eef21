// Base of the data-table assets (the string table and the tables games define), so that table
// assets share one type the asset loader and tools can recognise. It adds nothing of its own.
#pragma once

#include "engine/core/Object.h"

namespace pelmora {

namespace Table {

class GoogleSheet : public engine::Object {};

}  // namespace Table

}  // namespace pelmora
