#include "guard/Budget.h"

#include <gtest/gtest.h>

TEST(Budget, AnEmptyBudgetChecksNothing)
{
    const SBudget budget;
    EXPECT_FALSE(budget.maxVoicesAudible);
    EXPECT_FALSE(budget.maxEventsPerSecond);
    EXPECT_TRUE(budget.eventRates.empty());
    EXPECT_TRUE(budget.forbiddenEvents.empty());
    EXPECT_TRUE(budget.loadRates.empty());
}
