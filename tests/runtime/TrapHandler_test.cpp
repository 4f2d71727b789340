/*
 * Checks that a copied TrapHandler keeps its own routine when the source is reassigned, so the
 * calls read 1 then 7, and that a default or nullptr handler converts to false.
 */
#include "runtime/TrapHandler.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorbel {
namespace {

TEST(TrapHandlerTest, RunsTheRoutineItWasMadeFromAlsoAsACopy) {
  std::vector<int> calls;
  TrapHandler handler = [&calls, mark = 7] { calls.push_back(mark); };
  const TrapHandler copy = handler;
  handler = [&calls] { calls.push_back(1); };
  handler();
  copy();
  EXPECT_EQ(calls, (std::vector<int>{1, 7}));
  EXPECT_TRUE(static_cast<bool>(handler));
}

TEST(TrapHandlerTest, AnEmptyHandlerHoldsNoRoutine) {
  EXPECT_FALSE(static_cast<bool>(TrapHandler{}));
  EXPECT_FALSE(static_cast<bool>(TrapHandler{nullptr}));
}

}  // namespace
}  // namespace zorbel
