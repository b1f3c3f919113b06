/*
 * Both constructors only set the holder reference; the member list starts empty, to be filled by
 * the friend class DynamicObjects.
 */
#include "services/dynamic_objects/dynamic_record.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace Services::DynamicObjects {

DynamicRecord::DynamicRecord(engine::SceneObject& obj) : keyObject(&obj) {}

DynamicRecord::DynamicRecord(engine::World& world) : keyObject(&world.CreateObject("Group")) {}

}  // namespace Services::DynamicObjects
