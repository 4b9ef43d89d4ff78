// Object, domain and value-table records: constructors, their argument
// checks and the line setters.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include "Wlz.h"

namespace {

WlzPixelV IntPx(int v)
{
  WlzPixelV p;
  memset(&p, 0, sizeof(p));
  p.type = WLZ_GREY_INT;
  p.value.inv = v;
  return p;
}

// Empty domain and value unions for objects made without parts, so WlzObjNew has nothing to take a
// reference on.
WlzDomain NoDomain() { WlzDomain d; d.core = nullptr; return d; }
WlzValues NoValues() { WlzValues v; v.core = nullptr; return v; }

} // namespace

TEST(WlzObjNew, AcceptedAndRefusedTypes)
{
  // Object type codes WlzObjNew accepts; each must give back a record of that type with a zero
  // link count and the error set to none.
  const int accepted[] = {1, 2, 3, 10, 11, 12, 13, 15, 20, 63, 110, 127, 128};
  for(int t : accepted)
  {
    // Starts as UNSPECIFIED so the test sees that success writes WLZ_ERR_NONE rather than leaving
    // the error as it was.
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    WlzObject *obj = WlzObjNew((WlzObjectType)t, NoDomain(), NoValues(),
                               nullptr, nullptr, &err);
    ASSERT_NE(obj, nullptr) << t;
    EXPECT_EQ(err, WLZ_ERR_NONE);
    EXPECT_EQ(obj->type, t);
    EXPECT_EQ(obj->linkcount, 0);
    // With null domain, values, property list and association the object owns nothing, so the bare
    // record is released with AlcMemFree instead of WlzFreeObj.
    AlcMemFree(obj); // no parts: the record alone
  }
  // Codes it refuses, -1 included; each call returns null with WLZ_ERR_PARAM_DATA.
  const int refused[] = {0, 4, 14, 50, 51, 64, 65, 70, 80, 81, 82, 83, 129, -1};
  for(int t : refused)
  {
    // Starts as NONE so the refusal must overwrite it.
    WlzErrorNum err = WLZ_ERR_NONE;
    EXPECT_EQ(WlzObjNew((WlzObjectType)t, NoDomain(), NoValues(), nullptr,
                        nullptr, &err), nullptr) << t;
    EXPECT_EQ(err, WLZ_ERR_PARAM_DATA) << t;
  }
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // The empty object is built with every part null; WlzFreeObj must still release it without
  // error.
  WlzObject *empty = WlzEmptyObjNew(&err);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(empty->type, WLZ_EMPTY_OBJ);
  EXPECT_EQ(empty->domain.core, nullptr);
  EXPECT_EQ(empty->values.core, nullptr);
  EXPECT_EQ(empty->plist, nullptr);
  EXPECT_EQ(empty->assoc, nullptr);
  EXPECT_EQ(WlzFreeObj(empty), WLZ_ERR_NONE);
}

TEST(WlzObjNew, TakesOneReferencePerPart)
{
  WlzIntervalDomain *dom = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_RECT, 0, 1,
                                                0, 1, nullptr);
  WlzRagRValues *tab = WlzRagRValuesNew(WLZ_GREY_UBYTE, 0, 1, 0, IntPx(0),
                                        nullptr);
  WlzPropertyList *plist = WlzPropertyListNew();
  WlzObject *assoc = WlzEmptyObjNew(nullptr);
  ASSERT_TRUE(dom && tab && plist && assoc);
  WlzDomain d; d.i = dom;
  WlzValues v; v.v = tab;
  // Each non-null part gets exactly one reference from the new object, so each count goes from 0
  // to 1 while the pointers are stored as given.
  WlzObject *obj = WlzObjNew(WLZ_2D_DOMAINOBJ, d, v, plist, assoc, nullptr);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->domain.i, dom);
  EXPECT_EQ(obj->values.v, tab);
  EXPECT_EQ(obj->plist, plist);
  EXPECT_EQ(obj->assoc, assoc);
  EXPECT_EQ(dom->linkcount, 1);
  EXPECT_EQ(tab->linkcount, 1);
  EXPECT_EQ(plist->linkcount, 1);
  EXPECT_EQ(assoc->linkcount, 1);
  EXPECT_EQ(WlzFreeObj(obj), WLZ_ERR_NONE); // every part goes with it (LSan)
}

