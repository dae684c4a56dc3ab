// cachedCast remembers answers per dynamic type; it must keep giving dynamic_cast's answer, including
// through a base that does not sit at the start of the object.
#include "engine/core/type_cast.h"

#include <gtest/gtest.h>

using namespace tg;

namespace {

struct Base {
    virtual ~Base() = default;
};
struct Left : Base {};
struct LeftMore : Left {};
struct Other {
    virtual ~Other() = default;
    int pad = 0;
};
struct Both : Other, Left {}; // Left sits past Other in the object

TEST(CachedCast, GivesDynamicCastsAnswerForEveryTypeAgainAndAgain) {
    Base plain;
    Left left;
    LeftMore more;
    Both both;
    Base* objects[] = {&plain, &left, &more, static_cast<Left*>(&both)};
    for (int round = 0; round < 3; ++round) {
        for (Base* b : objects) {
            EXPECT_EQ(cachedCast<Left>(b), dynamic_cast<Left*>(b));
            EXPECT_EQ(cachedCast<LeftMore>(b), dynamic_cast<LeftMore*>(b));
            EXPECT_EQ(cachedCast<Other>(b), dynamic_cast<Other*>(b));
            EXPECT_EQ(cachedCast<const Both>(static_cast<const Base*>(b)), dynamic_cast<const Both*>(b));
        }
    }
    EXPECT_EQ(cachedCast<Left>(static_cast<Base*>(nullptr)), nullptr);
}

} // namespace
