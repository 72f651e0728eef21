// Reaches the JSON library through another header.
#pragma once

#include "game/Heavy.h"
