// End to end: the real wlzconv program run in temporary working folders, with
// standard input not a terminal.  Checks the transcript, the exit status, the
// folders and files made, and every pixel of the slices read back.  The
// module's other writers share the slices' output file and are run beside it
// where a file the user may not write stands under the final name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <functional>
#include <linux/fs.h>
#include <map>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/mount.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ChildProcess.h"
#include "VOLIO.h"
#include "Volume.h"
#include "WlzBytes.h"
#include "Sanitized.h"

namespace {

using namespace wlzbytes;

const char *const kPause = "Press any key to continue . . . \n";

struct Result
{
  int status = -1;
  std::string out;  // standard output and standard error together
};

Result run_in(const QString &dir)
{
  const std::string cmd = "cd '" + dir.toStdString() + "' && '" WLZ_TEST_BINARY_DIR
                          "/app/wlzconv' </dev/null 2>&1";
  Result r;
  FILE *p = popen(cmd.c_str(), "r");
  if(p == nullptr)
    return r;
  char buf[4096];
  std::size_t n;
  while((n = std::fread(buf, 1, sizeof buf, p)) > 0)
    r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

const char *const kProgram = WLZ_TEST_BINARY_DIR "/app/wlzconv";

// Runs the program with standard input /dev/null and its output captured,
// after `prepare` (in the child: the working folder, the descriptors).  A run
// that has not ended after `seconds` is killed and has status -2.  With a
// `body`, the child runs it in place of the program and then ends with 0.
Result run_with(const std::function<bool()> &prepare, int seconds = 60,
                const std::function<void()> &body = nullptr)
{
  const TimedRun t = run_timed(
      [&]() {
        if(!prepare())
          _exit(126);
        if(body)
        {
          body();
          std::fflush(stdout);
          _exit(0);
        }
        execl(kProgram, "wlzconv", static_cast<char *>(nullptr));
      },
      seconds);
  Result r;
  r.status = t.hung ? -2 : (t.signal != 0 ? -1 : t.status);
  r.out = t.out;
  return r;
}

std::string progress_lines(const char *lead, int n)
{
  std::string s;
  char buf[64];
  for(int i = 0; i < n; ++i)
  {
    std::snprintf(buf, sizeof buf, "%s%.2f%%", lead, static_cast<double>((i + 1) / static_cast<float>(n) * 100.0f));
    s += buf;
  }
  return s;
}

// The transcript of one converted file, from its "Current file" line on.
std::string file_transcript(const std::string &shown, int nth, int of, int x, int y, int z, const char *mb = "0.0")
{
  char head[512];
  std::snprintf(head, sizeof head,
                "\nCurrent file: %s [%d of %d]\n\n   Loading WLZ volume: (memory: %sMB, x: %d, y: %d, z: %d)\n",
                shown.c_str(), nth, of, mb, x, y, z);
  return head + progress_lines("\r\r      Progress = ", x) + "\n" +
         "\r\r\n   Saving PNG stack:\n   Saving PNG stack:" + progress_lines("\r\r      Progress = ", z) + "\n";
}

std::string found(int n) { return "Found " + std::to_string(n) + " items in IN/.\n"; }
std::string finished() { return std::string("\nFINISHED SUCCESSFULLY!\n") + kPause; }

// The grey a voxel of the box should show: its value inside, else background.
using Expect = std::function<int(int plane, int line, int col)>;

Expect expect_of(const Object3D &o)
{
  return [o](int plane, int line, int col) {
    const std::size_t k = static_cast<std::size_t>(plane - o.firstPlane);
    if(k < o.planes.size() && o.planes[k].inside(line, col))
      return static_cast<int>(o.values.value(plane, line, col)) & 0xff;
    return static_cast<int>(o.values.background) & 0xff;
  };
}

class Convert : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(tmp.isValid());
    work = tmp.path() + "/work";
    ASSERT_TRUE(QDir().mkpath(work));
  }
  void make_in() { ASSERT_TRUE(QDir(work).mkdir("IN")); }
  void put(const QString &name, const std::vector<std::uint8_t> &bytes)
  {
    ASSERT_TRUE(write_file((work + "/IN/" + name).toStdString(), bytes));
  }
  QStringList files(const QString &rel) const
  {
    return QDir(work + "/" + rel).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  }
  // Every slice of OUT/<folder>: z files, file k holding plane zMax - k.
  void check_slices(const QString &folder, int x0, int y0, int z0, int x, int y, int z, const Expect &want)
  {
    QStringList names;
    for(int k = 0; k < z; ++k)
      names << QString("Slice%1.png").arg(k, 3, 10, QChar('0'));
    names.sort();
    ASSERT_EQ(files("OUT/" + folder), names) << folder.toStdString();
    for(int k = 0; k < z; ++k)
    {
      const QString path = work + "/OUT/" + folder + "/" + QString("Slice%1.png").arg(k, 3, 10, QChar('0'));
      QImage img(path);
      ASSERT_FALSE(img.isNull()) << path.toStdString();
      ASSERT_EQ(img.width(), x);
      ASSERT_EQ(img.height(), y);
      const int plane = z0 + z - 1 - k;
      int wrong = 0;
      for(int j = 0; j < y; ++j)
        for(int i = 0; i < x; ++i)
        {
          const QRgb p = img.pixel(i, j);
          const int g = want(plane, y0 + j, x0 + i);
          if(qRed(p) != g || qGreen(p) != g || qBlue(p) != g || qAlpha(p) != 255)
          {
            if(++wrong < 5)
              ADD_FAILURE() << path.toStdString() << " pixel " << i << "," << j << " is " << qRed(p)
                            << " want " << g;
          }
        }
      EXPECT_EQ(wrong, 0) << path.toStdString();
    }
  }

  QTemporaryDir tmp;
  QString work;
};

