// Movable memory blocks: what a well-behaved caller sees, and misuse caught and reported instead of
// being followed.

#include "platform/sysdlg/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

TEST(GlobalMemory, ABlockIsZeroFilledMovableAndCountedUntilFreed) {
    const SIZE_T before = GlobalLiveBlocks();
    HGLOBAL block = GlobalAlloc(GHND, 122);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalLiveBlocks(), before + 1);
    EXPECT_EQ(GlobalSize(block), 122u);

    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 122; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    RtlMoveMemory(bytes, "printer", 8);
    // Locks nest: the block stays locked until the last unlock, which reports zero with no error.
    EXPECT_EQ(GlobalLock(block), bytes);
    EXPECT_NE(GlobalUnlock(block), 0);
    EXPECT_EQ(GlobalUnlock(block), 0);
    EXPECT_EQ(GlobalLastError(), DWORD(GLOBAL_OK));
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), "printer");
    GlobalUnlock(block);

    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalLiveBlocks(), before);
    EXPECT_EQ(GlobalFree(nullptr), nullptr); // nothing to free is no error

    // Overlapping moves keep their bytes.
    char text[] = "abcdef";
    RtlMoveMemory(text + 1, text, 5);
    EXPECT_STREQ(text, "aabcde");
}

TEST(GlobalMemory, MisuseIsRefusedAndReported) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalUnlock(block), 0); // never locked
    EXPECT_EQ(GlobalLastError(), DWORD(GLOBAL_E_NOT_LOCKED));
    ASSERT_EQ(GlobalFree(block), nullptr);
    const SIZE_T live = GlobalLiveBlocks();

    struct Misuse {
        const char* what;
        bool (*call)(HGLOBAL);
    };
    const Misuse misuses[] = {
        {"free again", [](HGLOBAL h) { return GlobalFree(h) == h; }},
        {"lock", [](HGLOBAL h) { return GlobalLock(h) == nullptr; }},
        {"unlock", [](HGLOBAL h) { return GlobalUnlock(h) == 0; }},
        {"size", [](HGLOBAL h) { return GlobalSize(h) == 0; }},
    };
    // A freed handle, one that was never handed out, and an address passed off as a handle.
    int local = 0;
    for (HGLOBAL bad : {block, reinterpret_cast<HGLOBAL>(std::uintptr_t(0x1234)), static_cast<HGLOBAL>(&local)}) {
        for (const Misuse& m : misuses) {
            EXPECT_TRUE(m.call(bad)) << m.what;
            EXPECT_EQ(GlobalLastError(), DWORD(GLOBAL_E_INVALID_HANDLE)) << m.what;
        }
    }
    EXPECT_EQ(GlobalLiveBlocks(), live);
    EXPECT_EQ(local, 0);

    EXPECT_EQ(GlobalAlloc(0x8000, 8), nullptr); // an unknown flag
    EXPECT_EQ(GlobalLastError(), DWORD(GLOBAL_E_INVALID_FLAGS));
    EXPECT_EQ(GlobalLiveBlocks(), live);
}

TEST(GlobalMemory, HandlesAreNotReusedAndThreadsShareTheTable) {
    HGLOBAL first = GlobalAlloc(GHND, 4);
    GlobalFree(first);
    HGLOBAL second = GlobalAlloc(GHND, 4);
    EXPECT_NE(first, second); // a stale copy of the first never reaches the second
    EXPECT_EQ(GlobalFree(first), first);
    GlobalFree(second);

    const SIZE_T before = GlobalLiveBlocks();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                HGLOBAL h = GlobalAlloc(GHND, 16);
                std::memset(GlobalLock(h), i & 0xFF, 16);
                GlobalUnlock(h);
                GlobalFree(h);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(GlobalLiveBlocks(), before);
}