// A part with a negative count fails the call; the references already
// taken on the parts before it are given back and nothing stays allocated.
TEST(WlzObjNew, FailurePartWayGivesBackReferences)
{
  WlzIntervalDomain *dom = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_RECT, 0, 1,
                                                0, 1, nullptr);
  WlzRagRValues *tab = WlzRagRValuesNew(WLZ_GREY_UBYTE, 0, 1, 0, IntPx(0),
                                        nullptr);
  WlzPropertyList *plist = WlzPropertyListNew();
  WlzObject *assoc = WlzEmptyObjNew(nullptr);
  ASSERT_TRUE(dom && tab && plist && assoc);
  WlzDomain d; d.i = dom;
  WlzValues v; v.v = tab;
  // Pointers to the four link counts, in the order the parts are passed, so one loop can spoil
  // each in turn.
  int *counts[] = {&dom->linkcount, &tab->linkcount, &plist->linkcount,
                   &assoc->linkcount};
  // Whichever parts were taken before the spoiled one must be back at 0 after the failure, and
  // those after it must not have been touched, so every count but the spoiled one reads 0.
  for(int bad = 0; bad < 4; ++bad)
  {
    *counts[bad] = -1;
    WlzErrorNum err = WLZ_ERR_NONE;
    EXPECT_EQ(WlzObjNew(WLZ_2D_DOMAINOBJ, d, v, plist, assoc, &err), nullptr);
    EXPECT_EQ(err, WLZ_ERR_LINKCOUNT_DATA);
    // Checked after each round, so a reference left behind in one round shows up at once instead
    // of carrying into the next.
    for(int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(*counts[i], i == bad ? -1 : 0) << "bad " << bad << " part " << i;
    }
    *counts[bad] = 0;
  }
  // No object owns the parts, so each is released with its own free function; all four calls must
  // succeed.
  EXPECT_EQ(WlzFreeIntervalDomain(dom), WLZ_ERR_NONE);
  EXPECT_EQ(WlzFreeValueTable(tab), WLZ_ERR_NONE);
  EXPECT_EQ(WlzPropertyListFree(plist), WLZ_ERR_NONE);
  EXPECT_EQ(WlzFreeObj(assoc), WLZ_ERR_NONE);
}

TEST(WlzIntervalDomainNew, BoundsTypeAndLines)
{
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  WlzIntervalDomain *dom = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_INTVL, 10,
                                                19, -3, 40, &err);
  ASSERT_NE(dom, nullptr);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(dom->type, WLZ_INTERVALDOMAIN_INTVL);
  EXPECT_EQ(dom->linkcount, 0);
  EXPECT_EQ(dom->freeStack, nullptr);
  EXPECT_EQ(dom->firstLine, 10);
  EXPECT_EQ(dom->lastLine, 19);
  EXPECT_EQ(dom->firstCol, -3);
  EXPECT_EQ(dom->lastCol, 40);
  // The line records sit directly after the domain record in the same allocation.
  ASSERT_EQ((void *)dom->intervalLines, (void *)(dom + 1));
  for(int i = 0; i < 10; ++i)
  {
    EXPECT_EQ(dom->intervalLines[i].nIntervals, 0);
    EXPECT_EQ(dom->intervalLines[i].intervals, nullptr);
  }
  EXPECT_EQ(WlzFreeIntervalDomain(dom), WLZ_ERR_NONE);

  // A single-pixel RECT domain gets no line records: its pointer stays null.
  dom = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_RECT, 5, 5, 7, 7, &err);
  ASSERT_NE(dom, nullptr);
  EXPECT_EQ(dom->intervalLines, nullptr);
  EXPECT_EQ(WlzFreeIntervalDomain(dom), WLZ_ERR_NONE);

  struct Case { int type, fl, ll, fc, lc; WlzErrorNum err; };
  // Every case returns null; the error is compared per case, and the trace prints the type and
  // line range on a mismatch.
  const Case cases[] = {
    {1, 5, 5, 7, 6, WLZ_ERR_PARAM_DATA},  // reversed columns, valid type
    {2, 5, 4, 7, 7, WLZ_ERR_PARAM_DATA},  // reversed lines
    {3, 0, 1, 0, 1, WLZ_ERR_PARAM_DATA},  // no such type
    {0, 0, 1, 0, 1, WLZ_ERR_PARAM_DATA},
    // 2^32 lines of line records cannot be sized: no wrapped allocation.
    {1, INT_MIN, INT_MAX, 0, 0, WLZ_ERR_MEM_ALLOC},
  };
  for(const Case &c : cases)
  {
    err = WLZ_ERR_NONE;
    EXPECT_EQ(WlzIntervalDomainNew((WlzIntervalDomainType)c.type, c.fl, c.ll,
                                   c.fc, c.lc, &err), nullptr);
    EXPECT_EQ(err, c.err) << c.type << " " << c.fl << ".." << c.ll;
  }
  // Wide RECT domains need no line records at all.
  dom = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_RECT, INT_MIN, INT_MAX,
                             INT_MIN, INT_MAX, &err);
  // Both line and column spans cover 2^32 values here, yet the call succeeds.
  ASSERT_NE(dom, nullptr);
  EXPECT_EQ(WlzFreeIntervalDomain(dom), WLZ_ERR_NONE);
}

