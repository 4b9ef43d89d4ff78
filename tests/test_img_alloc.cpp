// Allocation wrappers, 2D arrays, lists, free stacks, block vectors and the
// checked arithmetic helpers.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <vector>
#include "Wlz.h"
#include "WlzCheckedPrivate.h"
#include "AlcFailHookPrivate.h"

// A zero count or zero element size yields NULL from both wrappers, while a nonzero calloc must
// hand back zero-filled bytes; the loop checks all 3 x 5 = 15 of them.
TEST(AlcMem, ZeroSizesGiveNoMemory)
{
  EXPECT_EQ(AlcMemCalloc(0, 8), nullptr);
  EXPECT_EQ(AlcMemCalloc(8, 0), nullptr);
  EXPECT_EQ(AlcMemMalloc(0), nullptr);
  unsigned char *p = (unsigned char *)AlcMemCalloc(3, 5);
  ASSERT_NE(p, nullptr);
  for(int i = 0; i < 15; ++i) EXPECT_EQ(p[i], 0);
  AlcMemFree(p);
  // Freeing NULL is expected to be accepted without error or crash.
  AlcMemFree(nullptr);
}

// AlcFailHookSet(n) arms the hook so that the n-th counted allocation after the call fails, and
// AlcFailHookCount reports how many allocations were counted; AlcFailHookSet(0) turns the hook
// off.
TEST(AlcFailHook, FailsOnlyTheChosenAllocationAndCounts)
{
  AlcFailHookSet(2);
  void *a = AlcMemMalloc(4);
  void *b = AlcMemCalloc(1, 4);
  void *c = AlcMemMalloc(4);
  // The count is read while the hook is still armed: a, b and c were all counted, including the
  // one that failed.
  EXPECT_EQ(AlcFailHookCount(), 3);
  AlcFailHookSet(0);
  EXPECT_NE(a, nullptr);
  // Only the second counted allocation, the calloc, returns NULL; c succeeds, so the hook fails
  // exactly one allocation rather than every allocation from the chosen one on.
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(c, nullptr);
  // Zero sizes allocate nothing and are not counted.
  AlcFailHookSet(1);
  EXPECT_EQ(AlcMemMalloc(0), nullptr);
  // Zero sizes return NULL before reaching the hook, so the count stays 0 and the armed failure is
  // still pending for the calloc that follows.
  EXPECT_EQ(AlcFailHookCount(), 0);
  EXPECT_EQ(AlcMemCalloc(1, 1), nullptr);
  EXPECT_EQ(AlcFailHookCount(), 1);
  AlcFailHookSet(0);
  void *d = AlcMemMalloc(4);
  EXPECT_NE(d, nullptr);
  // With the hook off, an allocation leaves the count reading 0.
  EXPECT_EQ(AlcFailHookCount(), 0);
  // b is not freed because it is NULL.
  AlcMemFree(a);
  AlcMemFree(c);
  AlcMemFree(d);
}

TEST(AlcString, DuplicateCopiesTerminator)
{
  // The duplicate is a fresh allocation, so it is released with AlcMemFree, like the wrappers'
  // other results.
  char *d = AlcStringDuplicate("abc");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d, "abc");
  AlcMemFree(d);
  // An empty string still gets a one-byte allocation that holds only the terminator.
  d = AlcStringDuplicate("");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d[0], '\0');
  AlcMemFree(d);
  EXPECT_EQ(AlcStringDuplicate(nullptr), nullptr);
}