// A 3D unsigned-byte object over columns 10..19, lines 0..4, planes 2..3 with
// a hole in each plane and background 9.
Object3D holed(int seed)
{
  Object3D o;
  o.firstPlane = 2;
  o.firstLine = 0;
  o.lastLine = 4;
  o.firstCol = 10;
  o.lastCol = 19;
  for(int k = 0; k < 2; ++k)
  {
    Plane p;
    p.firstLine = 0;
    p.lastLine = 4;
    p.firstCol = 10;
    p.lastCol = 19;
    p.lines = {{{0, 9}}, {{0, 2}, {5, 9}}, {}, {{1, 3 + k}}, {{0, 9}}};
    o.planes.push_back(p);
  }
  o.values.type = UBYTE;
  o.values.background = 9;
  o.values.value = [seed](int plane, int line, int col) { return (plane * 50 + line * 13 + col * 3 + seed) % 256; };
  return o;
}

}  // namespace

TEST_F(Convert, MissingInIsFatal)
{
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string("ERROR: Directory Not Found!!\n") + kPause);
  EXPECT_TRUE(files("").isEmpty());
}

TEST_F(Convert, EmptyInFinishes)
{
  make_in();
  put("notes.txt", {1, 2, 3});  // not a .wlz entry
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, found(0) + finished());
}

TEST_F(Convert, OneVolumeWithHolesAndBackground)
{
  make_in();
  const Object3D o = holed(0);
  put("embryo.wlz", object3D(o));
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, found(1) + file_transcript("IN/embryo.wlz", 1, 1, 10, 5, 2) + finished());
  // OUT is made when missing.
  EXPECT_EQ(files(""), QStringList({"IN", "OUT"}));
  EXPECT_EQ(files("OUT"), QStringList({"embryo"}));
  check_slices("embryo", 10, 0, 2, 10, 5, 2, expect_of(o));
}

TEST_F(Convert, SeveralFilesInNameOrderIgnoringCaseEachInItsOwnFolder)
{
  make_in();
  // Names that the replacements on whole paths would send into one folder
  // (d_wlz and d, MAIN and MAOUT) or that kept their extension (x.Wlz).
  const char *names[] = {"b.wlz", "A.WLZ", "c.wlz", "d_wlz.wlz", "d.wlz", "MAOUT.wlz", "MAIN.wlz", "x.Wlz"};
  const char *folders[] = {"b", "A", "c", "d_wlz", "d", "MAOUT", "MAIN", "x"};
  const int count = 8;
  std::vector<Object3D> objs;
  for(int n = 0; n < count; ++n)
  {
    Object3D o = holed(n * 40);
    o.firstPlane = n;  // a different box per file, too
    objs.push_back(o);
    put(names[n], object3D(o));
  }
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 0);
  const int order[] = {1, 0, 2, 4, 3, 6, 5, 7};  // A b c d d_wlz MAIN MAOUT x
  std::string want = found(count);
  for(int n = 0; n < count; ++n)
    want += file_transcript(std::string("IN/") + names[order[n]], n + 1, count, 10, 5, 2);
  EXPECT_EQ(r.out, want + finished());
  QStringList made = files("OUT");
  made.sort();
  QStringList expected;
  for(const char *f : folders)
    expected << f;
  expected.sort();
  EXPECT_EQ(made, expected);
  for(int n = 0; n < count; ++n)
    check_slices(folders[n], 10, 0, n, 10, 5, 2, expect_of(objs[static_cast<std::size_t>(n)]));
}

TEST_F(Convert, NamesThatDifferOnlyInTheExtensionsCaseKeepTheirOwnSlices)
{
  // Names equal but for case come in character order, whatever order the
  // folder lists them in: the upper-case one first takes OUT/<name>, the
  // later keeps its extension.
  make_in();
  const char *stems[] = {"a", "b", "c", "d", "e", "f"};
  std::vector<Object3D> upper, lower;
  for(int n = 0; n < 6; ++n)
  {
    upper.push_back(holed(n * 2));
    lower.push_back(holed(n * 2 + 1));
    put(QString(stems[n]) + ".wlz", object3D(lower.back()));
    put(QString(stems[n]) + ".WLZ", object3D(upper.back()));
  }
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 0);
  std::string want = found(12);
  for(int n = 0; n < 6; ++n)
  {
    want += file_transcript(std::string("IN/") + stems[n] + ".WLZ", 2 * n + 1, 12, 10, 5, 2);
    want += file_transcript(std::string("IN/") + stems[n] + ".wlz", 2 * n + 2, 12, 10, 5, 2);
  }
  EXPECT_EQ(r.out, want + finished());
  for(int n = 0; n < 6; ++n)
  {
    check_slices(stems[n], 10, 0, 2, 10, 5, 2, expect_of(upper[static_cast<std::size_t>(n)]));
    check_slices(QString(stems[n]) + ".wlz", 10, 0, 2, 10, 5, 2, expect_of(lower[static_cast<std::size_t>(n)]));
  }
}

TEST_F(Convert, WorkingFolderNamedWithInWritesBelowIt)
{
  work = tmp.path() + "/TRAINING";
  ASSERT_TRUE(QDir().mkpath(work + "/IN"));
  const Object3D o = holed(3);
  put("m.wlz", object3D(o));
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, found(1) + file_transcript("IN/m.wlz", 1, 1, 10, 5, 2) + finished());
  check_slices("m", 10, 0, 2, 10, 5, 2, expect_of(o));
}

TEST_F(Convert, TwoDimensionalObjectIsOneSlice)
{
  make_in();
  Plane p;
  p.firstLine = -3;
  p.lastLine = 2;
  p.firstCol = 4;
  p.lastCol = 11;
  p.lines = {{{0, 7}}, {{2, 3}}, {{0, 1}, {4, 7}}, {{0, 7}}, {}, {{6, 7}}};
  Values v;
  v.type = SHORT;
  v.background = 300;  // shows as 44
  v.value = [](int, int line, int col) { return line * 40 + col * 7 - 20; };
  put("flat.wlz", object2D(p, v));
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, found(1) + file_transcript("IN/flat.wlz", 1, 1, 8, 6, 1) + finished());
  check_slices("flat", 4, -3, 0, 8, 6, 1, [&](int, int line, int col) {
    return p.inside(line, col) ? static_cast<int>(static_cast<unsigned char>(line * 40 + col * 7 - 20)) : 44;
  });
}