TEST(WlzIntervalLineSet, StoresInRangeAndRefusesOutside)
{
  WlzIntervalDomain *dom = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_INTVL, 10,
                                                12, 0, 9, nullptr);
  ASSERT_NE(dom, nullptr);
  WlzInterval itv[2] = {{0, 2}, {5, 9}};
  // The setter stores the caller's array pointer and count, not a copy: the stored pointer must
  // equal itv.
  EXPECT_EQ(WlzIntervalLineSet(11, dom, 2, itv), WLZ_ERR_NONE);
  EXPECT_EQ(dom->intervalLines[1].nIntervals, 2);
  EXPECT_EQ(dom->intervalLines[1].intervals, itv);
  EXPECT_EQ(WlzIntervalLineSet(12, dom, 1, itv + 1), WLZ_ERR_NONE);
  EXPECT_EQ(dom->intervalLines[2].intervals, itv + 1);

  // 9 and 13 lie just outside 10..12; INT_MIN and INT_MAX are as far out as an int goes, where
  // line minus firstLine would overflow.
  const int outside[] = {9, 13, INT_MIN, INT_MAX};
  for(int line : outside)
  {
    EXPECT_EQ(WlzIntervalLineSet(line, dom, 1, itv), WLZ_ERR_LINE_DATA) << line;
  }
  // A negative count, a null array and a null domain each have their own error code.
  EXPECT_EQ(WlzIntervalLineSet(10, dom, -1, itv), WLZ_ERR_INTERVAL_NUMBER);
  EXPECT_EQ(WlzIntervalLineSet(10, dom, 1, nullptr), WLZ_ERR_INTERVAL_NULL);
  EXPECT_EQ(WlzIntervalLineSet(10, nullptr, 1, itv), WLZ_ERR_DOMAIN_NULL);
  EXPECT_EQ(dom->intervalLines[0].nIntervals, 0);
  EXPECT_EQ(dom->intervalLines[0].intervals, nullptr);
  EXPECT_EQ(WlzFreeIntervalDomain(dom), WLZ_ERR_NONE);

  // A RECT domain has no line records: a line within it stores nothing.
  dom = WlzIntervalDomainNew(WLZ_INTERVALDOMAIN_RECT, 0, 3, 0, 3, nullptr);
  ASSERT_NE(dom, nullptr);
  // The line is checked against the domain's range even without records: 2 succeeds, 4 is refused.
  EXPECT_EQ(WlzIntervalLineSet(2, dom, 2, itv), WLZ_ERR_NONE);
  EXPECT_EQ(WlzIntervalLineSet(4, dom, 2, itv), WLZ_ERR_LINE_DATA);
  EXPECT_EQ(WlzFreeIntervalDomain(dom), WLZ_ERR_NONE);
}