TEST(AlcArray2D, RowsShareOneZeroFilledBlock)
{
  double **a = nullptr;
  // AlcArray2DDoubleMake allocates an array of row pointers over one zero-filled data block, so
  // row r starts r * cols elements after row 0; here a[2] == a[0] + 8.
  ASSERT_EQ(AlcArray2DDoubleMake(&a, 4, 4), ALC_ERR_NONE);
  for(int r = 0; r < 4; ++r)
  {
    EXPECT_EQ(a[r], a[0] + 4 * r);
    for(int c = 0; c < 4; ++c) EXPECT_EQ(a[r][c], 0.0);
  }
  // AlcArray2DFree takes the row-pointer array and reaches the shared data block through a[0]; the
  // NULL first row below is refused for that reason.
  EXPECT_EQ(AlcArray2DFree(a), ALC_ERR_NONE);

  a = (double **)&a; // must be overwritten with NULL
  // On a zero row count the output pointer is reset to NULL even though it held a non-NULL value
  // before the call.
  EXPECT_EQ(AlcArray2DDoubleMake(&a, 0, 4), ALC_ERR_COUNT);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(AlcArray2DDoubleMake(&a, 4, 0), ALC_ERR_COUNT);
  EXPECT_EQ(AlcArray2DDoubleMake(nullptr, 4, 4), ALC_ERR_NULL_ARG);
  // rows x cols beyond the 32-bit element count fails instead of wrapping.
  EXPECT_EQ(AlcArray2DDoubleMake(&a, 0x10000, 0x10001), ALC_ERR_ALLOC);
  // 0x10000 x 0x10001 is 4295032832 elements, just above 2^32; the output is again left NULL.
  EXPECT_EQ(a, nullptr);

  EXPECT_EQ(AlcArray2DFree(nullptr), ALC_ERR_NULL_ARG);
  double *noRow[1] = {nullptr};
  EXPECT_EQ(AlcArray2DFree(noRow), ALC_ERR_NULL_ARG);
}

namespace {
// gFreed records, in call order, the int that each entry handed to RecordFree points at; it has
// room for eight, and each test resets gFreedN before use.
int gFreed[8];
int gFreedN;
void RecordFree(void *entry)
{
  gFreed[gFreedN++] = *(int *)entry;
}
} // namespace

TEST(AlcDLPList, InsertKeepsRingAndHead)
{
  // err starts at a non-NONE value so the check below shows that AlcDLPListMake actually writes
  // it.
  AlcErrorNum err = ALC_ERR_ALLOC;
  AlcDLPList *list = AlcDLPListMake(&err);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(err, ALC_ERR_NONE);
  EXPECT_EQ(AlcDLPListCount(list, &err), 0);
  EXPECT_EQ(err, ALC_ERR_NONE);

  int v[4] = {1, 2, 3, 4};
  // With a NULL item the entry is appended after the tail; in an empty list it becomes the head
  // and a one-item ring that points to itself both ways.
  ASSERT_EQ(AlcDLPListInsertAfter(list, nullptr, &v[0], nullptr), ALC_ERR_NONE);
  AlcDLPItem *head = list->head;
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->next, head);
  EXPECT_EQ(head->prev, head);
  EXPECT_EQ(head->entry, &v[0]);

  // Appends (no item) go after the tail; an item given inserts after it.
  ASSERT_EQ(AlcDLPListInsertAfter(list, nullptr, &v[2], nullptr), ALC_ERR_NONE);
  // Inserting after head places v[1] between v[0] and v[2], so after the final append the forward
  // walk reads v[0]..v[3] in order.
  ASSERT_EQ(AlcDLPListInsertAfter(list, head, &v[1], nullptr), ALC_ERR_NONE);
  ASSERT_EQ(AlcDLPListInsertAfter(list, nullptr, &v[3], nullptr), ALC_ERR_NONE);
  EXPECT_EQ(list->head, head);
  EXPECT_EQ(AlcDLPListCount(list, nullptr), 4);
  AlcDLPItem *it = head;
  for(int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(it->entry, &v[i]) << i;
    // Each back-link is checked while the ring is walked forward.
    EXPECT_EQ(it->next->prev, it);
    it = it->next;
  }
  // After four steps the walk returns to head, which shows the ring is closed.
  EXPECT_EQ(it, head);
  // head->prev is the tail, the place where appends with a NULL item go.
  EXPECT_EQ(head->prev->entry, &v[3]);
  EXPECT_EQ(AlcDLPListFree(list), ALC_ERR_NONE);
}

TEST(AlcDLPList, FreeCallsFreeFnOnlyWithEntry)
{
  AlcDLPList *list = AlcDLPListMake(nullptr);
  ASSERT_NE(list, nullptr);
  int a = 7, b = 9;
  gFreedN = 0;
  // AlcDLPListFree calls an item's free function only when both the function and the entry are
  // non-NULL: the NULL entry here and the &b item without a function are skipped.
  ASSERT_EQ(AlcDLPListInsertAfter(list, nullptr, &a, RecordFree), ALC_ERR_NONE);
  ASSERT_EQ(AlcDLPListInsertAfter(list, nullptr, nullptr, RecordFree), ALC_ERR_NONE);
  ASSERT_EQ(AlcDLPListInsertAfter(list, nullptr, &b, nullptr), ALC_ERR_NONE);
  ASSERT_EQ(AlcDLPListInsertAfter(list, nullptr, &b, RecordFree), ALC_ERR_NONE);
  EXPECT_EQ(AlcDLPListFree(list), ALC_ERR_NONE);
  // Two calls are made, 7 and then 9, which shows the items are freed in list order from head to
  // tail.
  ASSERT_EQ(gFreedN, 2);
  EXPECT_EQ(gFreed[0], 7);
  EXPECT_EQ(gFreed[1], 9);
}

