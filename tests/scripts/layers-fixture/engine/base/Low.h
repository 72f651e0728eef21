// The lowest engine folder reaching up to core: must be refused too.
#pragma once
#include "engine/core/High.h"