TEST_F(Convert, WiderGreyTypeIsTruncatedToBytes)
{
  make_in();
  Object3D o = holed(0);
  o.values.type = FLOAT;
  o.values.background = -1.5;  // through a float and an integer: -1, 255
  o.values.value = [](int plane, int line, int col) { return plane * 100.75 + line * 21.5 + col * 9.25 - 50.0; };
  put("f.wlz", object3D(o));
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 0);
  check_slices("f", 10, 0, 2, 10, 5, 2, [&](int plane, int line, int col) {
    const std::size_t k = static_cast<std::size_t>(plane - 2);
    const double d = o.planes[k].inside(line, col) ? o.values.value(plane, line, col) : -1.5;
    return static_cast<int>(static_cast<std::int32_t>(static_cast<float>(d)) & 0xff);
  });
}

TEST_F(Convert, SecondRunWritesOverTheOldSlices)
{
  make_in();
  put("v.wlz", object3D(holed(1)));
  ASSERT_EQ(run_in(work).status, 0);
  const Object3D o = holed(77);
  put("v.wlz", object3D(o));
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, found(1) + file_transcript("IN/v.wlz", 1, 1, 10, 5, 2) + finished());
  check_slices("v", 10, 0, 2, 10, 5, 2, expect_of(o));
}

TEST_F(Convert, UnreadableAndTruncatedFilesAreFatal)
{
  struct Case { const char *what; std::vector<std::uint8_t> bytes; std::string message; };
  std::vector<std::uint8_t> whole = object3D(holed(0));
  std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + 20);  // inside the plane domain
  const std::string noObject = "ERROR: No WLZ object read from ";
  const Case cases[] = {
    {"empty", {}, "WLZ ERROR!!  [VOLIOload_WLZ()]\n" + noObject},
    {"not an object type", {7}, "WLZ ERROR!!  [VOLIOload_WLZ()]\n" + noObject},
    {"truncated", cut, "WLZ ERROR!!  [VOLIOload_WLZ()]\n" + noObject},
    {"no object", {0}, "WLZ ERROR!!  [VOLIOload_WLZ()]\n" + noObject},
    {"empty object", {127}, "ERROR: WLZ object without a valid bounding box in "},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    QDir(work).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(work + "/IN"));
    put("a.wlz", object3D(holed(0)));
    put("b.wlz", c.bytes);
    put("c.wlz", object3D(holed(0)));
    const Result r = run_in(work);
    EXPECT_EQ(r.status, 1);
    const std::string head = found(3) + file_transcript("IN/a.wlz", 1, 3, 10, 5, 2) +
                             "\nCurrent file: IN/b.wlz [2 of 3]\n\n   Loading WLZ volume:";
    ASSERT_EQ(r.out.substr(0, head.size()), head);
    const std::string rest = r.out.substr(head.size());
    EXPECT_EQ(rest.substr(0, c.message.size()), c.message) << rest;
    const std::string tail = (work + "/IN/b.wlz  [VOLIOload_WLZ()]\n").toStdString() + kPause;
    ASSERT_GE(rest.size(), tail.size());
    EXPECT_EQ(rest.substr(rest.size() - tail.size()), tail) << rest;
    // The entries after it are not converted.
    EXPECT_EQ(files("OUT"), QStringList({"a"}));
  }
}

TEST_F(Convert, ObjectCutShortInItsLastPlaneIsReportedAndConverted)
{
  make_in();
  const Object3D o = holed(5);
  std::vector<std::uint8_t> bytes = object3D(o);
  bytes.resize(bytes.size() - 4);  // the property byte and the last three values
  put("cut.wlz", bytes);
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 0);
  std::string want = file_transcript("IN/cut.wlz", 1, 1, 10, 5, 2);
  const std::string header = "\n   Loading WLZ volume:";
  want.insert(want.find(header) + header.size(), "WLZ ERROR!!  [VOLIOload_WLZ()]\n");
  EXPECT_EQ(r.out, found(1) + want + finished());
  // The plane whose values are cut loses its domain: background only.
  check_slices("cut", 10, 0, 2, 10, 5, 2, [&](int plane, int line, int col) {
    return plane == 3 ? 9 : expect_of(o)(plane, line, col);
  });
}

TEST_F(Convert, AFolderEntryAndAnObjectWithoutValuesAreFatal)
{
  make_in();
  ASSERT_TRUE(QDir(work + "/IN").mkdir("d.wlz"));
  // A folder is a file that cannot be opened, even where opening one works.
  Result r = run_in(work);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, found(1) + "\nCurrent file: IN/d.wlz [1 of 1]\n\n   Loading WLZ volume:"
                              "ERROR: Loading WLZ volume...  [VOLIOload_WLZ()]\n" + kPause);

  QDir(work + "/IN").rmdir("d.wlz");
  Object3D o = holed(0);
  o.hasValues = false;
  put("n.wlz", object3D(o));
  r = run_in(work);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, found(1) + "\nCurrent file: IN/n.wlz [1 of 1]\n\n   Loading WLZ volume: (memory: 0.0MB, x: 10, "
                              "y: 5, z: 2)\nERROR: WLZ object without grey values in " +
                       (work + "/IN/n.wlz").toStdString() + "  [VOLIOload_WLZ()]\n" + kPause);
}

TEST_F(Convert, OutputFolderThatCannotBeMadeIsFatal)
{
  make_in();
  put("a.wlz", object3D(holed(0)));
  QFile blocker(work + "/OUT");  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 1);
  const std::string tail = std::string("ERROR: Creating folder OUT...  [main()]\n") + kPause;
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
  EXPECT_EQ(r.out.find("FINISHED"), std::string::npos);
}

