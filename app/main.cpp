/*
 * The batch converter: every .wlz object file in IN/ below the working folder
 * becomes a folder of PNG slices, OUT/<name>/Slice000.png ..., the last plane
 * first.  Arguments are ignored; there is no configuration.
 */
#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
  std::printf("ERROR: Creating folder %s...  [main()]\n", path.toLocal8Bit().constData());
  finish(1);
}

} // namespace

int main(int, char **)
{
  Volume volume;
  VolumeIO vio;

  if(PlatformAllocConsole())
  {
    std::freopen("/dev/tty", "w", stdout);
    std::freopen("/dev/tty", "w", stderr);
  }

  /* Name filters match ignoring case unless asked otherwise, so the listing
   * takes a mixed-case x.Wlz as well, as where names ignore case. */
  QDir in(QStringLiteral("IN"), QString(), QDir::Name | QDir::IgnoreCase,
          QDir::Dirs | QDir::Files | QDir::Drives);
  in.setNameFilters(QStringList() << QStringLiteral("*.wlz") << QStringLiteral("*.WLZ"));
  if(!in.exists())
  {
    std::printf("ERROR: Directory Not Found!!\n");
    finish(1);
  }
  /* Names equal but for case (a.wlz, a.WLZ) can lie side by side here, and
   * the listing leaves their order to the file system: put them in character
   * order, so every run gives each its same output folder. */
  QStringList entries = in.entryList();
  std::stable_sort(entries.begin(), entries.end(), [](const QString &a, const QString &b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return (c != 0) ? (c < 0) : (a.compare(b, Qt::CaseSensitive) < 0);
  });
  const int count = static_cast<int>(entries.size());
  const QString shown = in.path() + QStringLiteral("/");
  const QString absolute = in.absolutePath() + QStringLiteral("/");
  std::printf("Found %d items in %s.\n", count, shown.toLocal8Bit().constData());

  /* Output folders: OUT/ beside IN/, then the entry's name without its
   * final extension.  Only the entry name is rewritten, never the path of
   * the working folder. */
  const QString out = QDir::current().absoluteFilePath(QStringLiteral("OUT"));
  static const QRegularExpression extension(QStringLiteral("\\.wlz$"),
                                            QRegularExpression::CaseInsensitiveOption);
  QStringList used;
  for(int i = 0; i < count; ++i)
  {
    const QString entry = entries.at(i);
    const QString loadPath = absolute + entry;
    const QString displayPath = shown + entry;
    std::printf("\nCurrent file: %s [%d of %d]\n", displayPath.toLocal8Bit().constData(), i + 1, count);
    vio.vol = &volume;
    vio.load_WLZ(loadPath, 4);

    QString stem = entry;
    stem.remove(extension);
    /* Of a.WLZ and a.wlz the later keeps its extension rather than write
     * over the earlier one's slices. */
    if(used.contains(stem))
    {
      stem = entry;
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
