/*
 * Checks that a service is filed under the type argument given to RegisterSingle, not under its
 * concrete class, and that registering the same type again replaces the earlier object.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "flow/all_services.h"

namespace {
class IThing : public Infrastructure::IService {};
class Thing : public IThing {
public:
    explicit Thing(int id) : id(id) {}
    int id;
};
}  // namespace

TEST(AllServices, KeyIsTheRegistrationTypeAndALaterRegistrationReplaces) {
    Infrastructure::AllServices services;
    services.RegisterSingle<IThing>(std::make_unique<Thing>(1));
    ASSERT_NE(services.Single<IThing>(), nullptr);
    // The downcast holds because only a Thing is registered as IThing.
    EXPECT_EQ(static_cast<Thing*>(services.Single<IThing>())->id, 1);
    EXPECT_THROW(services.Single<Thing>(), std::out_of_range) << "registered as IThing, not as Thing";

    services.RegisterSingle<IThing>(std::make_unique<Thing>(2));
    EXPECT_EQ(static_cast<Thing*>(services.Single<IThing>())->id, 2);
}