TEST(AlcDLPList, NullArguments)
{
  AlcErrorNum err = ALC_ERR_NONE;
  // A NULL list makes Count return 0 and set ALC_ERR_NULL_ARG through err.
  EXPECT_EQ(AlcDLPListCount(nullptr, &err), 0);
  EXPECT_EQ(err, ALC_ERR_NULL_ARG);
  EXPECT_EQ(AlcDLPListFree(nullptr), ALC_ERR_NULL_ARG);
  EXPECT_EQ(AlcDLPListInsertAfter(nullptr, nullptr, nullptr, nullptr),
            ALC_ERR_NULL_ARG);
}

TEST(AlcFreeStack, PushAndFreeEveryBlock)
{
  AlcFreeStack *top = nullptr;
  for(int i = 0; i < 3; ++i)
  {
    AlcErrorNum err = ALC_ERR_ALLOC;
    AlcFreeStack *prev = top;
    // Each push returns a new top whose prev is the former top, so the first push links to NULL.
    top = AlcFreeStackPush(top, AlcMemMalloc(16), &err);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(err, ALC_ERR_NONE);
    EXPECT_EQ(top->prev, prev);
  }
  // The error pointer is optional here; NULL is passed for it.
  top = AlcFreeStackPush(top, nullptr, nullptr); // a NULL block is allowed
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(AlcFreeStackFree(top), ALC_ERR_NONE); // LSan checks the blocks
  // A NULL stack is reported as an error, not treated as empty.
  EXPECT_EQ(AlcFreeStackFree(nullptr), ALC_ERR_NULL_ARG);
}

TEST(AlcVector, DefaultBlockSizeAndBounds)
{
  AlcErrorNum err = ALC_ERR_ALLOC;
  // Arguments are the initial item count, the item size and the items per block; 0 items per block
  // selects the default of 1024, and one item needs one block.
  AlcVector *vec = AlcVectorMake(1, 20, 0, &err);
  ASSERT_NE(vec, nullptr);
  EXPECT_EQ(err, ALC_ERR_NONE);
  EXPECT_EQ(vec->blkSz, 1024u);
  EXPECT_EQ(vec->blkUse, 1u);
  // The numbers in these tests fit blkCap being blkUse rounded up to a multiple of blkSz: 1 rounds
  // up to 1024 here, 2 stays 2 with blkSz 2 or 1.
  EXPECT_EQ(vec->blkCap, 1024u);
  EXPECT_EQ(vec->itemSz, 20u);
  char *i0 = (char *)AlcVectorItemAt(vec, 0);
  char *i1023 = (char *)AlcVectorItemAt(vec, 1023);
  ASSERT_NE(i1023, nullptr);
  // Items inside a block are contiguous, so item 1023, the last one in block 0, lies 1023 * 20
  // bytes after item 0.
  EXPECT_EQ(i1023 - i0, 1023 * 20);
  // Plain ItemAt never grows the vector; an index past the allocated blocks gives NULL.
  EXPECT_EQ(AlcVectorItemAt(vec, 1024), nullptr);
  EXPECT_EQ(AlcVectorItemAt(nullptr, 0), nullptr);

  // ItemAtExtend allocates the second block to reach index 1024, and the new item's bytes read
  // zero.
  char *i1024 = (char *)AlcVectorItemAtExtend(vec, 1024);
  ASSERT_NE(i1024, nullptr);
  EXPECT_EQ(vec->blkUse, 2u);
  EXPECT_EQ(AlcVectorItemAt(vec, 1024), i1024);
  for(int b = 0; b < 20; ++b) EXPECT_EQ(i1024[b], 0);

  // A count the blocks already hold changes nothing.
  void **blocks = vec->blocks;
  EXPECT_EQ(AlcVectorExtend(vec, 2048), ALC_ERR_NONE);
  EXPECT_EQ(vec->blkUse, 2u);
  EXPECT_EQ(vec->blocks, blocks);
  EXPECT_EQ(AlcVectorFree(vec), ALC_ERR_NONE);
}

