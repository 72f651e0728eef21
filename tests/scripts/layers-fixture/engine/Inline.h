// A lower layer reaching up: builds when the call is inline, and must be refused.
#pragma once
#include "game/Score.h"
#include "engine/Other.h"
inline int doubled() { return score() * 2; }
