#pragma once
// Moved to the scene, which owns it: include "engine/scene/value.h".

#include "engine/scene/value.h"
