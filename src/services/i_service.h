#pragma once

namespace Infrastructure {

/// Marker base of every service held by the service registry.
class IService {
public:
    virtual ~IService() = default;
};

}  // namespace Infrastructure