TEST_F(Convert, SliceThatCannotBeWrittenIsFatal)
{
  make_in();
  put("a.wlz", object3D(holed(0)));
  put("b.wlz", object3D(holed(1)));
  // A folder where the second slice should go: seen before the first
  // slice is written.
  ASSERT_TRUE(QDir().mkpath(work + "/OUT/a/Slice001.png"));
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 1);
  const std::string full = file_transcript("IN/a.wlz", 1, 2, 10, 5, 2);
  const std::string header = "\n   Saving PNG stack:\n   Saving PNG stack:";
  const std::string upto = full.substr(0, full.find(header) + header.size());
  const std::string want = found(2) + upto + "\nERROR: Folder in place of PNG slice OUT/a/Slice001.png...  [VOLIOsave_PNGstack()]\n" + kPause;
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(files("OUT/a"), QStringList({"Slice001.png"}));
  EXPECT_FALSE(QDir(work + "/OUT/b").exists());
}

namespace {

// Grain that PNG cannot squeeze, so each slice takes some room.
double noise(int plane, int line, int col)
{
  std::uint32_t h = static_cast<std::uint32_t>(plane) * 73856093u ^ static_cast<std::uint32_t>(line) * 19349663u ^
                    static_cast<std::uint32_t>(col) * 83492791u;
  h *= 2654435761u;
  return static_cast<double>(h >> 24);
}

Expect expect_box(const std::function<double(int, int, int)> &value)
{
  return [value](int plane, int line, int col) { return static_cast<int>(value(plane, line, col)) & 0xff; };
}

// Removes a tree whose paths may exceed the system's limit, through handles.
void remove_tree_at(int parent, const char *name)
{
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if(fd < 0)
  {
    unlinkat(parent, name, 0);
    return;
  }
  DIR *d = fdopendir(fd);
  std::vector<std::string> names;
  while(const dirent *e = d ? readdir(d) : nullptr)
    if(std::string(e->d_name) != "." && std::string(e->d_name) != "..")
      names.push_back(e->d_name);
  for(const std::string &n : names)
    remove_tree_at(dirfd(d), n.c_str());
  if(d)
    closedir(d);
  unlinkat(parent, name, AT_REMOVEDIR);
}

std::vector<std::uint8_t> read_at(int dir, const std::string &name)
{
  std::vector<std::uint8_t> bytes;
  const int fd = openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC);
  char buf[65536];
  ssize_t n;
  while(fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0)
    bytes.insert(bytes.end(), buf, buf + n);
  if(fd >= 0)
    close(fd);
  return bytes;
}

}  // namespace

