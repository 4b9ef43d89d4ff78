/*
 * Exercises the mesh readers and writers for the OBJ and the plain text format through real files.
 * Each case writes text to a temporary path unique to the process and the test. It then reads that
 * text into a mesh pre-filled by sentinel(), and checks either the parsed vertices and faces or,
 * for a refused file, that the sentinel survived unchanged. Reads go through load(), which also
 * requires exactly one "Opening:" line on stdout. Writer cases compare exact file bytes and
 * console text, and round trips read the written file back; every path handed out is recorded and
 * deleted after all tests end.
 */
#include "CapturedStdout.h"
#include "FailingNew.h"
#include "Mesh.h"
#include "MeshCountLimit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Faces = std::vector<std::vector<int>>;

// Every file a test makes, removed when the program ends.
std::vector<std::string> &made_files()
{
  // Function-local static, so the list already exists when the environment is registered during
  // static initialisation and when any test first adds a path.
  static std::vector<std::string> files;
  return files;
}

// Global environment whose TearDown runs once after every test has finished, so each file stays
// readable for the whole of its test.
struct RemoveMadeFiles : testing::Environment
{
  void TearDown() override
  {
    for(const std::string &f : made_files())
    {
      // A path recorded twice is removed on its first visit; the second std::remove just fails and
      // its result is ignored.
      std::remove(f.c_str());
    }
  }
};
// Runs at namespace scope during static initialisation, before RUN_ALL_TESTS; gtest takes
// ownership of the environment, and the pointer exists only to force the call.
const testing::Environment *const remove_made_files = testing::AddGlobalTestEnvironment(new RemoveMadeFiles);

std::string temp_path(const std::string &name)
{
  // current_test_info() is null when no test is running, so temp_path and write_file may only be
  // called from inside a test body.
  const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
  // The process id keeps parallel runs apart and the test name keeps tests apart; within one test
  // the same name gives the same path, so a loop of cases overwrites one file.
  const std::string path = testing::TempDir() + "meshfiles_" + std::to_string(getpid()) + "_" + info->name() + "_" + name;
  made_files().push_back(path);
  return path;
}

