#pragma once
// Moved to the scene, which owns it: include "engine/scene/project_settings.h".

#include "engine/scene/project_settings.h"
