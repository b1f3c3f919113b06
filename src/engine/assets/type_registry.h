#pragma once
// Moved to the scene, which owns it: include "engine/scene/type_registry.h".

#include "engine/scene/type_registry.h"
