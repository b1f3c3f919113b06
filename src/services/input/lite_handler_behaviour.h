#pragma once

#include <memory>

#include "engine/scene/component.h"

namespace engine {
template <class T> class TypeInfo;
}

namespace Services::Input {

class LiteInput;

/// A component that acts on the drags of a reader handed to it by a `LiteInputPlinth`.
class LiteHandlerBehaviour : public engine::Behaviour {
public:
    /// Receives the reader this handler checks; shared with the plinth and its other handlers.
    virtual void Init(std::shared_ptr<LiteInput> input) = 0;

    static void Describe(engine::TypeInfo<LiteHandlerBehaviour>& t);
};

}  // namespace Services::Input