std::string write_file(const std::string &name, const std::string &text)
{
  const std::string path = temp_path(name);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read; binary mode keeps each "\n" byte for byte.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string read_file(const std::string &path)
{
  // Binary mode, so comparisons see exactly the bytes the writer produced.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A path counts as present only when it can be opened for reading.
bool exists(const std::string &path) { return std::ifstream(path).good(); }

// Collects each face's three indices so whole meshes compare in one EXPECT_EQ; only the first nf
// faces are read.
Faces faces_of(const Mesh &m)
{
  Faces f;
  for(int i = 0; i < m.nf; ++i)
  {
    const int *x = m.faces[static_cast<std::size_t>(i)].idx;
    f.push_back({x[0], x[1], x[2]});
  }
  return f;
}

// Reads quietly ("Opening: ..." goes to the console).
bool load(Mesh &m, const std::string &path, bool obj)
{
  // Captures stdout around the read because the reader prints its opening line; any further
  // output, such as an error message, makes the EXPECT_EQ below fail.
  testing::internal::CaptureStdout();
  const bool ok = obj ? m.load_OBJ(path.c_str()) : m.load_MSH(path.c_str());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Opening: " + path + "\n");
  return ok;
}

// A mesh that a refused read must leave exactly as it was.
Mesh sentinel()
{
  // Three vertices and one face in reverse order, so a reader that partly overwrote the mesh would
  // change the count, the first x value or the face.
  Mesh m;
  m.build({Vec4(7, 8, 9), Vec4(1, 1, 1), Vec4(2, 2, 2)}, {}, {}, {}, {{2, 1, 0}});
  return m;
}

void expect_sentinel(const Mesh &m)
{
  ASSERT_EQ(m.nv, 3);
  EXPECT_EQ(m.vertices[0].x, 7.0f);
  EXPECT_EQ(faces_of(m), (Faces{{2, 1, 0}}));
  // The face must be linked into this mesh's own vertex storage, not into the storage of the mesh
  // sentinel() built.
  EXPECT_EQ(m.faces[0].v[0], &m.vertices[2]);
}

// Three OBJ vertex lines; OBJ faces number them from 1, the text format from 0.
const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
}  // namespace

TEST(MeshFiles, ObjLinesAndFaceForms)
{
  struct Case
  {
    const char *name;
    std::string text;
    bool ok;
    int nv;
    Faces faces;
    int normals;
  };
  // Eight vertices, so octal 010 and hex 0x8 both name vertex 8, stored 0-based as 7.
  const std::string eight = tri + "v 1 1 0\nv 2 0 0\nv 0 2 0\nv 2 2 0\nv 3 3 0\n";
  // 72 spaces: after the 7 characters of "v 4 4 4" they fill the first 79-character piece exactly,
  // so "f 1 2 3" starts the next piece and is read as a face; with 71 spaces the "f" falls into
  // the first piece and no face is read.
  const std::string pad(79 - 7, ' ');
  // Each case gives whether the read succeeds, the vertex count, the 0-based faces and whether a
  // normal was seen. OBJ lines the reader cannot use, such as v/vt faces, two-value vertices or an
  // unterminated last line, are skipped without failing the read; only a face index outside 1..nv
  // refuses the file. 4294967297 is 2^32 + 1, whose low 32 bits give 1, so truncating it to int
  // would yield a valid index.
  const std::vector<Case> cases = {
      {"plain", tri + "f 1 2 3\n", true, 3, {{0, 1, 2}}, 0},
      {"v/vt/vn", tri + "f 1/1/1 2/2/2 3/3/3\n", true, 3, {{0, 1, 2}}, 0},
      {"v//vn", tri + "f 1//1 2//2 3//3\n", true, 3, {{0, 1, 2}}, 0},
      {"v/vt/", tri + "f 1/1/ 2/2/ 3/3/\n", true, 3, {{0, 1, 2}}, 0},
      {"v//", tri + "f 1// 2// 3//\n", true, 3, {{0, 1, 2}}, 0},
      {"v/vt is no form", tri + "f 1/1 2/2 3/3\n", true, 3, {}, 0},
      {"first three corners", tri + "f 3 2 1 1\n", true, 3, {{2, 1, 0}}, 0},
      {"octal", eight + "f 010 2 3\n", true, 8, {{7, 1, 2}}, 0},
      {"hexadecimal", eight + "f 0x8 2 3\n", true, 8, {{7, 1, 2}}, 0},
      {"normal only", "vn 0 0 1\n", true, 0, {}, 1},
      {"short vertex", "v 1 2\n", true, 0, {}, 0},
      {"long vertex", "v 1 2 3 4\n", true, 1, {}, 0},
      {"comments and groups", "# c\ng g\nusemtl m\n" + tri + "\nf 1 2 3\n", true, 3, {{0, 1, 2}}, 0},
      {"last line has no line end", tri + "f 1 2 3", true, 3, {}, 0},
      {"empty file", "", true, 0, {}, 0},
      // Lines are taken 79 characters at a time, each piece on its own.
      {"long line: second piece read", "#" + std::string(78, 'x') + "v 1 2 3\n", true, 1, {}, 0},
      {"long line: tail ignored", "v 1 2 3" + std::string(100, ' ') + "\n", true, 1, {}, 0},
      {"long line: piece starts a face", tri + "v 4 4 4" + pad + "f 1 2 3\n", true, 4, {{0, 1, 2}}, 0},
      {"long line: one short of the cut", tri + "v 4 4 4" + std::string(71, ' ') + "f 1 2 3\n", true, 4, {}, 0},
      // A face naming a vertex the file does not hold is refused.
      {"index 0", tri + "f 0 1 2\n", false, 0, {}, 0},
      {"negative index", tri + "f -1 1 2\n", false, 0, {}, 0},
      {"past the last vertex", tri + "f 1 2 4\n", false, 0, {}, 0},
      {"cut to int would fit", tri + "f 4294967297 2 3\n", false, 0, {}, 0},
      {"beyond long long", tri + "f 1 2 99999999999999999999999\n", false, 0, {}, 0},
      {"face before its vertices", "f 1 2 3\n" + tri, true, 3, {{0, 1, 2}}, 0},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = write_file("in.obj", c.text);
    Mesh m = sentinel();
    // has_normals is static and shared by every mesh, so it is cleared before each case to see
    // only this file's effect.
    Mesh::has_normals = 0;
    const bool ok = load(m, path, true);
    EXPECT_EQ(ok, c.ok);
    // A refused file must leave the sentinel as it was; nothing else is checked for it.
    if(!c.ok)
    {
      expect_sentinel(m);
      continue;
    }
    EXPECT_EQ(m.nv, c.nv);
    EXPECT_EQ(faces_of(m), c.faces);
    EXPECT_EQ(Mesh::has_normals, c.normals > 0 ? 1 : 0);
    // A fourth coordinate is ignored: z keeps the third value and w is 1.
    if(c.name == std::string("long vertex"))
    {
      EXPECT_EQ(m.vertices[0].z, 3.0f);
      EXPECT_EQ(m.vertices[0].w, 1.0f);
    }
    // Every face's pointers must match its indices into this mesh's vertices.
    for(int i = 0; i < m.nf; ++i)
    {
      for(int k = 0; k < 3; ++k)
      {
        EXPECT_EQ(m.faces[static_cast<std::size_t>(i)].v[k], &m.vertices[static_cast<std::size_t>(m.faces[static_cast<std::size_t>(i)].idx[k])]);
      }
    }
  }
}

TEST(MeshFiles, ObjNormalsAndTextureCoordinatesReachTheMesh)
{
  // Each corner names the normal and texture coordinate with its own number, so vertex k should
  // carry the k-th vn and the k-th vt.
  const std::string path = write_file("attrs.obj", tri + "vn 0 0 1\nvn 0 1 0\nvn 1 0 0\n"
                                                         "vt 0.25 0.75\nvt 1 0\nvt 0 0.5\n"
                                                         "f 1/1/1 2/2/2 3/3/3\n");
  Mesh m;
  // has_texcoords is static, so it is cleared first; a 1 afterwards then comes from this read.
  Mesh::has_texcoords = 0;
  ASSERT_TRUE(load(m, path, true));
  ASSERT_EQ(m.nv, 3);
  EXPECT_EQ(Mesh::has_texcoords, 1);
  EXPECT_EQ(m.normals[0], Vec4(0, 0, 1));
  EXPECT_EQ(m.normals[2], Vec4(1, 0, 0));
  // The two vt values fill x and y, and z is 0.
  EXPECT_EQ(m.texcoords[0], Vec4(0.25f, 0.75f, 0));
  EXPECT_EQ(m.texcoords[2], Vec4(0, 0.5f, 0));
  // No colours in OBJ: every vertex is white.
  EXPECT_EQ(m.colors[1], Vec4(1, 1, 1));
}

TEST(MeshFiles, TextFormatLines)
{
  struct Case
  {
    const char *name;
    std::string text;
    bool ok;
    int nv;
    Faces faces;
  };
  // Unlike OBJ, a text line with too few fields refuses the whole file. Unknown tags are skipped
  // and face fields beyond three are dropped. A face may come before the vertices it names.
  const std::vector<Case> cases = {
      {"other lines ignored", "v 0 0 0\nx junk\nf 0 0 0\n", true, 1, {{0, 0, 0}}},
      {"short vertex", "v 0 0\n", false, 0, {}},
      {"short face", "v 0 0 0\nf 0 1\n", false, 0, {}},
      {"long face", tri + "f 0 1 2 3\n", true, 3, {{0, 1, 2}}},
      {"short normal", tri + "n 1 2\n", false, 0, {}},
      {"short colour", tri + "c 1\n", false, 0, {}},
      {"short texcoord", tri + "t 1\n", false, 0, {}},
      {"any order", "f 2 1 0\n" + tri + "n 0 0 1\n", true, 3, {{2, 1, 0}}},
      {"empty", "", true, 0, {}},
      // Indices are plain decimal and counted from 0; outside the vertices they are refused.
      {"index past the end", tri + "f 0 1 3\n", false, 0, {}},
      {"negative index", tri + "f 0 -1 2\n", false, 0, {}},
  };
  for(const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = write_file("in.msh", c.text);
    Mesh m = sentinel();
    EXPECT_EQ(load(m, path, false), c.ok);
    if(!c.ok)
    {
      expect_sentinel(m);
      continue;
    }
    EXPECT_EQ(m.nv, c.nv);
    EXPECT_EQ(faces_of(m), c.faces);
  }
}

TEST(MeshFiles, ReadErrorsLeaveTheMeshAlone)
{
  // A folder opens for reading but every read of it fails: that is no
  // file read to its end, so nothing may replace the mesh.
  const std::string folder = testing::TempDir();
  // Both readers are handed the temporary folder itself; each must return false and keep the
  // sentinel.
  for(bool obj : {true, false})
  {
    SCOPED_TRACE(obj ? "OBJ" : "text");
    Mesh m = sentinel();
    EXPECT_FALSE(load(m, folder, obj));
    expect_sentinel(m);
  }
}

TEST(MeshFiles, TextFormatRoundTripsToSixSignificantDigits)
{
  Mesh m;
  // Very small, very large, negative and non-round values push the six-digit text precision; each
  // texture coordinate gives only two components.
  m.build({Vec4(1.2345678f, -0.000123456789f, 12345.678f), Vec4(1e-7f, 3e8f, -2.5f), Vec4(0, 1, 0)},
          {Vec4(0.1f, 0.2f, 0.3f), Vec4(0, 0, 1), Vec4(0.7071068f, 0, -0.7071068f)},
          {Vec4(0.25f, 0.5f, 0.75f), Vec4(1, 0, 0), Vec4(0.333333333f, 0.1f, 0.9f)},
          {Vec4(0.5f, 0.125f), Vec4(1.75f, 0), Vec4(0.9999999f, 2)}, {{0, 1, 2}, {2, 1, 0}});
  m.colors[0].w = 0.25f;  // alpha is not written
  const std::string path = temp_path("round.msh");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(m.save_MSH(path.c_str()));
  // The saver prints this exact line on success.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\tMESH: Saving " + path + "... done...\n");

  Mesh back;
  ASSERT_TRUE(load(back, path, false));
  ASSERT_EQ(back.nv, 3);
  EXPECT_EQ(faces_of(back), faces_of(m));
  // Relative tolerance 5e-6 is half a unit in the sixth significant digit: 12345.678 written as
  // 12345.7 is off by 0.022, under 12345.678 * 5e-6 = 0.0617. The 1e-30 term only keeps the bound
  // positive, so an expected 0 must come back as 0.
  auto near6 = [](float a, float b) { EXPECT_NEAR(a, b, std::fabs(b) * 5e-6f + 1e-30f) << a << " vs " << b; };
  for(std::size_t i = 0; i < 3; ++i)
  {
    near6(back.vertices[i].x, m.vertices[i].x);
    near6(back.vertices[i].y, m.vertices[i].y);
    near6(back.vertices[i].z, m.vertices[i].z);
    near6(back.colors[i].x, m.colors[i].x);
    near6(back.colors[i].z, m.colors[i].z);
    // Alpha is not written, so every vertex reads back with alpha 1 whatever it held.
    EXPECT_EQ(back.colors[i].w, 1.0f);
    near6(back.normals[i].x, m.normals[i].x);
    near6(back.normals[i].z, m.normals[i].z);
    near6(back.texcoords[i].x, m.texcoords[i].x);
    near6(back.texcoords[i].y, m.texcoords[i].y);
  }
}

TEST(MeshFiles, TextFormatLayoutAndMissingTexcoords)
{
  Mesh m;
  m.build({Vec4(0.5f, 1, 2), Vec4(3, 4, 5), Vec4(6, 7, 8.25f)}, {}, {}, {}, {{0, 1, 2}});
  // An extracted surface holds no texture coordinates until they are computed.
  m.texcoords.clear();
  const std::string path = temp_path("layout.msh");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(m.save_MSH(path.c_str()));
  // Captured only to keep the console quiet.
  testing::internal::GetCapturedStdout();
  // Each vertex is written as four lines, v, t, n, c, followed by 0-based faces; without texcoords
  // the t line is 0 0, the unset normals are 0 0 0 and the default colour is white.
  EXPECT_EQ(read_file(path),
            "v 0.5 1 2\nt 0 0\nn 0 0 0\nc 1 1 1\n"
            "v 3 4 5\nt 0 0\nn 0 0 0\nc 1 1 1\n"
            "v 6 7 8.25\nt 0 0\nn 0 0 0\nc 1 1 1\n"
            "f 0 1 2\n");
}

TEST(MeshFiles, NodeList)
{
  Mesh m;
  m.build({Vec4(0.5f, 1, 2), Vec4(3, 4, 5)}, {}, {}, {}, {{0, 1, 1}});
  const std::string path = temp_path("nodes.txt");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(m.save_nodes(path.c_str()));
  // The node writer prints the vertex count and the face count before its saving message.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "2\n1\n\tMESH: Saving " + path + "... done...\n");
  // Nodes are numbered from 1 and only x and y are written; the face {0, 1, 1} comes out 1-based
  // as 1 2 2. The double spaces and the space after the triangle count are part of the expected
  // bytes.
  EXPECT_EQ(read_file(path), "Nodes:  2\n1 0.5 1\n2 3 4\nTriangles:  1 \n1 2 2\n");
}

TEST(MeshFiles, ObjWriterRepeatsVertexNumbersAndReadsBack)
{
  Mesh m;
  m.build({Vec4(0, 0, 0), Vec4(1.5f, 0, 0), Vec4(0, 1, -2)}, {}, {}, {}, {{0, 1, 2}});
  const std::string path = temp_path("out.obj");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(m.save_OBJ(path.c_str()));
  // The expected console text holds four progress steps, 25% to 100%, even for a single face.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nSaving Mesh Object: (filename: '" + path + "', nv: 3, nf: 1)\n"
            "\r\r 25.0%\r\r 50.0%\r\r 75.0%\r\r 100.0%\n");
  // Faces are written 1-based, with the vertex number repeated in the texture slot and the normal
  // slot left empty.
  EXPECT_EQ(read_file(path), "v 0 0 0\nv 1.5 0 0\nv 0 1 -2\nf 1/1/ 2/2/ 3/3/\n");

  Mesh big;
  std::vector<Vec4> v;
  Faces f;
  // 50 vertices and 48 faces, each built from three consecutive vertices. Every coordinate has at
  // most six significant digits (the largest is 1200.5), so the written text must read back
  // exactly.
  for(int i = 0; i < 50; ++i)
  {
    v.push_back(Vec4(static_cast<float>(i), static_cast<float>(i * i) * 0.5f, -static_cast<float>(i) / 8.0f));
    if(i >= 2)
    {
      f.push_back({i, i - 1, i - 2});
    }
  }
  big.build(v, {}, {}, {}, f);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(big.save_OBJ(path.c_str()));
  testing::internal::GetCapturedStdout();
  Mesh back;
  ASSERT_TRUE(load(back, path, true));
  ASSERT_EQ(back.nv, 50);
  EXPECT_EQ(faces_of(back), f);
  for(std::size_t i = 0; i < 50; ++i)
  {
    EXPECT_EQ(back.vertices[i], big.vertices[i]) << i;
  }
}

