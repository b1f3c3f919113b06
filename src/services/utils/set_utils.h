#pragma once
// Copies of vectors and colours with one component replaced, for setting a single coordinate or
// channel of a property in one expression.

#include "engine/core/math.h"

class SetUtils {
public:
    static engine::Vector2 Vector2SetX(engine::Vector2 v, float x) { return {x, v.y}; }
    static engine::Vector2 Vector2SetY(engine::Vector2 v, float y) { return {v.x, y}; }
    static engine::Vector3 Vector3SetX(engine::Vector3 v, float x) { return {x, v.y, v.z}; }
    static engine::Vector3 Vector3SetY(engine::Vector3 v, float y) { return {v.x, y, v.z}; }
    static engine::Vector3 Vector3SetZ(engine::Vector3 v, float z) { return {v.x, v.y, z}; }
    static engine::Color ColorSetR(engine::Color color, float r) { return {r, color.g, color.b, color.a}; }
    static engine::Color ColorSetG(engine::Color color, float g) { return {color.r, g, color.b, color.a}; }
    static engine::Color ColorSetB(engine::Color color, float b) { return {color.r, color.g, b, color.a}; }
    static engine::Color ColorSetA(engine::Color color, float a) { return {color.r, color.g, color.b, a}; }
};