TEST_F(Convert, FullDiskIsFatalAndNoSliceIsLeftCutShort)
{
  if(geteuid() != 0)
    GTEST_SKIP() << "mounting a small tmpfs for OUT needs root";
  make_in();
  put("noise.wlz", box3D(64, 64, 20, 0, 0, 0, noise));
  ASSERT_TRUE(QDir(work).mkdir("OUT"));
  const std::string out = (work + "/OUT").toStdString();
  if(mount("tmpfs", out.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount
  {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{out};
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out.find("FINISHED"), std::string::npos);
  const std::string error = "\nERROR: Writing PNG slice OUT/noise/Slice0";
  EXPECT_NE(r.out.find(error), std::string::npos) << r.out;
  const std::string tail = std::string(".png...  [VOLIOsave_PNGstack()]\n") + kPause;
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  // What is there is whole: every file a complete slice under its own name,
  // no part of one under a name of its own.
  const QStringList made = QDir(work + "/OUT/noise").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  EXPECT_LT(made.size(), 20);
  for(const QString &name : made)
  {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(name.startsWith("Slice") && name.endsWith(".png"));
    const int k = name.mid(5, name.size() - 9).toInt();
    QImage img(work + "/OUT/noise/" + name);
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.size(), QSize(64, 64));
    int wrong = 0;
    for(int j = 0; j < 64; ++j)
      for(int i = 0; i < 64; ++i)
        wrong += qRed(img.pixel(i, j)) != (static_cast<int>(noise(19 - k, j, i)) & 0xff);
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(Convert, SliceNameLinkedToADeviceGetsItsSliceInPlaceOfTheLink)
{
  make_in();
  const Object3D o = holed(4);
  put("a.wlz", object3D(o));
  ASSERT_TRUE(QDir().mkpath(work + "/OUT/a"));
  ASSERT_EQ(symlink("/dev/full", (work + "/OUT/a/Slice000.png").toStdString().c_str()), 0);
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, found(1) + file_transcript("IN/a.wlz", 1, 1, 10, 5, 2) + finished());
  EXPECT_FALSE(QFileInfo(work + "/OUT/a/Slice000.png").isSymLink());
  check_slices("a", 10, 0, 2, 10, 5, 2, expect_of(o));
  struct stat st;
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

namespace {

// The unprivileged user the write-protection cases run as: root may write
// any file, so only an ordinary user shows whether a protected one is kept.
const uid_t kNobody = 65534;

bool become_nobody()
{
  // Dumpable again after the switch, so that the sanitizers' leak check can
  // still stop the process's threads.
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 &&
         prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) == 0;
}

// Whether the unprivileged user can enter dir and run the program there (a
// sandbox may forbid the switch, or hide the build from other users).
bool nobody_can_run_in(const std::string &dir)
{
  const Result can = run_with([&dir] { return chdir(dir.c_str()) == 0 && become_nobody(); }, 20,
                              [] { _exit(access(kProgram, X_OK) == 0 ? 0 : 1); });
  return can.status == 0;
}

// Gives the tree to the unprivileged user.
bool chown_tree(const std::string &path)
{
  if(lchown(path.c_str(), kNobody, kNobody) != 0)
    return false;
  struct stat st;
  if(lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return true;
  for(const QString &e : QDir(QString::fromStdString(path)).entryList(QDir::AllEntries | QDir::System |
                                                                       QDir::Hidden | QDir::NoDotAndDotDot))
    if(!chown_tree(path + "/" + e.toStdString()))
      return false;
  return true;
}

std::string bytes_of(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(unreadable)");
}

}  // namespace

TEST_F(Convert, WriteProtectedFilesAreKeptAndRefusedLinksToThemReplaced)
{
  if(geteuid() != 0)
    GTEST_SKIP() << "running as an unprivileged user needs root to switch to uid " << kNobody;
  ASSERT_EQ(chmod(tmp.path().toStdString().c_str(), 0755), 0);
  if(!nobody_can_run_in(tmp.path().toStdString()))
    GTEST_SKIP() << "cannot run " << kProgram << " as uid " << kNobody << " here";

  const Object3D o = holed(6);
  Volume v;
  v.x = v.res_x = 4;
  v.y = v.res_y = 3;
  v.z = v.res_z = 2;
  ASSERT_TRUE(v.allocate_bytes(4 * 3 * 2 * 4));
  for(std::size_t n = 0; n < v.data_size; ++n)
    v.data[n] = static_cast<unsigned char>(n * 7);
  const std::string kept = "kept: not to be replaced\n";
  struct Case
  {
    const char *what;
    const char *name;    // the final name the writer is given
    bool link;           // the name links to the protected file rather than being it
    std::function<void()> body;  // the module's writer; none runs wlzconv
    int status;
    std::string tail;    // the end of the transcript
    const char *absent;  // a file that must not have been made
  };
  const std::string whole = file_transcript("IN/a.wlz", 1, 1, 10, 5, 2);
  auto module = [&v](const std::function<void(VolumeIO &)> &call) {
    return [&v, call] {
      VolumeIO io;
      io.vol = &v;
      io.workers = 1;
      call(io);
    };
  };
  const Case cases[] = {
    {"slice", "OUT/a/Slice001.png", false, nullptr, 1,
     found(1) + whole.substr(0, whole.rfind("\r\r      Progress = 50.00%")) +
         "\nERROR: Write-protected PNG slice OUT/a/Slice001.png...  [VOLIOsave_PNGstack()]\n" + kPause,
     "OUT/a/Slice000.png"},
    {"raw", "vol.raw", false, module([](VolumeIO &io) { io.save_RAW("vol"); }), 1,
     std::string("ERROR: Write-protected RAW volume vol.raw...  [VOLIOsave_RAW()]\n") + kPause, "vol.dat"},
    {"single image", "one.png", false, module([](VolumeIO &io) { io.save_singlePNG("one.png", 0); }), 1,
     std::string("Saving PNG Image\nERROR: Write-protected PNG image one.png...  [VOLIOsave_singlePNG()]\n") + kPause,
     nullptr},
    {"wlz", "test.wlz", false, module([](VolumeIO &io) { io.save_WLZ("ignored"); }), 1,
     std::string("Saving WLZ volume...\nERROR: Write-protected WLZ volume test.wlz...  [VOLIOsave_WLZ()]\n") + kPause,
     nullptr},
    {"link to a protected file", "OUT/a/Slice000.png", true, nullptr, 0,
     found(1) + whole + finished(), nullptr},
  };
  int n = 0;
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    const QString dir = tmp.path() + "/case" + QString::number(n++);
    ASSERT_TRUE(QDir().mkpath(dir + "/IN"));
    ASSERT_TRUE(QDir().mkpath(dir + "/OUT/a"));
    ASSERT_TRUE(write_file((dir + "/IN/a.wlz").toStdString(), object3D(o)));
    const QString target = dir + "/" + (c.link ? QString("kept") : QString(c.name));
    ASSERT_TRUE(write_file(target.toStdString(), std::vector<std::uint8_t>(kept.begin(), kept.end())));
    if(c.link)
    {
      ASSERT_EQ(symlink(target.toStdString().c_str(), (dir + "/" + c.name).toStdString().c_str()), 0);
    }
    ASSERT_TRUE(chown_tree(dir.toStdString()));
    ASSERT_EQ(chmod(target.toStdString().c_str(), 0444), 0);

    const std::string at = dir.toStdString();
    const Result r = run_with([&at] { return chdir(at.c_str()) == 0 && become_nobody(); }, 60, c.body);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), c.tail.size())), c.tail);
    EXPECT_EQ(bytes_of(target), kept);
    struct stat st;
    EXPECT_TRUE(lstat(target.toStdString().c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0444);
    if(c.absent != nullptr)
    {
      EXPECT_FALSE(QFileInfo::exists(dir + "/" + c.absent)) << c.absent;
    }
    // No temporary file is left beside the final name.
    const QString folder = QFileInfo(dir + "/" + c.name).path();
    EXPECT_EQ(QDir(folder).entryList(QStringList() << ".*", QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    if(c.link)
    {
      EXPECT_FALSE(QFileInfo(dir + "/" + c.name).isSymLink());
      work = dir;
      check_slices("a", 10, 0, 2, 10, 5, 2, expect_of(o));
    }
  }
}

namespace {

// Sets or clears the append-only flag of a file; false where the file
// system or the user's rights do not allow it.
bool set_append_only(const std::string &path, bool on)
{
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if(fd < 0)
    return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

// Every entry of a folder, hidden ones too, with its type and bytes.
std::map<std::string, std::string> entries_of(const QString &folder)
{
  std::map<std::string, std::string> all;
  for(const QString &e : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
  {
    const QFileInfo info(folder + "/" + e);
    all[e.toStdString()] = info.isSymLink() ? "link to " + info.symLinkTarget().toStdString()
                           : info.isDir()   ? std::string("folder")
                                            : bytes_of(folder + "/" + e);
  }
  return all;
}

}  // namespace

TEST_F(Convert, WhatStandsUnderASliceNameIsJudgedBeforeAnySliceIsWritten)
{
  // Run as an ordinary user: as root when the tests are, through uid nobody.
  const bool root = geteuid() == 0;
  if(root)
  {
    ASSERT_EQ(chmod(tmp.path().toStdString().c_str(), 0755), 0);
    if(!nobody_can_run_in(tmp.path().toStdString()))
      GTEST_SKIP() << "cannot run " << kProgram << " as uid " << kNobody << " here";
  }
  // Six slices, so that those before the obstacle are in flight with it.
  const int z = 6;
  const std::vector<std::uint8_t> object = box3D(8, 6, z, 0, 0, 0, noise);
  const std::string whole = file_transcript("IN/a.wlz", 1, 1, 8, 6, z);
  const std::string header = "\n   Saving PNG stack:\n   Saving PNG stack:";
  const std::string upto = found(1) + whole.substr(0, whole.find(header) + header.size());
  const std::string at = "OUT/a/Slice003.png";
  const std::string protectedSlice =
      upto + "\nERROR: Write-protected PNG slice " + at + "...  [VOLIOsave_PNGstack()]\n" + kPause;
  struct Case
  {
    const char *what;
    bool needsRoot;  // to give the entry to another user or pin it
    // Makes the entry under the slice's name, in the case's folder, after
    // the tree is given to the user who runs the converter.
    std::function<bool(const std::string &dir, const std::string &slice)> make;
    std::string transcript;  // empty: converted in full
  };
  const std::string kept = "kept: not to be replaced\n";
  // The entry made belongs to the user who runs the converter.
  auto put_kept = [&kept, root](const std::string &slice) {
    return write_file(slice, std::vector<std::uint8_t>(kept.begin(), kept.end())) &&
           (!root || lchown(slice.c_str(), kNobody, kNobody) == 0);
  };
  const Case cases[] = {
    {"link to a folder", false,
     [](const std::string &dir, const std::string &slice) {
       return mkdir((dir + "/elsewhere").c_str(), 0755) == 0 && symlink("../../elsewhere", slice.c_str()) == 0;
     },
     ""},
    {"folder", false,
     [&](const std::string &, const std::string &slice) {
       return mkdir(slice.c_str(), 0755) == 0 && (!root || lchown(slice.c_str(), kNobody, kNobody) == 0) &&
              put_kept(slice + "/inside");
     },
     upto + "\nERROR: Folder in place of PNG slice " + at + "...  [VOLIOsave_PNGstack()]\n" + kPause},
    {"0444 slice", false,
     [&](const std::string &, const std::string &slice) { return put_kept(slice) && chmod(slice.c_str(), 0444) == 0; },
     protectedSlice},
    {"another user's slice in a sticky folder", true,
     [&](const std::string &dir, const std::string &slice) {
       return put_kept(slice) && chmod(slice.c_str(), 0666) == 0 && lchown(slice.c_str(), 0, 0) == 0 &&
              lchown((dir + "/OUT/a").c_str(), 0, 0) == 0 && chmod((dir + "/OUT/a").c_str(), 01777) == 0;
     },
     protectedSlice},
    {"append-only slice", true,
     [&](const std::string &, const std::string &slice) { return put_kept(slice) && set_append_only(slice, true); },
     protectedSlice},
    {"file mounted on the slice", true,
     [&](const std::string &dir, const std::string &slice) {
       return put_kept(slice) && put_kept(dir + "/mounted") &&
              mount((dir + "/mounted").c_str(), slice.c_str(), nullptr, MS_BIND, nullptr) == 0;
     },
     protectedSlice},
  };
  int n = 0;
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    if(c.needsRoot && !root)
      continue;
    const QString dir = tmp.path() + "/stack" + QString::number(n++);
    const std::string d = dir.toStdString(), slice = d + "/" + at;
    ASSERT_TRUE(QDir().mkpath(dir + "/IN"));
    ASSERT_TRUE(QDir().mkpath(dir + "/OUT/a"));
    ASSERT_TRUE(write_file(d + "/IN/a.wlz", object));
    // An earlier run's stack, every slice of which must stay as it is when
    // the run is refused.
    for(int k = 0; k < z; ++k)
    {
      const std::string old = "old slice " + std::to_string(k);
      if(k != 3)
      {
        ASSERT_TRUE(write_file(d + "/OUT/a/Slice00" + std::to_string(k) + ".png",
                               std::vector<std::uint8_t>(old.begin(), old.end())));
      }
    }
    if(root)
    {
      ASSERT_TRUE(chown_tree(d));
    }
    auto undo = [&slice] {
      umount2(slice.c_str(), MNT_DETACH | UMOUNT_NOFOLLOW);
      set_append_only(slice, false);
    };
    if(!c.make(d, slice))
    {
      undo();
      if(c.needsRoot)
      {
        std::printf("(%s: cannot be made here, not tried)\n", c.what);
        continue;
      }
      FAIL() << "cannot make the entry";
    }
    const std::map<std::string, std::string> before = entries_of(dir + "/OUT/a");
    const Result r = run_with([&d, root] { return chdir(d.c_str()) == 0 && (!root || become_nobody()); }, 60);
    undo();
    if(c.transcript.empty())
    {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(r.out, found(1) + whole + finished());
      EXPECT_FALSE(QFileInfo(QString::fromStdString(slice)).isSymLink());
      work = dir;
      check_slices("a", 0, 0, 0, 8, 6, z, expect_box(noise));
      EXPECT_TRUE(QFileInfo(dir + "/elsewhere").isDir());
      EXPECT_TRUE(QDir(dir + "/elsewhere").isEmpty());
    }
    else
    {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, c.transcript);
      EXPECT_EQ(entries_of(dir + "/OUT/a"), before);
    }
  }
}

TEST_F(Convert, WorkingFolderBeyondThePathLimitKeepsItsOutputBelowIt)
{
  // 20 folders of 250 characters: more than the 4096 bytes a path may have.
  const std::string stem = "deep" + std::to_string(getpid());
  const std::string part(250, 'd');
  int fd = open(work.toStdString().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for(int n = 0; n < 20; ++n)
  {
    ASSERT_EQ(mkdirat(fd, part.c_str(), 0755), 0);
    const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    ASSERT_GE(fd = next, 0);
  }
  ASSERT_EQ(mkdirat(fd, "IN", 0755), 0);
  const Object3D o = holed(6);
  const std::vector<std::uint8_t> bytes = object3D(o);
  {
    const int f = openat(fd, ("IN/" + stem + ".wlz").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(f, 0);
    ASSERT_EQ(write(f, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(f);
  }
  const bool rootOut = QFileInfo::exists("/OUT");
  const Result r = run_with([fd] { return fchdir(fd) == 0; });
  const bool escaped = QFileInfo::exists(QString::fromStdString("/OUT/" + stem));
  if(escaped)
    QDir(QString::fromStdString("/OUT/" + stem)).removeRecursively();
  if(!rootOut)
    QDir().rmdir("/OUT");
  EXPECT_FALSE(escaped);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, found(1) + file_transcript("IN/" + stem + ".wlz", 1, 1, 10, 5, 2) + finished());
  for(int k = 0; k < 2; ++k)
  {
    const std::vector<std::uint8_t> png = read_at(fd, "OUT/" + stem + "/Slice00" + std::to_string(k) + ".png");
    const QImage img = QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
    ASSERT_FALSE(img.isNull()) << k;
    const Expect want = expect_of(o);
    for(int j = 0; j < 5; ++j)
      for(int i = 0; i < 10; ++i)
        EXPECT_EQ(qRed(img.pixel(i, j)), want(3 - k, j, 10 + i));
  }
  close(fd);
  int top = open(work.toStdString().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  remove_tree_at(top, part.c_str());
  close(top);
}

TEST_F(Convert, ClosedStandardStreamsNeverReachTheSlices)
{
  make_in();
  put("many.wlz", box3D(24, 16, 100, 0, 0, 0, noise));
  const std::string dir = work.toStdString();
  const Result r = run_with([&dir] {
    if(chdir(dir.c_str()) != 0)
      return false;
    close(0);
    close(1);
    close(2);
    return true;
  });
  EXPECT_EQ(r.status, 0);
  check_slices("many", 0, 0, 0, 24, 16, 100, expect_box(noise));
}

TEST_F(Convert, EntriesThatCannotBeReadAreReportedNeverSkipped)
{
  // Each between two good files; none may hang or go unmentioned.
  struct Case
  {
    const char *what;
    std::string name;  // as the file system holds it
    std::function<bool(const std::string &path)> make;
    std::string message;
  };
  const std::string cannotOpen = "ERROR: Loading WLZ volume...  [VOLIOload_WLZ()]\n";
  const std::vector<std::uint8_t> good = object3D(holed(2));
  const std::string fifo = (tmp.path() + "/fifo").toStdString();
  const Case cases[] = {
    {"link to a FIFO", "b.wlz", [&](const std::string &p) { return mkfifo(fifo.c_str(), 0644) == 0 && symlink(fifo.c_str(), p.c_str()) == 0; },
     cannotOpen},
    {"a FIFO", "b.wlz", [](const std::string &p) { return mkfifo(p.c_str(), 0644) == 0; }, cannotOpen},
    {"link to a device", "b.wlz", [](const std::string &p) { return symlink("/dev/zero", p.c_str()) == 0; },
     cannotOpen},
    {"dangling link", "b.wlz", [](const std::string &p) { return symlink("nowhere.wlz", p.c_str()) == 0; },
     cannotOpen},
    {"link loop", "b.wlz", [](const std::string &p) { return symlink("b.wlz", p.c_str()) == 0; }, cannotOpen},
    {"name not valid UTF-8", "b\xe9.wlz", [&](const std::string &p) { return write_file(p, good); },
     "ERROR: File name not valid in the system's encoding: IN/b\xe9.wlz  [main()]\n"},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    QDir(work).removeRecursively();
    QFile::remove(QString::fromStdString(fifo));
    ASSERT_TRUE(QDir().mkpath(work + "/IN"));
    put("a.wlz", good);
    put("c.wlz", good);
    ASSERT_TRUE(c.make((work + "/IN/").toStdString() + c.name));
    const std::string dir = work.toStdString();
    const Result r = run_with([&dir] { return chdir(dir.c_str()) == 0; }, 20);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, found(3) + file_transcript("IN/a.wlz", 1, 3, 10, 5, 2) + "\nCurrent file: IN/" + c.name +
                         " [2 of 3]\n" + (c.message == cannotOpen ? "\n   Loading WLZ volume:" : "") + c.message +
                         kPause);
    EXPECT_EQ(files("OUT"), QStringList({"a"}));
  }
}

TEST_F(Convert, BoxTooLargeForSlicesIsRefusedAtOnce)
{
  // About a hundred bytes that declare millions of columns over planes of
  // one voxel: refused before a voxel is sampled or a progress line printed.
  struct Case { int lastCol, lastLine, planes; const char *size; };
  const Case cases[] = {
    {2147483646, 3, 2, "x: 2147483647, y: 4, z: 2"},
    {2999999, 0, 2, "x: 3000000, y: 1, z: 2"},
    {0, 1000000, 1, "x: 1, y: 1000001, z: 1"},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.size);
    QDir(work).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(work + "/IN"));
    Object3D o;
    o.lastCol = c.lastCol;
    o.lastLine = c.lastLine;
    Plane one;
    one.rect = true;
    o.planes.assign(static_cast<std::size_t>(c.planes), one);
    o.values.value = [](int, int, int) { return 7; };
    put("huge.wlz", object3D(o));
    put("later.wlz", object3D(holed(0)));
    const std::string dir = work.toStdString();
    const Result r = run_with([&dir] { return chdir(dir.c_str()) == 0; }, 30);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, found(2) + "\nCurrent file: IN/huge.wlz [1 of 2]\n\n   Loading WLZ volume:ERROR: Volume of " +
                         c.size + " too large for PNG slices of at most 1000000 pixels a side in " +
                         (work + "/IN/huge.wlz").toStdString() + "  [VOLIOload_WLZ()]\n" + kPause);
    EXPECT_FALSE(QDir(work + "/OUT").exists());
  }
}

TEST_F(Convert, RunInTheBackgroundOfATerminalDoesNotStopAtThePause)
{
  // As "wlzconv > log &" from an interactive shell: standard input is the
  // terminal, whose foreground is another process group.
  make_in();
  const std::string dir = work.toStdString();
  const std::string log = (tmp.path() + "/log").toStdString();
  int master = -1;
  const pid_t shell = forkpty(&master, nullptr, nullptr, nullptr);
  if(shell < 0)
    GTEST_SKIP() << "cannot open a pseudo-terminal here: " << std::strerror(errno);
  if(shell == 0)
  {
    const pid_t job = fork();
    if(job == 0)
    {
      setpgid(0, 0);
      const int f = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if(f < 0 || chdir(dir.c_str()) != 0 || dup2(f, 1) < 0 || dup2(f, 2) < 0)
        _exit(126);
      execl(kProgram, "wlzconv", static_cast<char *>(nullptr));
      _exit(127);
    }
    for(int n = 0; n < 3000; ++n)
    {
      int st = 0;
      const pid_t got = waitpid(job, &st, WNOHANG | WUNTRACED);
      if(got == job && WIFSTOPPED(st))
      {
        kill(job, SIGKILL);
        _exit(50);  // stopped by the terminal
      }
      if(got == job)
        _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 51);
      usleep(10000);
    }
    kill(job, SIGKILL);
    _exit(52);
  }
  int st = 0;
  char buf[256];
  pollfd p{master, POLLIN, 0};
  while(waitpid(shell, &st, WNOHANG) == 0)
    if(poll(&p, 1, 10) > 0 && read(master, buf, sizeof buf) <= 0)
      p.fd = -1;
  close(master);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0) << "50: stopped at the pause";
  QFile f(QString::fromStdString(log));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), found(0) + finished());
}