TEST(MeshFiles, WritersRefuseEmptyMeshesAndUncreatableFiles)
{
  Mesh none;
  Mesh no_faces;
  no_faces.build({Vec4(1, 2, 3)}, {}, {}, {}, {});
  // A mesh with no vertices and one with a vertex but no faces are both refused by every writer,
  // and no file is created; only save_OBJ prints its header before refusing.
  for(Mesh *m : {&none, &no_faces})
  {
    const std::string path = temp_path("empty");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m->save_MSH(path.c_str()));
    EXPECT_FALSE(m->save_nodes(path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m->save_OBJ(path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nSaving Mesh Object: (filename: '" + path + "', nv: " +
                                                          std::to_string(m->nv) + ", nf: 0)\n");
    EXPECT_FALSE(exists(path));
  }

  Mesh m;
  m.build({Vec4(0, 0, 0), Vec4(1, 0, 0), Vec4(0, 1, 0)}, {}, {}, {}, {{0, 1, 2}});
  // The folder does not exist, so the open itself fails.
  const std::string bad = testing::TempDir() + "no/such/folder/mesh.out";
  // /dev/full opens but refuses every byte: the writes fail, not the open.
  std::vector<std::string> paths = {bad};
  // /dev/full is added only where it exists and is writable.
  if(access("/dev/full", W_OK) == 0)
  {
    paths.push_back("/dev/full");
  }
  using Writer = bool (Mesh::*)(const char *);
  for(const std::string &path : paths)
  {
    // Each writer is called through a member pointer, so one loop applies the same expectations to
    // all three.
    for(Writer w : {&Mesh::save_MSH, &Mesh::save_nodes, &Mesh::save_OBJ})
    {
      SCOPED_TRACE(path);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      EXPECT_FALSE((m.*w)(path.c_str()));
      const std::string out = testing::internal::GetCapturedStdout();
      // A failed open and failed writes both produce this same stderr line.
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Creating File: " + path + "\n");
      // No success message may follow a failure, and when the open failed no progress percentage
      // may appear either.
      EXPECT_EQ(out.find("done"), std::string::npos);
      if(path == bad)
      {
        EXPECT_EQ(out.find("%"), std::string::npos);
      }
    }
  }
}

TEST(MeshFiles, ScrambledFilesGiveALinkedMeshOrLeaveItAlone)
{
  // Well-formed lines of both formats mixed with broken ones: random tags,
  // fields, separators, lengths and a last line without its line end.
  const std::vector<std::string> good = {"v 0 0 0", "v 1 0 0", "v 0 1 0", "v 1 1 1", "vn 0 0 1", "vt 0.5 1",
                                         "n 0 0 1", "c 1 0 0", "t 0 1", "f 1 2 3", "f 3/1/1 1/2/2 2/3/3",
                                         "f 1//1 2//2 4//3", "f 2/1/ 3/3/ 1/2/", "f 1// 2// 3//", "f 0 1 2",
                                         "f 2 1 0 3"};
  const std::vector<std::string> tags = {"v ", "vn ", "vt ", "f ", "n ", "c ", "t ", "# ", "v", "f"};
  const std::vector<std::string> numbers = {"0", "1", "2", "-1", "0x1", "010", "4294967297", "1e39", "nan", "-0.5"};
  const std::vector<std::string> after = {"", "", "/", "//", "/2/", "/1", "x"};
  // Fixed seed, so each run builds the same 400 files and a failing round can be reproduced from
  // its number.
  std::mt19937 rng(20261216);
  // Picks one entry of the list uniformly.
  auto any = [&rng](const std::vector<std::string> &from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  };
  // Gives an integer from 0 to n - 1.
  auto below = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  int with_faces = 0;
  for(int round = 0; round < 400; ++round)
  {
    std::string text;
    // Up to 15 lines; three in four are taken whole from good, the rest are built from a random
    // tag and up to four random fields.
    for(int line = below(16); line > 0; --line)
    {
      if(below(4))
      {
        text += any(good);
      }
      else
      {
        text += any(tags);
        for(int field = below(5); field > 0; --field)
        {
          // One separator in eight is a run of 0 to 89 spaces, enough to push a line past 79
          // characters.
          text += any(numbers) + any(after) + (below(8) ? " " : std::string(static_cast<std::size_t>(below(90)), ' '));
        }
      }
      // Only the last line (line == 1) can lose its line end, with a chance of 1 in 20.
      if(below(20) || line > 1)
      {
        text += "\n";
      }
    }
    const std::string path = write_file("scrambled", text);
    // The same text is given to both readers.
    for(bool obj : {true, false})
    {
      SCOPED_TRACE(testing::Message() << "round " << round << (obj ? " OBJ" : " text"));
      Mesh m = sentinel();
      if(!load(m, path, obj))
      {
        expect_sentinel(m);
        continue;
      }
      // Any successful read must leave a consistent mesh: a vertex count matching the array, each
      // index in range and each pointer linked to its index.
      ASSERT_EQ(static_cast<int>(m.vertices.size()), m.nv);
      with_faces += m.nf > 0 ? 1 : 0;
      for(const Triangle &t : m.faces)
      {
        for(int k = 0; k < 3; ++k)
        {
          ASSERT_GE(t.idx[k], 0);
          ASSERT_LT(t.idx[k], m.nv);
          ASSERT_EQ(t.v[k], &m.vertices[static_cast<std::size_t>(t.idx[k])]);
        }
      }
    }
  }
  // The mix must reach the face paths, not only the refusals.
  EXPECT_GT(with_faces, 20);
}

// A file with more vertices or faces than a mesh may hold is refused, with
// a message, at the first one too many (the limit lowered to 3 so as to
// reach it); the mesh keeps what it held.
TEST(MeshFiles, FilesWithMoreThanAMeshHoldsAreRefused)
{
  // Three faces under a limit of 3 are allowed; a fourth vertex or a fourth face refuses the file.
  const std::string faces3 = "f 1 2 3\nf 3 2 1\nf 1 3 2\n", msh_faces3 = "f 0 1 2\nf 2 1 0\nf 0 2 1\n";
  const struct
  {
    const char *what;
    bool obj;
    std::string text;
    bool read;
  } cases[] = {
    {"OBJ at the limit", true, tri + faces3, true},
    {"OBJ, a vertex too many", true, tri + "v 1 1 0\nf 1 2 3\n", false},
    {"OBJ, a face too many", true, tri + faces3 + "f 2 1 3\n", false},
    {"text at the limit", false, tri + msh_faces3, true},
    {"text, a vertex too many", false, tri + "v 1 1 0\nf 0 1 2\n", false},
    {"text, a face too many", false, tri + msh_faces3 + "f 1 0 2\n", false},
  };
  for(const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::string path = write_file(c.obj ? "many.obj" : "many.msh", c.text);
    Mesh m = sentinel();
    bool read = false;
    std::string out;
    {
      // The limit object exists only within this block, so the checks below run after it is gone.
      MeshCountLimit limit(3);
      out = captured([&]() { read = c.obj ? m.load_OBJ(path.c_str()) : m.load_MSH(path.c_str()); });
    }
    EXPECT_EQ(read, c.read);
    // The refusal message names the path, the limit and which reader refused.
    const std::string said = "ERROR: " + path + " holds more than 3 vertices or faces... [Mesh::load_" +
                             (c.obj ? "OBJ" : "MSH") + "()]\n";
    EXPECT_EQ(out, "Opening: " + path + "\n" + (c.read ? "" : said));
    if(c.read)
      EXPECT_EQ(m.nf, 3);
    else
      expect_sentinel(m);
  }
}

// Each allocation of a read failing in turn: the reader gives the file's
// mesh or, with a message, false and the mesh as it was; nothing is thrown.
TEST(MeshFiles, EveryFailedAllocationOfAReadLeavesTheMeshAlone)
{
  for(bool obj : {true, false})
  {
    SCOPED_TRACE(obj ? "OBJ" : "text");
    const std::string path = write_file(obj ? "a.obj" : "a.msh", tri + (obj ? "f 1 2 3\nf 3 2 1\n" : "f 0 1 2\nf 2 1 0\n"));
    // n is the allocation made to fail: the loop tries 1, 2, 3 and so on until the read no longer
    // reaches the nth allocation.
    long n = 1;
    for(;; ++n)
    {
      Mesh m = sentinel();
      bool threw = false, read = false;
      long made = 0;
      const std::string out = captured([&]() {
        failing_new::Guard g(n);
        try
        {
          read = obj ? m.load_OBJ(path.c_str()) : m.load_MSH(path.c_str());
        }
        catch(...)
        {
          threw = true;
        }
        made = g.count();
      });
      // No exception may leave the reader, whichever allocation fails.
      ASSERT_FALSE(threw) << "allocation " << n;
      if(read)
      {
        EXPECT_EQ(faces_of(m), (Faces{{0, 1, 2}, {2, 1, 0}}));
      }
      else
      {
        EXPECT_NE(out.find("ERROR: not enough memory"), std::string::npos) << "allocation " << n;
        expect_sentinel(m);
      }
      // Fewer allocations than n means the failure never fired, so the read must succeed and every
      // failing position has now been tried.
      if(made < n)
      {
        EXPECT_TRUE(read);
        break;
      }
      // Otherwise the nth allocation did fail, so the read must report it.
      EXPECT_FALSE(read) << "allocation " << n;
    }
    // Breaking only once n exceeds the allocation count means the read made at least five
    // allocations, so several failure points were stepped through.
    EXPECT_GT(n, 5);
  }
}

TEST(MeshFilesDeathTest, ReadersEndTheProcessWhenTheFileCannotBeOpened)
{
  const std::string path = testing::TempDir() + "no_such_mesh_file.obj";
  // No terminal for the pause to wait on.
  auto quiet = [] { (void)std::freopen("/dev/null", "r", stdin); };
  Mesh m;
  // Each reader must end the child process with code 1 and its own error text naming the path.
  EXPECT_EXIT((quiet(), m.load_OBJ(path.c_str())), testing::ExitedWithCode(1), "ERROR: Opening File: " + path);
  EXPECT_EXIT((quiet(), m.load_MSH(path.c_str())), testing::ExitedWithCode(1), "ERROR Opening File: " + path);
}