TEST(WlzPlaneDomainNew, TypesBoundsAndDefaults)
{
  const int types[] = {1, 10, 11, 13, 63, 64};
  for(int t : types)
  {
    WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
    WlzPlaneDomain *pd = WlzPlaneDomainNew((WlzPlaneDomainType)t, 2, 5, 0, 9,
                                           -1, 8, &err);
    ASSERT_NE(pd, nullptr) << t;
    EXPECT_EQ(err, WLZ_ERR_NONE);
    EXPECT_EQ(pd->type, t);
    EXPECT_EQ(pd->firstPlane, 2);
    EXPECT_EQ(pd->lastPlane, 5);
    EXPECT_EQ(pd->firstCol, -1);
    // Planes 2 to 5 inclusive give four domain slots, all null at creation.
    for(int i = 0; i < 4; ++i) EXPECT_EQ(pd->domains[i].core, nullptr);
    // Voxel sizes default to 1 in all three dimensions.
    for(int i = 0; i < 3; ++i) EXPECT_EQ(pd->voxelSize[i], 1.0f);
    // The release of a warp plane domain is refused, so free it by hand.
    AlcMemFree(pd->domains);
    AlcMemFree(pd);
  }
  struct Case { int type, fp, lp, fl, ll, fc, lc; WlzErrorNum err; };
  // Type 2 is refused, then reversed planes, lines and columns each in turn; the last spans 2^32
  // planes and fails to allocate.
  const Case cases[] = {
    {2, 0, 1, 0, 1, 0, 1, WLZ_ERR_PARAM_DATA},
    {1, 1, 0, 0, 1, 0, 1, WLZ_ERR_PARAM_DATA},
    {1, 0, 1, 1, 0, 0, 1, WLZ_ERR_PARAM_DATA},
    {1, 0, 1, 0, 1, 1, 0, WLZ_ERR_PARAM_DATA},
    {1, INT_MIN, INT_MAX, 0, 1, 0, 1, WLZ_ERR_MEM_ALLOC},
  };
  for(const Case &c : cases)
  {
    WlzErrorNum err = WLZ_ERR_NONE;
    EXPECT_EQ(WlzPlaneDomainNew((WlzPlaneDomainType)c.type, c.fp, c.lp, c.fl,
                                c.ll, c.fc, c.lc, &err), nullptr);
    EXPECT_EQ(err, c.err) << c.type << " " << c.fp << ".." << c.lp;
  }
}

TEST(WlzRagRValuesNew, ChecksInOrderAndConvertsBackground)
{
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  WlzRagRValues *tab = WlzRagRValuesNew(3, 4, 7, 100, IntPx(300), &err);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(tab->type, 3);
  EXPECT_EQ(tab->width, 0);
  EXPECT_EQ(tab->background.type, WLZ_GREY_UBYTE);
  // 300 does not fit an unsigned byte and comes back as 255.
  EXPECT_EQ(tab->background.value.ubv, 255);
  EXPECT_EQ(tab->sourceTable.core, nullptr);
  ASSERT_EQ((void *)tab->valueLines, (void *)(tab + 1));
  for(int i = 0; i < 4; ++i) EXPECT_EQ(tab->valueLines[i].values.v, nullptr);
  EXPECT_EQ(WlzFreeValueTable(tab), WLZ_ERR_NONE);

  struct Case { int code, fl, ll; WlzErrorNum err; };
  const Case cases[] = {
    {13, 4, 5, WLZ_ERR_PARAM_DATA}, // a RECT code
    {3, 5, 4, WLZ_ERR_LINE_DATA},
    {6, 5, 4, WLZ_ERR_LINE_DATA},   // no valid code: reads as RAGR first
    {6, 4, 5, WLZ_ERR_PARAM_DATA},
    {0, 4, 5, WLZ_ERR_PARAM_DATA},
    {3, INT_MIN, INT_MAX, WLZ_ERR_MEM_ALLOC},
  };
  for(const Case &c : cases)
  {
    err = WLZ_ERR_NONE;
    EXPECT_EQ(WlzRagRValuesNew(c.code, c.fl, c.ll, 0, IntPx(0), &err), nullptr);
    EXPECT_EQ(err, c.err) << c.code << " " << c.fl << ".." << c.ll;
  }
}