namespace {

// The program in `dir` with its address space held to `kb` KB, as
// "ulimit -v" holds it.
Result run_limited(const std::string &dir, long kb)
{
  return run_with(
      [&dir, kb] {
        const rlim_t bytes = static_cast<rlim_t>(kb) * 1024;
        const rlimit lim{bytes, bytes};
        return chdir(dir.c_str()) == 0 && setrlimit(RLIMIT_AS, &lim) == 0;
      },
      60);
}

}  // namespace

// Under address-space limits from too little to start to plenty, a folder
// named like an object file that comes after one that converted is the
// entry that cannot be loaded, whatever the file before it could not have
// (a worker that the system could not start leaves the work to the others).
TEST_F(Convert, AFolderAfterAFileUnderAnAddressSpaceLimitIsNoFileNotALackOfMemory)
{
  if(kAddressSanitized)
    GTEST_SKIP() << "a sanitizer's runtime does not run under an address-space limit";
  const int x = 64, y = 48, z = 16;
  const std::vector<std::uint8_t> a = box3D(x, y, z, 0, 0, 0, [](int k, int l, int c) { return (k * 37 + l * 5 + c) % 256; });
  const std::string head = found(2) + file_transcript("IN/a.wlz", 1, 2, x, y, z);
  const std::string second = "\nCurrent file: IN/b.wlz [2 of 2]\n";
  const std::string tail = second + "\n   Loading WLZ volume:ERROR: Loading WLZ volume...  [VOLIOload_WLZ()]\n" + kPause;
  std::vector<long> limits;
  for(long mb = 60; mb <= 300; mb += 4)
    limits.push_back(mb * 1024);
  std::vector<Result> results(limits.size());
  std::atomic<std::size_t> next(0);
  auto worker = [&]() {
    for(std::size_t i; (i = next++) < limits.size();)
    {
      const std::string dir = (work + "/" + QString::number(limits[i])).toStdString();
      if(QDir().mkpath(QString::fromStdString(dir + "/IN/b.wlz")) && write_file(dir + "/IN/a.wlz", a))
        results[i] = run_limited(dir, limits[i]);
    }
  };
  std::vector<std::thread> pool;
  for(int t = 0; t < 4; ++t)
    pool.emplace_back(worker);
  for(std::thread &t : pool)
    t.join();
  int reached = 0;
  for(std::size_t i = 0; i < limits.size(); ++i)
  {
    const Result &r = results[i];
    const std::size_t at = r.out.find(second);
    if(at == std::string::npos)
      continue;
    ++reached;
    EXPECT_EQ(r.status, 1) << limits[i] << " KB";
    EXPECT_TRUE(r.out.compare(0, at, head) == 0) << limits[i] << " KB: a.wlz not converted as without a limit";
    EXPECT_EQ(r.out.substr(at), tail) << limits[i] << " KB";
  }
  EXPECT_GT(reached, 10) << "runs that converted a.wlz and went on to b.wlz";
}

