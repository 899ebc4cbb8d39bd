/*
 * Checks CStr when the host heap refuses an allocation. The failed assignment leaves empty text
 * that compares unequal to everything, itself included. A later assignment with memory works
 * normally.
 */
#include "sdk/cstr.h"
#include "sdk/max_heap.h"

#include <gtest/gtest.h>

namespace {

// Host strings whose text cannot be allocated must not pass for any text.
TEST(CStr, AnAssignmentWithoutMemoryKeepsNoText) {
    CStr name;
    name = "FlareVane Renderer";
    const CStr renderer("FlareVane Renderer");
    ASSERT_EQ(name == renderer, 1);

    HostHeap::FailNextAllocations(1);
    name = "Fog";
    HostHeap::FailNextAllocations(0);
    EXPECT_EQ(name == renderer, 0) << "the old text was kept";
    EXPECT_STREQ(name.data(), "");
    EXPECT_EQ(name == name, 0);

    name = "Fog";
    EXPECT_EQ(name == CStr("Fog"), 1) << "a later assignment works again";
}

TEST(CStr, TwoStringsWithoutMemoryAreNotEqual) {
    CStr first;
    CStr second;
    // Both assignments fail, so the two strings differ only in lacking storage. The next check
    // shows that allocated empty strings do compare equal.
    HostHeap::FailNextAllocations(2);
    first = "";
    second = "";
    HostHeap::FailNextAllocations(0);
    EXPECT_EQ(first == second, 0);
    EXPECT_EQ(CStr("") == CStr(""), 1);
}

} // namespace
