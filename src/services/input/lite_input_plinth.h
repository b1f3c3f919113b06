#pragma once

#include <memory>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
}

namespace Services::Input {

class LiteInput;
class LiteHandlerBehaviour;

/// Makes one drag reader when created and hands it to each of its handlers, in list order.
class LiteInputPlinth : public engine::Behaviour {
public:
    /// The handlers that share this plinth's reader (set by the template).
    std::vector<engine::Ref<LiteHandlerBehaviour>> handlers;

    void Awake() override;

    /// The reader made at creation (null before).
    const std::shared_ptr<LiteInput>& Reader() const { return input; }

    static void Describe(engine::TypeInfo<LiteInputPlinth>& t);

private:
    std::shared_ptr<LiteInput> input;
};

}  // namespace Services::Input
