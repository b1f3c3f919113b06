#pragma once
// The service registry: one service object per registration type.

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "services/i_service.h"

namespace Infrastructure {

class AllServices {
public:
    /// Stores `service` under the type `TService` (not the object's own class), replacing any
    /// entry of that type. The registry owns its services for its whole life.
    template <class TService, class TImpl>
    void RegisterSingle(std::unique_ptr<TImpl> service) {
        static_assert(std::is_base_of_v<TService, TImpl>);
        static_assert(std::is_base_of_v<IService, TService>);
        auto& slot = services_[std::type_index(typeid(TService))];
        // A replaced service may still be referenced by whoever took it earlier: keep it alive.
        if (slot) retired_.push_back(std::move(slot));
        slot = std::move(service);
    }
    /// The service registered as `TService`, or null when the stored object is not a `TService`.
    /// A type never registered throws std::out_of_range.
    template <class TService>
    TService* Single() const {
        return dynamic_cast<TService*>(services_.at(std::type_index(typeid(TService))).get());
    }

private:
    std::unordered_map<std::type_index, std::unique_ptr<IService>> services_;
    std::vector<std::unique_ptr<IService>> retired_;
};

}  // namespace Infrastructure