TEST(WlzValueLineSet, StoresRelativeColumnsAndRefusesOutside)
{
  WlzRagRValues *tab = WlzRagRValuesNew(1, 0, 2, 100, IntPx(0), nullptr);
  ASSERT_NE(tab, nullptr);
  int vals[8] = {0};
  WlzGreyP gp;
  gp.inp = vals;
  // Columns 103..110 are stored as 3..10 (103 - 100 and 110 - 100), and the caller's buffer
  // pointer is kept.
  EXPECT_EQ(WlzValueLineSet(tab, 1, 103, 110, gp), WLZ_ERR_NONE);
  EXPECT_EQ(tab->valueLines[1].firstCol, 3);
  EXPECT_EQ(tab->valueLines[1].lastCol, 10);
  EXPECT_EQ(tab->valueLines[1].values.inp, vals);

  const int outside[] = {-1, 3, INT_MIN, INT_MAX};
  for(int line : outside)
  {
    EXPECT_EQ(WlzValueLineSet(tab, line, 103, 110, gp), WLZ_ERR_LINE_DATA) << line;
  }
  // The refused calls leave the other lines empty.
  EXPECT_EQ(tab->valueLines[0].values.v, nullptr);
  EXPECT_EQ(tab->valueLines[2].values.v, nullptr);
  // Relative columns that do not fit an int are refused, not wrapped.
  EXPECT_EQ(WlzValueLineSet(tab, 0, INT_MIN, 0, gp), WLZ_ERR_COLUMN_DATA);
  // A null table has its own error.
  EXPECT_EQ(WlzValueLineSet(nullptr, 0, 0, 0, gp), WLZ_ERR_VALUES_NULL);
  EXPECT_EQ(WlzFreeValueTable(tab), WLZ_ERR_NONE);
}

TEST(WlzRectValuesNew, ChecksAndStoresCallersValues)
{
  float buf[6] = {0};
  WlzGreyP gp;
  gp.flp = buf;
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  WlzRectValues *tab = WlzRectValuesNew(14, 0, 1, 5, 3, IntPx(-7), gp, &err);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(tab->values.flp, buf);
  EXPECT_EQ(tab->width, 3);
  EXPECT_EQ(tab->background.type, WLZ_GREY_FLOAT);
  EXPECT_EQ(tab->background.value.flv, -7.0f);
  EXPECT_EQ(tab->freeStack, nullptr); // the buffer stays the caller's
  EXPECT_EQ(WlzFreeValueTable((WlzRagRValues *)tab), WLZ_ERR_NONE);

  struct Case { int code, fl, ll, width; };
  const Case cases[] = {
    {14, 0, 1, 0}, {14, 0, 1, -2}, {14, 1, 0, 3}, {4, 0, 1, 3}, {24, 0, 1, 3},
    {16, 0, 1, 3}, {10, 0, 1, 3},
  };
  for(const Case &c : cases)
  {
    err = WLZ_ERR_NONE;
    EXPECT_EQ(WlzRectValuesNew(c.code, c.fl, c.ll, 0, c.width, IntPx(0), gp,
                               &err), nullptr);
    EXPECT_EQ(err, WLZ_ERR_PARAM_DATA) << c.code << " width " << c.width;
  }
}

