/*
 * The batch converter: every .wlz object file in IN/ below the working folder
 * becomes a folder of PNG slices, OUT/<name>/Slice000.png ..., the last plane
 * first.  Arguments are ignored; there is no configuration.
 */
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <new>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "PlatformConsole.h"
#include "VOLIO.h"
#include "Volume.h"

namespace {

[[noreturn]] void finish(int status)
{
  std::fflush(stdout);
  PlatformPause();
  std::exit(status);
}

/* Makes the folder unless it exists; a failure ends the run, since every
 * slice meant for it would be lost. */
void make_folder(const QString &path)
{
  QDir dir(path);
  if(dir.exists() || QDir().mkdir(path) || dir.exists())
  {
    return;
  }
  std::printf("ERROR: Creating folder %s...  [main()]\n", QFile::encodeName(path).constData());
  finish(1);
}

struct Entry
{
  QByteArray raw;  /* the name as the file system holds it */
  QString name;    /* as text; equal to raw only when valid() */
  bool valid() const { return QFile::encodeName(name) == raw; }
};

/* Name filter "*.wlz *.WLZ", matched ignoring case as Qt's filters do; a
 * leading "*" does not match a leading dot, so hidden names stay out. */
bool wlz_name(const char *name)
{
  const std::size_t n = std::strlen(name);
  return n > 4 && name[0] != '.' && strcasecmp(name + n - 4, ".wlz") == 0;
}

enum class Listing { Ok, Missing, Unreadable, NoMemory };

/* Every entry of IN whose name matches, of whatever kind: files, folders,
 * links (also dangling ones), special files, and names that are not valid
 * text.  Each is converted or reported by the loader; none is left out. */
Listing list_inputs(std::vector<Entry> &entries)
{
  DIR *dir = opendir("IN");
  if(dir == nullptr)
  {
    if(errno == ENOMEM)
    {
      return Listing::NoMemory;
    }
    struct stat st;
    return (stat("IN", &st) == 0 && S_ISDIR(st.st_mode)) ? Listing::Unreadable : Listing::Missing;
  }
  for(;;)
  {
    errno = 0;
    const struct dirent *d = readdir(dir);
    if(d == nullptr)
    {
      break;
    }
    if(wlz_name(d->d_name))
    {
      Entry e;
      e.raw = QByteArray(d->d_name);
      e.name = QFile::decodeName(e.raw);
      entries.push_back(e);
    }
  }
  const int why = errno;
  closedir(dir);
  return (why == 0) ? Listing::Ok : (why == ENOMEM) ? Listing::NoMemory : Listing::Unreadable;
}

/* The working folder's absolute path with a final "/", or nothing when it
 * cannot be resolved (too long for the system's limit, removed, ...) or is
 * not valid text; then the loader is given paths relative to it. */
QByteArray working_folder()
{
  char buf[PATH_MAX];
  if(getcwd(buf, sizeof buf) == nullptr || buf[0] != '/')
  {
    return QByteArray();
  }
  QByteArray cwd(buf);
  if(QFile::encodeName(QFile::decodeName(cwd)) != cwd)
  {
    return QByteArray();
  }
  if(!cwd.endsWith('/'))
  {
    cwd += '/';
  }
  return cwd;
}

[[noreturn]] void convert()
{
  PlatformOpenStandardStreams();
  Volume volume;
  VolumeIO vio;

  if(PlatformAllocConsole())
  {
    std::freopen("/dev/tty", "w", stdout);
    std::freopen("/dev/tty", "w", stderr);
  }

  std::vector<Entry> entries;
  const Listing listing = list_inputs(entries);
  if(listing == Listing::Missing)
  {
    std::printf("ERROR: Directory Not Found!!\n");
    finish(1);
  }
  if(listing == Listing::NoMemory)
  {
    volio_fatal(volio_no_memory_message);
  }
  if(listing == Listing::Unreadable)
  {
    std::printf("ERROR: Reading folder IN/...  [main()]\n");
    finish(1);
  }
  /* Name order ignoring case; names equal but for case (a.wlz, a.WLZ) then
   * in character order, so every run gives each its same output folder. */
  std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
    int c = a.name.compare(b.name, Qt::CaseInsensitive);
    if(c == 0)
    {
      c = a.name.compare(b.name, Qt::CaseSensitive);
    }
    return (c != 0) ? (c < 0) : (a.raw < b.raw);
  });
  const int count = static_cast<int>(entries.size());
  const QByteArray shown("IN/");
  const QByteArray cwd = working_folder();
  std::printf("Found %d items in %s.\n", count, shown.constData());

  /* Output folders: OUT/ beside IN/, then the entry's name without its
   * final extension.  Every output path is relative to the working folder,
   * so output lands below it even when its absolute path cannot be had. */
  const QString out = QStringLiteral("OUT");
  QStringList used;
  for(int i = 0; i < count; ++i)
  {
    const Entry &entry = entries[static_cast<std::size_t>(i)];
    std::printf("\nCurrent file: %s [%d of %d]\n", (shown + entry.raw).constData(), i + 1, count);
    if(!entry.valid())
    {
      /* No text names this file, so it cannot be handed on by name. */
      std::printf("ERROR: File name not valid in the system's encoding: %s  [main()]\n",
                  (shown + entry.raw).constData());
      finish(1);
    }
    const QByteArray absolute = cwd + shown + entry.raw;
    const QByteArray &loadPath = (!cwd.isEmpty() && absolute.size() < PATH_MAX) ? absolute : (shown + entry.raw);
    vio.vol = &volume;
    vio.load_WLZ(QFile::decodeName(loadPath), 4);

    /* Every name listed ends in ".wlz" in some case.  Cut by plain string
     * operations, which either succeed or throw when memory runs out: a
     * pattern match that cannot have its memory answers "no match", and
     * the slices would go to the wrong folder. */
    QString stem = entry.name;
    stem.chop(4);
    /* Of a.WLZ and a.wlz the later keeps its extension rather than write
     * over the earlier one's slices. */
    if(used.contains(stem))
    {
      stem = entry.name;
    }
    used << stem;
    const QString folder = out + QStringLiteral("/") + stem;
    make_folder(out);
    make_folder(folder);
    vio.save_PNGstack(folder);
  }

  vio.vol = nullptr;
  std::printf("\nFINISHED SUCCESSFULLY!\n");
  finish(0);
}

/* Memory that runs out where the exception cannot be passed on (inside a
 * library frame that cannot unwind, or a function that may not throw, on
 * any thread) still ends the run as a memory failure, not in an abort. */
[[noreturn]] void on_terminate()
{
  if(std::exception_ptr e = std::current_exception())
  {
    try
    {
      std::rethrow_exception(e);
    }
    catch(const std::bad_alloc &)
    {
      volio_fatal(volio_no_memory_message);
    }
    catch(...)
    {
    }
  }
  std::abort();
}

} // namespace

int main(int, char **)
{
  std::set_terminate(on_terminate);
  /* Here operator new throws only where the code has its own answer to
   * memory it cannot have (OwnMemoryAnswer.h); anywhere else that memory
   * ends the run at once, on whatever thread asked.  An exception thrown
   * inside the image library is not unwound safely there: it leaves locks
   * held that the next slice waits on for good, and objects half made
   * whose destructors crash. */
  std::set_new_handler(volio_no_memory);
  /* Memory that cannot be had on the way ends the run as any other fatal
   * error does, with a message and status 1, never through an exception
   * leaving main. */
  try
  {
    convert();
  }
  catch(const std::bad_alloc &)
  {
    volio_fatal(volio_no_memory_message);
  }
}
