/*
 * Checks a register of named flags: asking whether a name is finished registers it, finishing
 * needs no earlier registration, a later registration keeps the finished mark, matching is
 * case-sensitive, and a reset clears that mark.
 */
#include <gtest/gtest.h>

#include "actor/confirm_function.h"

namespace framework_testing {
namespace {

TEST(ConfirmFunctionTest, FlagsByExactName) {
    ConfirmFunction c;
    EXPECT_FALSE(c.isAddConfirm("ConfirmLoad"));
    EXPECT_FALSE(c.isConfirmEnd("ConfirmLoad"));  // asking adds it
    EXPECT_TRUE(c.isAddConfirm("ConfirmLoad"));
    c.finishConfirm("ConfirmResult");
    c.addConfirm("ConfirmResult");  // keeps it finished
    EXPECT_TRUE(c.isConfirmEnd("ConfirmResult"));
    EXPECT_FALSE(c.isConfirmEnd("confirmresult"));
    c.resetAllConfirm();
    EXPECT_FALSE(c.isConfirmEnd("ConfirmResult"));
    EXPECT_TRUE(c.isAddConfirm("ConfirmResult"));
}

}  // namespace
}  // namespace framework_testing
