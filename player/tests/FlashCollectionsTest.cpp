// The turns of the Flash views' garbage collections: one at a time, none while a view gets ready.
#include "FlashCollections.h"

#include <gtest/gtest.h>

#include <memory>

TEST(FlashCollections, OneViewCollectsAtATimeAndNoneWhileAViewGetsReady)
{
    bool gettingReady = false;
    FlashCollections turns([&] { return gettingReady; });
    QObject first, second;

    EXPECT_TRUE(turns.Take(&first));
    EXPECT_TRUE(turns.Running());
    EXPECT_FALSE(turns.Take(&second)) << "a second collection started beside the first";
    turns.Done(&second); // not its turn: nothing changes
    EXPECT_FALSE(turns.Take(&second)) << "a collection that never started ended the one running";
    turns.Done(&first);
    EXPECT_FALSE(turns.Running());

    gettingReady = true;
    EXPECT_FALSE(turns.Take(&second)) << "a collection started while a view got ready";
    gettingReady = false;
    EXPECT_TRUE(turns.Take(&second));
}

TEST(FlashCollections, AViewThatGoesWhileItCollectsGivesUpItsTurn)
{
    FlashCollections turns([] { return false; });
    auto going = std::make_unique<QObject>();
    ASSERT_TRUE(turns.Take(going.get()));
    going.reset(); // its page process ended, the view let go
    QObject next;
    EXPECT_TRUE(turns.Take(&next)) << "the turn stayed with a view that had gone";
}
