#pragma once
// The marker base of the services the registry holds. It lives with the services so that they
// depend on nothing in the game flow; the flow's registry (flow/all_services.h) stores them.

namespace Infrastructure {

/// Marker base of every service held by the service registry.
class IService {
public:
    virtual ~IService() = default;
};

}  // namespace Infrastructure
