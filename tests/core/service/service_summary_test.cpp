// The tray's look of the service and the changes worth a notification.
#include "core/service/service_summary.h"

#include <gtest/gtest.h>

namespace vorna {
namespace {

using Kind = ServiceChange::Kind;

// Sets just the three fields these tests look at; the rest keep the defaults of the struct. An
// omitted name leaves Name empty, which the watch test uses for a network reported without its
// name.
SZtNetwok network(std::string id, std::string status, std::string name = "") {
    SZtNetwok n;
    n.Id = std::move(id);
    n.Status = std::move(status);
    n.Name = std::move(name);
    return n;
}

// Each call makes a new list object, so two equal snapshots in a row never share a pointer. The
// watch can therefore stay quiet about them only by comparing the contents.
NetworkList list(std::vector<SZtNetwok> networks) {
    return std::make_shared<const std::vector<SZtNetwok>>(std::move(networks));
}

// The healthy baseline. The fields are filled by position: whether the service answers, what the
// service query says (an optional), the access problem, then the networks.
ServiceSnapshot running(std::vector<SZtNetwok> networks) {
    return {true, true, AccessProblem::None, list(std::move(networks))};
}

TEST(ServiceLook, FollowsTheServiceAndItsNetworks) {
    struct Case {
        const char* name;
        ServiceSnapshot snapshot;
        ServiceLook look;
    };
    const ServiceSnapshot stopped{false, false, AccessProblem::None, list({})};
    // An empty optional means that the query gave no state. Without an answer from the service
    // that still counts as unreachable, while the last row of the table shows that an answer makes
    // up for it.
    const ServiceSnapshot silent{false, std::nullopt, AccessProblem::None, list({})};
    const ServiceSnapshot refused{false, true, AccessProblem::TokenRefused, list({})};
    // Differs from the stopped snapshot only in its access problem, yet the look is Attention. The
    // access problem therefore has to be judged before the stopped state.
    const ServiceSnapshot unreadable{false, false, AccessProblem::TokenUnreadable, list({})};
    // An explicit "stopped" from the query outweighs both the answer and the OK network, which may
    // be left over from before the stop.
    const ServiceSnapshot stale{true, false, AccessProblem::None, list({network("a", "OK")})};
    const Case cases[] = {
        {"stopped", stopped, ServiceLook::Unreachable},
        {"not answering", silent, ServiceLook::Unreachable},
        {"answering while the query says stopped", stale, ServiceLook::Unreachable},
        {"token refused", refused, ServiceLook::Attention},
        {"token unreadable", unreadable, ServiceLook::Attention},
        {"no network", running({}), ServiceLook::NoNetworkOk},
        {"configuring", running({network("a", "REQUESTING_CONFIGURATION")}),
         ServiceLook::NoNetworkOk},
        {"all ok", running({network("a", "OK"), network("b", "OK")}), ServiceLook::AllOk},
        {"one ok, one configuring",
         running({network("a", "OK"), network("b", "REQUESTING_CONFIGURATION")}),
         ServiceLook::AllOk},
        {"unknown query, answering",
         {true, std::nullopt, AccessProblem::None, list({network("a", "OK")})},
         ServiceLook::AllOk},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lookOf(c.snapshot), c.look) << c.name;

    // One network in any of these states outweighs the OK one beside it. REQUESTING_CONFIGURATION
    // in the table above does not: next to an OK network it still gives AllOk.
    for (const char* status : {"ACCESS_DENIED", "NOT_FOUND", "PORT_ERROR", "CLIENT_TOO_OLD",
                               "AUTHENTICATION_REQUIRED"}) {
        EXPECT_EQ(lookOf(running({network("a", "OK"), network("b", status)})),
                  ServiceLook::Attention)
            << status;
    }
}

TEST(ServiceChangeWatch, ReportsNothingAtStartAndEachChangeOnce) {
    // The watch remembers the previous snapshot, so the calls below form one sequence and each
    // expectation depends on the calls before it.
    ServiceChangeWatch watch;
    // Start-up with a refused network and a refused token: the scene, not news.
    EXPECT_TRUE(watch.next(running({network("a", "ACCESS_DENIED", "研发测试网络")})).empty());
    EXPECT_TRUE(watch.next(running({network("a", "ACCESS_DENIED", "研发测试网络")})).empty());

    // A recovery is news as well: ACCESS_DENIED to OK gives one change carrying the new status,
    // and the same snapshot again gives none.
    EXPECT_EQ(watch.next(running({network("a", "OK", "研发测试网络")})),
              (std::vector<ServiceChange>{{Kind::NetworkStatus, "a", "研发测试网络", "OK"}}));
    EXPECT_TRUE(watch.next(running({network("a", "OK", "研发测试网络")})).empty());

    // Going to ACCESS_DENIED without its name: the name it had is kept.
    EXPECT_EQ(
        watch.next(running({network("a", "ACCESS_DENIED"), network("b", "OK")})),
        (std::vector<ServiceChange>{{Kind::NetworkStatus, "a", "研发测试网络", "ACCESS_DENIED"}}));
    // b appeared (a join): no news; its own later change is.
    EXPECT_EQ(watch.next(running({network("a", "ACCESS_DENIED"), network("b", "NOT_FOUND")})),
              (std::vector<ServiceChange>{{Kind::NetworkStatus, "b", "", "NOT_FOUND"}}));
}

TEST(ServiceChangeWatch, ReportsTheServiceStoppingAndStartingAndLostAccess) {
    ServiceChangeWatch watch;
    EXPECT_TRUE(watch.next(running({network("a", "OK")})).empty());

    // Stopped: the context still holds the old networks; they are not compared.
    const ServiceSnapshot stopped{false, false, AccessProblem::None, list({network("a", "OK")})};
    // The change carries only its kind; the network fields stay at their defaults, which the
    // comparison relies on.
    EXPECT_EQ(watch.next(stopped), (std::vector<ServiceChange>{{Kind::ServiceStopped}}));
    EXPECT_TRUE(watch.next(stopped).empty());
    // An unknown state in between changes nothing.
    EXPECT_TRUE(watch.next({false, std::nullopt, AccessProblem::None, list({})}).empty());
    // Started again: the networks come back configuring, which is no news either.
    EXPECT_EQ(watch.next(running({network("a", "REQUESTING_CONFIGURATION")})),
              (std::vector<ServiceChange>{{Kind::ServiceStarted}}));

    const ServiceSnapshot refused{false, true, AccessProblem::TokenRefused, list({})};
    // The service was running before and still is, so the lost access is the single change and no
    // stop is reported with it.
    EXPECT_EQ(watch.next(refused), (std::vector<ServiceChange>{{Kind::AccessLost}}));
    EXPECT_TRUE(watch.next(refused).empty());
    EXPECT_TRUE(watch.next(running({network("a", "OK")})).empty());  // back in: no news
    // Access had been regained in between, so a loss for another reason is reported anew.
    EXPECT_EQ(watch.next({false, true, AccessProblem::TokenUnreadable, list({})}),
              (std::vector<ServiceChange>{{Kind::AccessLost}}));
}

}  // namespace
}  // namespace vorna
