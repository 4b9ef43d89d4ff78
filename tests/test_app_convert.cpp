// End to end: the real wlzconv program run in temporary working folders, with
// standard input not a terminal.  Checks the transcript, the exit status, the
// folders and files made, and every pixel of the slices read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "WlzBytes.h"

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
  // Names that the replacements on whole paths used to send into one folder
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
  const std::string tail = "ERROR: Creating folder " + (work + "/OUT").toStdString() + "...  [main()]\n" + kPause;
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
  EXPECT_EQ(r.out.find("FINISHED"), std::string::npos);
}

TEST_F(Convert, SliceThatCannotBeWrittenIsFatal)
{
  make_in();
  put("a.wlz", object3D(holed(0)));
  put("b.wlz", object3D(holed(1)));
  // A folder where the second slice should go.
  ASSERT_TRUE(QDir().mkpath(work + "/OUT/a/Slice001.png"));
  const Result r = run_in(work);
  EXPECT_EQ(r.status, 1);
  const std::string full = file_transcript("IN/a.wlz", 1, 2, 10, 5, 2);
  const std::string upto = full.substr(0, full.rfind("\r\r")) + "\r\r      Progress = 100.00%";
  const std::string want = found(2) + upto + "\nERROR: Writing PNG slice " + (work + "/OUT/a/Slice001.png").toStdString() +
                           "...  [VOLIOsave_PNGstack()]\n" + kPause;
  EXPECT_EQ(r.out, want);
  EXPECT_FALSE(QDir(work + "/OUT/b").exists());
}