TEST(AlcVector, ItemsNeverMoveAcrossGrowth)
{
  // Two items per block and a block-pointer array of two slots: growth to
  // hundreds of items replaces the pointer array many times.
  AlcVector *vec = AlcVectorMake(3, sizeof(int), 2, nullptr);
  ASSERT_NE(vec, nullptr);
  // 3 items at 2 items per block need 2 blocks.
  EXPECT_EQ(vec->blkUse, 2u);
  EXPECT_EQ(vec->blkCap, 2u);
  std::vector<int *> addr;
  for(unsigned int i = 0; i < 301; ++i)
  {
    // Each step needs at most one new block; 301 items end up in 151 blocks.
    int *p = (int *)AlcVectorItemAtExtend(vec, i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 0) << i;
    *p = (int)i * 7 + 1;
    addr.push_back(p);
  }
  // After growth the block-pointer array capacity stays a multiple of the block size.
  EXPECT_EQ(vec->blkCap % vec->blkSz, 0u);
  EXPECT_LE(vec->blkUse, vec->blkCap);
  // Also a jump far beyond the end in one step.
  ASSERT_NE(AlcVectorItemAtExtend(vec, 5000), nullptr);
  for(unsigned int i = 0; i < addr.size(); ++i)
  {
    // Items live in separately allocated blocks, so growing only replaces the block-pointer array,
    // and every address recorded earlier stays valid.
    EXPECT_EQ(AlcVectorItemAt(vec, i), addr[i]) << i;
    EXPECT_EQ(*addr[i], (int)i * 7 + 1) << i;
  }
  EXPECT_EQ(AlcVectorFree(vec), ALC_ERR_NONE);
}

TEST(AlcVector, BadRequests)
{
  AlcErrorNum err = ALC_ERR_NONE;
  EXPECT_EQ(AlcVectorMake(10, 0, 8, &err), nullptr);
  // A zero item size is a parameter error, while a zero initial count is reported as an allocation
  // failure.
  EXPECT_EQ(err, ALC_ERR_PARAM);
  EXPECT_EQ(AlcVectorMake(0, 4, 8, &err), nullptr);
  EXPECT_EQ(err, ALC_ERR_ALLOC);
  // 2^32 item slots cannot be addressed with 32-bit indices.
  EXPECT_EQ(AlcVectorMake(UINT_MAX, 1, 65536, &err), nullptr);
  EXPECT_EQ(err, ALC_ERR_ALLOC);
  // A refused extension leaves the vector exactly as it was.
  AlcVector *vec = AlcVectorMake(2, sizeof(int), 1, &err);
  ASSERT_NE(vec, nullptr);
  int *i1 = (int *)AlcVectorItemAt(vec, 1);
  *i1 = 42;
  void **blocks = vec->blocks;
  EXPECT_EQ(AlcVectorItemAtExtend(vec, UINT_MAX), nullptr); // 2^32 blocks
  // The refused growth leaves blkUse, blkCap and the block array untouched, so existing item
  // pointers stay usable.
  EXPECT_EQ(vec->blkUse, 2u);
  EXPECT_EQ(vec->blkCap, 2u);
  EXPECT_EQ(vec->blocks, blocks);
  EXPECT_EQ(AlcVectorItemAt(vec, 1), i1);
  EXPECT_EQ(*i1, 42);
  // Item 2 still does not exist after the failed extension.
  EXPECT_EQ(AlcVectorItemAt(vec, 2), nullptr);
  EXPECT_EQ(AlcVectorFree(vec), ALC_ERR_NONE);
  EXPECT_EQ(AlcVectorFree(nullptr), ALC_ERR_NULL_ARG);
  EXPECT_EQ(AlcVectorExtend(nullptr, 4), ALC_ERR_NULL_ARG);
  EXPECT_EQ(AlcVectorItemAtExtend(nullptr, 4), nullptr);
}