// An object of two voxels whose box is a billion voxels, under a limit that
// cannot hold them: the volume's own message, with its size and its file.
TEST_F(Convert, AVolumeThatAnAddressSpaceLimitCannotHoldNamesItsSizeAndFile)
{
  if(kAddressSanitized)
    GTEST_SKIP() << "a sanitizer's runtime does not run under an address-space limit";
  make_in();
  Object3D o;
  o.lastLine = 999;
  o.lastCol = 999;
  o.planes.resize(1000);
  for(Plane &p : o.planes)
    p.present = false;
  for(int k : {0, 999})
  {
    Plane &p = o.planes[static_cast<std::size_t>(k)];
    p.present = true;
    p.rect = true;
    p.firstLine = p.lastLine = k;
    p.firstCol = p.lastCol = k;
  }
  o.values.value = [](int, int, int) { return 200; };
  const std::vector<std::uint8_t> bytes = object3D(o);
  ASSERT_LT(bytes.size(), 8000u);
  put("m.wlz", bytes);
  const Result r = run_limited(work.toStdString(), 600000);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, found(1) + "\nCurrent file: IN/m.wlz [1 of 1]\n\n   Loading WLZ volume: (memory: 953.7MB, x: 1000, "
                              "y: 1000, z: 1000)\nERROR: Volume of x: 1000, y: 1000, z: 1000 too large for memory in " +
                              (work + "/IN/m.wlz").toStdString() + "  [VOLIOload_WLZ()]\n" + kPause);
}
