#pragma once
// Moved to the scene, which owns it: include "engine/scene/template.h".

#include "engine/scene/template.h"
