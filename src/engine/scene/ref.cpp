#include "engine/scene/ref.h"

namespace engine {
namespace {
uint64_t g_nextInstanceId = 1;
}

EngineObject::EngineObject() : life_(std::make_shared<LifeFlag>()), id_(g_nextInstanceId++) {}

EngineObject::~EngineObject() { life_->alive = false; }

}  // namespace engine