TEST(WlzVoxelValuesNew, ChecksAndKeepsBackground)
{
  WlzPixelV bg;
  memset(&bg, 0, sizeof(bg));
  bg.type = WLZ_GREY_DOUBLE;
  bg.value.dbv = 2.5;
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // Planes -2..1 give four plane slots; a double background keeps its type and value.
  WlzVoxelValues *vox = WlzVoxelValuesNew(WLZ_VOXELVALUETABLE_GREY, -2, 1, bg,
                                          &err);
  ASSERT_NE(vox, nullptr);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(vox->background.type, WLZ_GREY_DOUBLE);
  EXPECT_EQ(vox->background.value.dbv, 2.5);
  // The plane array follows the record in the same allocation, and the single AlcMemFree below
  // releases both.
  ASSERT_EQ((void *)vox->planeValues, (void *)(vox + 1));
  for(int i = 0; i < 4; ++i) EXPECT_EQ(vox->planeValues[i].core, nullptr);
  AlcMemFree(vox);

  // Type 2 is refused, a reversed plane range gives PLANE_DATA, and the full int range cannot be
  // allocated.
  EXPECT_EQ(WlzVoxelValuesNew((WlzVoxelValuesType)2, 0, 1, bg, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_PARAM_DATA);
  EXPECT_EQ(WlzVoxelValuesNew(WLZ_VOXELVALUETABLE_GREY, 3, 2, bg, &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_PLANE_DATA);
  EXPECT_EQ(WlzVoxelValuesNew(WLZ_VOXELVALUETABLE_GREY, INT_MIN, INT_MAX, bg,
                              &err), nullptr);
  EXPECT_EQ(err, WLZ_ERR_MEM_ALLOC);
}

TEST(WlzGreyTableType, CodesKindsAndGreyTypes)
{
  WlzErrorNum err = WLZ_ERR_UNSPECIFIED;
  // Codes are kind * 10 + grey type: the RECT kind with float gives 14, and INTL with RGBA gives
  // 27.
  EXPECT_EQ(WlzGreyTableTypeMake(WLZ_GREY_TAB_RECT, WLZ_GREY_FLOAT, &err), 14);
  EXPECT_EQ(err, WLZ_ERR_NONE);
  EXPECT_EQ(WlzGreyTableTypeMake(WLZ_GREY_TAB_INTL, WLZ_GREY_RGBA, &err), 27);
  // Kind 3 is out of range and gives a zero code with VALUES_TYPE; when both kind and grey type
  // are bad, the kind error is the one reported.
  EXPECT_EQ(WlzGreyTableTypeMake((WlzGreyTableKind)3, WLZ_GREY_INT, &err), 0);
  EXPECT_EQ(err, WLZ_ERR_VALUES_TYPE);
  EXPECT_EQ(WlzGreyTableTypeMake((WlzGreyTableKind)3, (WlzGreyType)6, &err), 0);
  EXPECT_EQ(err, WLZ_ERR_VALUES_TYPE); // the kind is tested first
  // A valid kind with grey type 6 is reported as GREY_TYPE.
  EXPECT_EQ(WlzGreyTableTypeMake(WLZ_GREY_TAB_RAGR, (WlzGreyType)6, &err), 0);
  EXPECT_EQ(err, WLZ_ERR_GREY_TYPE);

  // Every code from -1 to 30: the 18 valid ones map back; the rest are
  // refused with their own codes.
  for(int code = -1; code <= 30; ++code)
  {
    // Truncating division splits a code into grey digit and kind, e.g. 27 into g 7 and k 2; for -1
    // it gives g -1 and k 0, which is why code >= 0 is tested on its own.
    int g = code % 10, k = code / 10;
    // Three kinds times six grey types (1 to 5 and 7) make the 18 valid codes.
    bool valid = code >= 0 && k <= 2 && ((g >= 1 && g <= 5) || g == 7);
    WlzErrorNum gErr = WLZ_ERR_UNSPECIFIED, kErr = WLZ_ERR_UNSPECIFIED;
    WlzGreyType gt = WlzGreyTableTypeToGreyType(code, &gErr);
    WlzGreyTableKind kd = WlzGreyTableTypeToKind(code, &kErr);
    if(valid)
    {
      EXPECT_EQ(gt, g) << code;
      EXPECT_EQ(kd, k) << code;
      EXPECT_EQ(gErr, WLZ_ERR_NONE) << code;
      EXPECT_EQ(kErr, WLZ_ERR_NONE) << code;
      // Round trip: a code made from the decoded kind and grey type must equal the one decoded.
      EXPECT_EQ(WlzGreyTableTypeMake(kd, gt, nullptr), code);
    }
    else
    {
      // Invalid codes decode to WLZ_GREY_INVALID and the RAGR kind, and each converter reports its
      // own error.
      EXPECT_EQ(gt, WLZ_GREY_INVALID) << code;
      EXPECT_EQ(gErr, WLZ_ERR_GREY_TYPE) << code;
      EXPECT_EQ(kd, WLZ_GREY_TAB_RAGR) << code;
      EXPECT_EQ(kErr, WLZ_ERR_OBJECT_TYPE) << code;
    }
  }
}
