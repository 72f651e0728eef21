#pragma once
#include "engine/base/Low.h"
