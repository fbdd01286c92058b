/*
 * Compares the sizes of VARIANT and EXCEPINFO as C++ sees them with those reported by two
 * C-linkage functions.
 */
#include "platform/com/com.h"

#include <gtest/gtest.h>

extern "C" size_t comHeaderCheckVariantSize(void);
extern "C" size_t comHeaderCheckExcepInfoSize(void);

TEST(ComHeaders, RecordsHaveTheSameSizeInCAndCpp) {
    EXPECT_EQ(comHeaderCheckVariantSize(), sizeof(VARIANT));
    EXPECT_EQ(comHeaderCheckExcepInfoSize(), sizeof(EXCEPINFO));
}
