/*
 * Property lists, strings and pixel values.
 *
 * Property list: u8 kind (0 none, 1 one simple property in the old form,
 * 2 a counted list), then for kind 1 an i32 size that counts itself and
 * size - 4 data bytes, for kind 2 an i32 count and that many entries, each
 * a property type byte and its fields (0 for an empty item).
 */
#include <string.h>
#include "WlzFilePrivate.h"

/* Fixed part of a TROV entry after its type byte. */
#define WLZ_FILE_TROV_FIXED 253

/* len (0 or more) bytes of text, weighed against the bytes left (or staged
 * as they arrive), into a new block of len + 1 bytes with a NUL added. */
static WlzErrorNum WlzFileReadText(WlzFileReadCtx *ctx, int len, char **dst)
{
  WlzFileStage stage;
  *dst = NULL;
  WlzErrorNum errNum = WlzFileStageCount(ctx, &stage, len, 1);
  // The storage is made only after WlzFileStageCount has weighed or read ahead the len bytes, so a
  // declared length the stream cannot back costs no memory. The size is widened to int64_t so that
  // len + 1 cannot overflow for len at the top of the int range; the extra byte holds the NUL. For
  // example, len 5 takes a 6-byte block with str[5] set to '\0'.
  char *str = (errNum == WLZ_ERR_NONE)
      ? (char *)WlzCheckedMalloc((int64_t)len + 1, 1, 0) : NULL;
  if(errNum == WLZ_ERR_NONE && str == NULL)
  {
    errNum = WLZ_ERR_MEM_ALLOC;
  }
  if(errNum == WLZ_ERR_NONE &&
     WlzFileStageValues(&stage, str, WLZ_GREY_UBYTE, WLZ_FILE_ENC_U8,
                        (size_t)len) != WLZ_ERR_NONE)
  {
    errNum = WLZ_ERR_READ_INCOMPLETE;
  }
  // The stage is released on every path, also after a failure, so that where the stream's end is
  // known it stands after the text as it does when the text was read ahead.
  WlzFileStageFree(&stage);
  if(errNum != WLZ_ERR_NONE)
  {
    AlcMemFree(str);
    return errNum;
  }
  str[len] = '\0';
  *dst = str;
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzFileReadString(WlzFileReadCtx *ctx, char **dstStr)
{
  FILE *fp = ctx->fp;
  if(fp == NULL || dstStr == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  *dstStr = NULL;
  // The length is an i32. A read that runs off the stream shows only through the end-of-file
  // indicator, so feof is tested after the value is taken. A length of 0 gives a one-byte block
  // holding only the NUL, not NULL.
  int len = WlzReadInt(fp);
  if(feof(fp) || len < 0)
  {
    return WLZ_ERR_READ_INCOMPLETE;
  }
  return WlzFileReadText(ctx, len, dstStr);
}

WlzErrorNum WlzReadString(FILE *fp, char **dstStr)
{
  WlzFileReadCtx ctx;
  // The public reader makes its own context for this one call, so a string read this way shares no
  // fill limit with any other read.
  WlzFileReadCtxInit(&ctx, fp);
  return WlzFileReadString(&ctx, dstStr);
}

WlzErrorNum WlzWriteString(FILE *fp, const char *str)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  // NULL is written as a length of 0 with no text bytes, which WlzReadString reads back as an
  // empty string.
  size_t len = (str) ? strlen(str) : 0;
  int n;
  // Text longer than an i32 length can hold is refused with WLZ_ERR_PARAM_DATA before any byte is
  // written.
  if(!WlzCheckedToInt((int64_t)len, &n))
  {
    return WLZ_ERR_PARAM_DATA;
  }
  // The record is the i32 length, then the text bytes with no terminating NUL; the reader adds the
  // NUL itself.
  return (WlzWriteInt(n, fp) && WlzFilePutBytes(str, len, fp))
             ? WLZ_ERR_NONE
             : WLZ_ERR_WRITE_INCOMPLETE;
}

WlzErrorNum WlzReadPixelValues(FILE *fp, WlzPixelV *values, int n)
{
  if(fp == NULL || (values == NULL && n > 0))
  {
    return WLZ_ERR_PARAM_NULL;
  }
  for(int i = 0; i < n; ++i)
  {
    // Each value is a type byte followed by a payload whose size depends on that type. A value cut
    // short therefore keeps zeros in the bytes that never arrived.
    WlzPixelV *pv = values + i;
    memset(pv, 0, sizeof(*pv));
    int c = fgetc(fp);
    switch(c)
    {
      case WLZ_GREY_INT:
        pv->value.inv = WlzReadInt(fp);
        break;
      case WLZ_GREY_SHORT:
      {
        unsigned char b[2] = {0, 0}; /* missing bytes stay zero */
        (void)WlzFileGetBytes(b, 2, fp);
        // The two bytes are little-endian, low byte first. They pass through uint16_t and int16_t
        // so that the sign comes from bit 15. For example, bytes 0xFE 0xFF give 0xFFFE, which is
        // -2.
        pv->value.shv = (short)(int16_t)(uint16_t)(b[0] | (b[1] << 8));
        break;
      }
      case WLZ_GREY_UBYTE:
      {
        int u = fgetc(fp);
        pv->value.ubv = (unsigned char)((u == EOF) ? 0 : u);
        break;
      }
      case WLZ_GREY_FLOAT:
        pv->value.flv = WlzReadFloat(fp);
        break;
      case WLZ_GREY_DOUBLE:
        pv->value.dbv = WlzReadDouble(fp);
        break;
      case WLZ_GREY_RGBA:
        pv->value.rgbv = (unsigned int)WlzReadInt(fp);
        break;
      // Any type byte outside the six known ones stops the read, and so does EOF (-1). Values
      // after this one are left as the caller had them.
      default:
        pv->type = WLZ_GREY_INVALID;
        return WLZ_ERR_GREY_TYPE;
    }
    // The type is stored only once its payload has been taken, so the type byte and the value in
    // the union always agree.
    pv->type = (WlzGreyType)c;
    // The end of the stream met inside a payload ends the whole read with WLZ_ERR_READ_INCOMPLETE.
    // Values already read are kept.
    if(feof(fp))
    {
      return WLZ_ERR_READ_INCOMPLETE;
    }
  }
  return WLZ_ERR_NONE;
}

WlzErrorNum WlzWritePixelValues(FILE *fp, WlzPixelV *values, int n)
{
  if(fp == NULL || (values == NULL && n > 0))
  {
    return WLZ_ERR_PARAM_NULL;
  }
  for(int i = 0; i < n; ++i)
  {
    const WlzPixelV *pv = values + i;
    if(!WlzFilePutByte(pv->type, fp))
    {
      return WLZ_ERR_WRITE_INCOMPLETE;
    }
    int ok;
    switch(pv->type)
    {
      case WLZ_GREY_INT:
        ok = WlzWriteInt(pv->value.inv, fp);
        break;
      case WLZ_GREY_SHORT:
      {
        // The short is written low byte first, the order the reader decodes at the WLZ_GREY_SHORT
        // case.
        unsigned char b[2] = {(unsigned char)(pv->value.shv & 0xff),
                              (unsigned char)((pv->value.shv >> 8) & 0xff)};
        ok = WlzFilePutBytes(b, 2, fp);
        break;
      }
      case WLZ_GREY_UBYTE:
        ok = WlzFilePutByte(pv->value.ubv, fp);
        break;
      case WLZ_GREY_FLOAT:
        ok = WlzWriteFloat(pv->value.flv, fp);
        break;
      case WLZ_GREY_DOUBLE:
        ok = WlzWriteDouble(pv->value.dbv, fp);
        break;
      case WLZ_GREY_RGBA:
        // An RGBA value travels as the bits of an i32, the form the reader turns back into an
        // unsigned int.
        ok = WlzWriteInt((int)pv->value.rgbv, fp);
        break;
      default:
        return WLZ_ERR_GREY_TYPE;
    }
    if(!ok)
    {
      return WLZ_ERR_WRITE_INCOMPLETE;
    }
  }
  return WLZ_ERR_NONE;
}

/* A simple property of size data bytes read from the stream. */
static WlzSimpleProperty *WlzFileReadSimple(WlzFileReadCtx *ctx,
                                            int64_t size, WlzErrorNum *dstErr)
{
  WlzSimpleProperty *prop = NULL;
  int isz;
  WlzFileStage stage;
  // The data bytes are staged before the property is made, so memory follows the bytes that
  // arrived rather than the declared size.
  WlzErrorNum errNum = WlzFileStageCount(ctx, &stage, size, 1);
  if(errNum == WLZ_ERR_NONE && !WlzCheckedToInt(size, &isz))
  {
    errNum = WLZ_ERR_READ_INCOMPLETE;
  }
  // The constructor sets errNum itself when it fails. For a size of 0 that failure is
  // WLZ_ERR_MEM_ALLOC, which the list reader tells apart through emptySimple.
  if(errNum == WLZ_ERR_NONE &&
     (prop = WlzSimplePropertyNew(isz, &errNum)) != NULL)
  {
    if(WlzFileStageValues(&stage, prop->data, WLZ_GREY_UBYTE,
                          WLZ_FILE_ENC_U8, (size_t)isz) != WLZ_ERR_NONE)
    {
      (void)WlzSimplePropertyFree(prop);
      prop = NULL;
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
  }
  // The stage is released whether or not the property was made, so the stream stands after the
  // data bytes either way.
  WlzFileStageFree(&stage);
  *dstErr = errNum;
  return prop;
}

/* The text of a TROV string field as a block on the property's free stack,
 * or NULL for a length of 0 or less. */
static WlzErrorNum WlzFileReadTROVString(WlzFileReadCtx *ctx,
                                         WlzTROVProperty *prop, char **dst)
{
  FILE *fp = ctx->fp;
  int len = WlzReadInt(fp);
  if(feof(fp))
  {
    return WLZ_ERR_READ_INCOMPLETE;
  }
  // A length of 0 or less consumes nothing more and leaves the field as the constructor set it.
  if(len <= 0)
  {
    return WLZ_ERR_NONE;
  }
  char *str;
  WlzErrorNum errNum = WlzFileReadText(ctx, len, &str);
  if(errNum != WLZ_ERR_NONE)
  {
    return errNum;
  }
  // The text is pushed on the property's free stack so that it is held by the property. If the
  // push fails, the text is released here instead.
  AlcFreeStack *top = AlcFreeStackPush(prop->freeStack, str, NULL);
  if(top == NULL)
  {
    AlcMemFree(str);
    return WLZ_ERR_MEM_ALLOC;
  }
  prop->freeStack = top;
  *dst = str;
  return WLZ_ERR_NONE;
}

static WlzTROVProperty *WlzFileReadTROV(WlzFileReadCtx *ctx,
                                        WlzErrorNum *dstErr)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  // The property is made with the grey-model kind and placeholder fields. Every field is then
  // overwritten from the stream, in the order WlzFileWriteTROV writes them.
  WlzTROVProperty *prop = WlzTROVPropertyNew(WLZ_TROV_PROPERTY_GREY_MODEL, 1,
                                             NULL, NULL, NULL, NULL, &errNum);
  if(prop)
  {
    int c = fgetc(fp);
    prop->subType = (c == EOF) ? 0 : c;
    prop->stageNumber = WlzReadInt(fp);
    // The name, version, author and machine fields are fixed-width byte arrays, read raw with no
    // terminator added.
    if(fread(prop->modelName, 1, WLZ_TROV_MODELNAME_LEN, fp) !=
           WLZ_TROV_MODELNAME_LEN ||
       fread(prop->modelVersion, 1, WLZ_TROV_MODELVERSION_LEN, fp) !=
           WLZ_TROV_MODELVERSION_LEN)
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
    prop->creationTime = WlzReadInt(fp);
    if(errNum == WLZ_ERR_NONE &&
       (fread(prop->creationAuthor, 1, WLZ_TROV_AUTHOR_LEN, fp) !=
            WLZ_TROV_AUTHOR_LEN ||
        fread(prop->creationMachineName, 1, WLZ_TROV_MACHINE_LEN, fp) !=
            WLZ_TROV_MACHINE_LEN))
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
    prop->modificationTime = WlzReadInt(fp);
    if(errNum == WLZ_ERR_NONE &&
       fread(prop->modificationAuthor, 1, WLZ_TROV_AUTHOR_LEN, fp) !=
           WLZ_TROV_AUTHOR_LEN)
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
    // The integer fields read between the byte arrays report a cut-short read only through the
    // end-of-file indicator, which is checked here once for all of them.
    if(errNum == WLZ_ERR_NONE && feof(fp))
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
    if(errNum == WLZ_ERR_NONE)
    {
      errNum = WlzFileReadTROVString(ctx, prop, &(prop->fileName));
    }
    if(errNum == WLZ_ERR_NONE)
    {
      errNum = WlzFileReadTROVString(ctx, prop, &(prop->comment));
    }
    // A property read only in part is freed and NULL is returned in its place.
    if(errNum != WLZ_ERR_NONE)
    {
      WlzPropertyFree(prop);
      prop = NULL;
    }
  }
  *dstErr = errNum;
  return prop;
}

/* Assigns a property and appends it to the list. */
static WlzErrorNum WlzFileAppendProperty(WlzPropertyList *plist,
                                         WlzCoreProperty *prop)
{
  WlzProperty p;
  // The list holds the property through an assigned reference, released by WlzPropertyFree when
  // the list frees its items. If insertion fails, the property is released here instead, so the
  // caller never owns it after this call.
  p.core = prop;
  (void)WlzAssignProperty(p, NULL);
  if(AlcDLPListInsertAfter(plist->list, NULL, prop, WlzPropertyFree) !=
     ALC_ERR_NONE)
  {
    WlzPropertyFree(prop);
    return WLZ_ERR_MEM_ALLOC;
  }
  return WLZ_ERR_NONE;
}

WlzPropertyList *WlzFileReadPropertyList(WlzFileReadCtx *ctx,
                                         WlzErrorNum *dstErr,
                                         int *outOfMemory)
{
  FILE *fp = ctx->fp;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  WlzPropertyList *plist = NULL;
  /* A simple property of no data is refused by its constructor with the
   * code of a failed allocation; that is the file's content, not memory. */
  int emptySimple = 0;
  // Kind 0 covers no stream, the end of the stream and the byte 0. errNum keeps the code the
  // record-type reader gave for each of these.
  int kind = WlzFileReadRecordType(fp, &errNum);
  if(kind == 0)
  {
    /* no list, or no stream */
  }
  else if(kind == 1)
  {
    // The size counts its own four bytes and is held in int64_t so that size - 4 cannot overflow.
    // For example, a size of 10 leaves 6 data bytes, and any size below 4 is refused.
    int64_t size = WlzReadInt(fp);
    if(feof(fp) || size - 4 < 0)
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
    else
    {
      // A size of exactly 4 means no data. The constructor's WLZ_ERR_MEM_ALLOC for it must not be
      // reported as lack of memory.
      emptySimple = (size == 4);
      WlzSimpleProperty *prop = WlzFileReadSimple(ctx, size - 4, &errNum);
      if(prop)
      {
        if((plist = WlzPropertyListNew()) == NULL)
        {
          (void)WlzSimplePropertyFree(prop);
          errNum = WLZ_ERR_MEM_ALLOC;
        }
        else if((errNum = WlzFileAppendProperty(
                     plist, (WlzCoreProperty *)prop)) != WLZ_ERR_NONE)
        {
          (void)WlzPropertyListFree(plist);
          plist = NULL;
        }
      }
    }
  }
  else if(kind == 2)
  {
    int count = WlzReadInt(fp);
    if(feof(fp) || count < 0)
    {
      errNum = WLZ_ERR_READ_INCOMPLETE;
    }
    else if(count > 0 && (plist = WlzPropertyListNew()) == NULL)
    {
      /* The count is not weighed against the stream: the list grows by the
       * entries that arrive, and one cut short or damaged keeps those
       * before it, whatever kind of stream the list comes from. */
      errNum = WLZ_ERR_MEM_ALLOC;
    }
    // The loop stops at the first error. Entries appended before it stay in the list, which is
    // returned together with that error.
    for(int i = 0; plist != NULL && i < count && errNum == WLZ_ERR_NONE; ++i)
    {
      WlzCoreProperty *prop = NULL;
      int type = fgetc(fp);
      switch(type)
      {
        case EOF:
          errNum = WLZ_ERR_READ_INCOMPLETE;
          break;
        case WLZ_PROPERTY_SIMPLE:
        {
          int size = WlzReadInt(fp);
          if(feof(fp) || size < 0)
          {
            errNum = WLZ_ERR_READ_INCOMPLETE;
          }
          else
          {
            // The flag is set afresh for each simple entry, and the loop stops at the first error,
            // so it always describes the entry that failed.
            emptySimple = (size == 0);
            prop = (WlzCoreProperty *)WlzFileReadSimple(ctx, size, &errNum);
          }
          break;
        }
        case WLZ_PROPERTY_TROV:
          prop = (WlzCoreProperty *)WlzFileReadTROV(ctx, &errNum);
          break;
        case WLZ_PROPERTY_NAME:
        {
          char *name = NULL;
          // The name is freed after the property has been made, and on every path including a
          // failed read.
          if((errNum = WlzFileReadString(ctx, &name)) == WLZ_ERR_NONE)
          {
            prop = (WlzCoreProperty *)WlzNamePropertyNew(name, &errNum);
          }
          AlcMemFree(name);
          break;
        }
        case WLZ_PROPERTY_GREY:
        {
          char *name = NULL;
          WlzPixelV pv;
          if((errNum = WlzFileReadString(ctx, &name)) == WLZ_ERR_NONE &&
             (errNum = WlzReadPixelValues(fp, &pv, 1)) == WLZ_ERR_NONE)
          {
            prop = (WlzCoreProperty *)WlzGreyPropertyNew(name, pv, &errNum);
          }
          AlcMemFree(name);
          break;
        }
        // Only the type byte is consumed here. The next byte is taken as the type of the following
        // entry, and the entry still counts toward count.
        default:
          break; /* an empty item, or one of no known kind: skipped */
      }
      if(prop)
      {
        if(errNum == WLZ_ERR_NONE)
        {
          errNum = WlzFileAppendProperty(plist, prop);
        }
        else
        {
          WlzPropertyFree(prop);
        }
        // A memory failure, whether from the constructor or from the append, drops the whole list.
        // Any other error keeps the entries read so far.
        if(errNum == WLZ_ERR_MEM_ALLOC)
        {
          (void)WlzPropertyListFree(plist);
          plist = NULL;
        }
      }
    }
  }
  else
  {
    // Kinds above 2 are refused, and nothing after the kind byte is read.
    errNum = WLZ_ERR_PROPERTY_TYPE;
  }
  if(outOfMemory)
  {
    *outOfMemory = (errNum == WLZ_ERR_MEM_ALLOC && !emptySimple);
  }
  if(dstErr)
  {
    *dstErr = errNum;
  }
  return plist;
}

WlzPropertyList *WlzReadPropertyList(FILE *fp, WlzErrorNum *dstErr)
{
  WlzFileReadCtx ctx;
  WlzFileReadCtxInit(&ctx, fp);
  return WlzFileReadPropertyList(&ctx, dstErr, NULL);
}

static int WlzFileWriteTROV(FILE *fp, const WlzTROVProperty *p)
{
  // The fields are written in the order WlzFileReadTROV reads them. The two strings are
  // length-prefixed, and a NULL string goes out as length 0, which the reader leaves unread.
  return WlzFilePutByte(p->subType, fp) && WlzWriteInt(p->stageNumber, fp) &&
         WlzFilePutBytes(p->modelName, WLZ_TROV_MODELNAME_LEN, fp) &&
         WlzFilePutBytes(p->modelVersion, WLZ_TROV_MODELVERSION_LEN, fp) &&
         WlzWriteInt(p->creationTime, fp) &&
         WlzFilePutBytes(p->creationAuthor, WLZ_TROV_AUTHOR_LEN, fp) &&
         WlzFilePutBytes(p->creationMachineName, WLZ_TROV_MACHINE_LEN, fp) &&
         WlzWriteInt(p->modificationTime, fp) &&
         WlzFilePutBytes(p->modificationAuthor, WLZ_TROV_AUTHOR_LEN, fp) &&
         WlzWriteString(fp, p->fileName) == WLZ_ERR_NONE &&
         WlzWriteString(fp, p->comment) == WLZ_ERR_NONE;
}

/* WLZ_ERR_NONE when a string of this text can be written (NULL is the
 * empty string). */
static WlzErrorNum WlzFileCheckString(const char *str)
{
  int n;
  return WlzCheckedToInt((int64_t)((str) ? strlen(str) : 0), &n)
             ? WLZ_ERR_NONE
             : WLZ_ERR_PARAM_DATA;
}

WlzErrorNum WlzFileCheckPropertyList(const WlzPropertyList *plist)
{
  // Exactly the items the writer will write are walked, from the list's head. A NULL entry is
  // written as the byte 0, which the reader skips, so it needs no check.
  int count = (plist && plist->list) ? AlcDLPListCount(plist->list, NULL) : 0;
  const AlcDLPItem *item = (count > 0) ? plist->list->head : NULL;
  WlzErrorNum errNum = WLZ_ERR_NONE;
  for(int i = 0; i < count && errNum == WLZ_ERR_NONE; ++i, item = item->next)
  {
    const WlzCoreProperty *core = (const WlzCoreProperty *)item->entry;
    if(core == NULL)
    {
      continue; /* an empty item */
    }
    switch(core->type)
    {
      case WLZ_PROPERTY_SIMPLE:
      {
        /* A property without data cannot be read back. */
        const WlzSimpleProperty *p = (const WlzSimpleProperty *)core;
        // The reader's constructor refuses a simple property with no data, so writing one would
        // give a list that cannot be read back.
        if(p->size <= 0 || p->data == NULL)
        {
          errNum = WLZ_ERR_PARAM_DATA;
        }
        break;
      }
      case WLZ_PROPERTY_TROV:
      {
        const WlzTROVProperty *p = (const WlzTROVProperty *)core;
        if((errNum = WlzFileCheckString(p->fileName)) == WLZ_ERR_NONE)
        {
          errNum = WlzFileCheckString(p->comment);
        }
        break;
      }
      case WLZ_PROPERTY_NAME:
        errNum = WlzFileCheckString(((const WlzNameProperty *)core)->name);
        break;
      case WLZ_PROPERTY_GREY:
      {
        const WlzGreyProperty *p = (const WlzGreyProperty *)core;
        if((errNum = WlzFileCheckString(p->name)) == WLZ_ERR_NONE)
        {
          // Only the six types that WlzWritePixelValues and WlzReadPixelValues handle are allowed
          // for a grey property's value.
          switch(p->value.type)
          {
            case WLZ_GREY_INT: case WLZ_GREY_SHORT: case WLZ_GREY_UBYTE:
            case WLZ_GREY_FLOAT: case WLZ_GREY_DOUBLE: case WLZ_GREY_RGBA:
              break;
            default:
              errNum = WLZ_ERR_GREY_TYPE;
              break;
          }
        }
        break;
      }
      default:
        /* The reader would skip it: the property would be lost. */
        errNum = WLZ_ERR_PROPERTY_TYPE;
        break;
    }
  }
  return errNum;
}

WlzErrorNum WlzWritePropertyList(FILE *fp, WlzPropertyList *plist)
{
  if(fp == NULL)
  {
    return WLZ_ERR_PARAM_NULL;
  }
  int count = (plist && plist->list) ? AlcDLPListCount(plist->list, NULL) : 0;
  // An empty or NULL list is the single kind byte 0. Every other list is written in the counted
  // form, kind 2; kind 1 is never written.
  if(count <= 0)
  {
    return WlzFilePutByte(0, fp) ? WLZ_ERR_NONE : WLZ_ERR_WRITE_EOF;
  }
  // The whole list is checked before its first byte, so a refused list writes nothing to the
  // stream.
  WlzErrorNum checkErr = WlzFileCheckPropertyList(plist);
  if(checkErr != WLZ_ERR_NONE)
  {
    return checkErr;
  }
  if(!WlzFilePutByte(2, fp) || !WlzWriteInt(count, fp))
  {
    return WLZ_ERR_WRITE_INCOMPLETE;
  }
  const AlcDLPItem *item = plist->list->head;
  for(int i = 0; i < count; ++i, item = item->next)
  {
    const WlzCoreProperty *core = (const WlzCoreProperty *)item->entry;
    int ok;
    if(core == NULL)
    {
      ok = WlzFilePutByte(0, fp);
    }
    else
    {
      switch(core->type)
      {
        case WLZ_PROPERTY_SIMPLE:
        {
          const WlzSimpleProperty *p = (const WlzSimpleProperty *)core;
          // In the counted form the i32 size counts only the data bytes, unlike kind 1. For
          // example, a size of 6 is followed by exactly 6 bytes.
          ok = WlzFilePutByte(core->type, fp) && WlzWriteInt(p->size, fp) &&
               WlzFilePutBytes(p->data, (size_t)p->size, fp);
          break;
        }
        case WLZ_PROPERTY_TROV:
          ok = WlzFilePutByte(core->type, fp) &&
               WlzFileWriteTROV(fp, (const WlzTROVProperty *)core);
          break;
        case WLZ_PROPERTY_NAME:
          ok = WlzFilePutByte(core->type, fp) &&
               WlzWriteString(fp, ((const WlzNameProperty *)core)->name) ==
                   WLZ_ERR_NONE;
          break;
        case WLZ_PROPERTY_GREY:
        {
          WlzGreyProperty *p = (WlzGreyProperty *)core;
          if(!WlzFilePutByte(core->type, fp) ||
             WlzWriteString(fp, p->name) != WLZ_ERR_NONE)
          {
            ok = 0;
          }
          else
          {
            // A grey-type error is returned as it is. Any other failure here is a failed write and
            // becomes WLZ_ERR_WRITE_INCOMPLETE below.
            WlzErrorNum errNum = WlzWritePixelValues(fp, &(p->value), 1);
            if(errNum == WLZ_ERR_GREY_TYPE)
            {
              return errNum;
            }
            ok = (errNum == WLZ_ERR_NONE);
          }
          break;
        }
        default:
          return WLZ_ERR_PROPERTY_TYPE;
      }
    }
    if(!ok)
    {
      return WLZ_ERR_WRITE_INCOMPLETE;
    }
  }
  return WLZ_ERR_NONE;
}