TEST(WlzChecked, ArithmeticRefusesOverflow)
{
  int64_t r = 0;
  // Each checked helper returns true and writes the result only when the operation fits in
  // int64_t.
  EXPECT_TRUE(WlzCheckedAdd(INT64_MAX - 1, 1, &r));
  EXPECT_EQ(r, INT64_MAX);
  EXPECT_FALSE(WlzCheckedAdd(INT64_MAX, 1, &r));
  EXPECT_EQ(r, INT64_MAX); // untouched on failure
  EXPECT_FALSE(WlzCheckedSub(INT64_MIN, 1, &r));
  // 3037000499 squared is 9223372030926249001, just under INT64_MAX; 3037000500 squared is
  // 9223372037000250000, just over it.
  EXPECT_TRUE(WlzCheckedMul(3037000499LL, 3037000499LL, &r));
  EXPECT_FALSE(WlzCheckedMul(3037000500LL, 3037000500LL, &r));

  // Span(lo, hi) is hi - lo + 1 computed in 64 bits, and 0 when hi < lo; INT_MIN..INT_MAX gives
  // 2^32, which no int can hold.
  EXPECT_EQ(WlzCheckedSpan(INT_MIN, INT_MAX), 4294967296LL);
  EXPECT_EQ(WlzCheckedSpan(5, 5), 1);
  EXPECT_EQ(WlzCheckedSpan(5, 4), 0);

  // Bytes(count, size) allows a zero count but refuses a negative count, a zero size and a product
  // that overflows, such as (INT64_MAX / 2) * 4.
  EXPECT_TRUE(WlzCheckedBytes(0, 8, &r));
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(WlzCheckedBytes(-1, 8, &r));
  EXPECT_FALSE(WlzCheckedBytes(8, 0, &r));
  EXPECT_FALSE(WlzCheckedBytes(INT64_MAX / 2, 4, &r));

  // Fits(count, size, limit) holds when count * size is at most limit: 10 * 4 = 40 fits, 11 * 4 =
  // 44 does not; a negative count, an overflowing product or a negative limit fail.
  EXPECT_TRUE(WlzCheckedFits(10, 4, 40));
  EXPECT_FALSE(WlzCheckedFits(11, 4, 40));
  EXPECT_FALSE(WlzCheckedFits(-1, 4, 40));
  EXPECT_FALSE(WlzCheckedFits(INT64_MAX, 16, INT64_MAX));
  EXPECT_FALSE(WlzCheckedFits(1, 1, -1));

  size_t s = 0;
  EXPECT_FALSE(WlzCheckedToSize(-1, &s));
  EXPECT_TRUE(WlzCheckedToSize(123, &s));
  EXPECT_EQ(s, 123u);
  int i = 0;
  // ToInt accepts exactly INT_MIN..INT_MAX, and ToU32 exactly 0..4294967295.
  EXPECT_FALSE(WlzCheckedToInt((int64_t)INT_MAX + 1, &i));
  EXPECT_FALSE(WlzCheckedToInt((int64_t)INT_MIN - 1, &i));
  EXPECT_TRUE(WlzCheckedToInt(INT_MIN, &i));
  EXPECT_EQ(i, INT_MIN);
  unsigned int u = 0;
  EXPECT_FALSE(WlzCheckedToU32(4294967296LL, &u));
  EXPECT_FALSE(WlzCheckedToU32(-1, &u));
  EXPECT_TRUE(WlzCheckedToU32(4294967295LL, &u));
  EXPECT_EQ(u, 4294967295u);

  // A record with count items after it, as one 32-bit allocation size.
  EXPECT_TRUE(WlzCheckedAllocBytes(3, 8, 16, &u));
  EXPECT_EQ(u, 40u);
  EXPECT_TRUE(WlzCheckedAllocBytes(0, 8, 16, &u));
  EXPECT_EQ(u, 16u);
  u = 7;
  EXPECT_FALSE(WlzCheckedAllocBytes((1LL << 29), 8, 1, &u)); // 2^32 + 1
  EXPECT_FALSE(WlzCheckedAllocBytes(-1, 8, 16, &u));
  EXPECT_FALSE(WlzCheckedAllocBytes(INT64_MAX, 2, 0, &u));
  EXPECT_FALSE(WlzCheckedAllocBytes(1, 8, INT64_MAX, &u));
  // u still holds 7 after all four failures, so the output is written only on success.
  EXPECT_EQ(u, 7u);
}
