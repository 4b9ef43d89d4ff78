// The converter's work under a per-process address-space limit
// (RLIMIT_AS, as "ulimit -v" and batch schedulers set it).  Every byte
// mapped counts there, touched or not, so the workers must not grow the
// address space by more than they use, and a limit that leaves room for
// fewer of them must still convert.  Each run is the converter's work on one
// file in a program of its own (drivers/convert_with_workers.cpp), with the
// default worker count (one per core) and with 64 workers asked for, as on
// a 64-core node.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ChildProcess.h"
#include "Sanitized.h"
#include "UByteVolumeFile.h"

namespace {

const char *const kDriver = WLZ_CONVERT_DRIVER;

struct Outcome
{
  TimedRun run;
  long peak_kb = -1;                // the driver's VmPeak, when it finished
  std::vector<QByteArray> slices;  // the slice files, in name order
  bool converted() const { return run.status == 0 && !slices.empty(); }
};

class AddressSpace : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    dir_ = new QTemporaryDir();
    ASSERT_TRUE(dir_->isValid());
    ASSERT_TRUE(write_volume(file(), 256, 256, 96));
  }
  static void TearDownTestSuite()
  {
    delete dir_;
    dir_ = nullptr;
  }

  static std::string file() { return (dir_->path() + "/v.wlz").toStdString(); }

  // 256 x 256 x 96 unsigned bytes, a 6 MB file: smooth shades that change
  // from plane to plane, so that every slice differs and encodes quickly.
  static bool write_volume(const std::string &path, int x, int y, int z)
  {
    std::vector<unsigned char> block(static_cast<std::size_t>(x) * y * z);
    for(int k = 0; k < z; ++k)
      for(int j = 0; j < y; ++j)
        for(int i = 0; i < x; ++i)
          block[(static_cast<std::size_t>(k) * y + j) * x + i] = static_cast<unsigned char>((i / 4 + j / 8 + 3 * k) & 0xff);
    return write_ubyte_volume(path, x, y, z, block);
  }

  // In a child before it runs the driver: a mount namespace of its own
  // whose /proc is an empty folder, as in a sandbox or chroot without it.
  // False when the system lets it make no such namespace.
  static bool hide_proc()
  {
    if(unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return false;
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/proc", "tmpfs", 0, "size=16k") == 0 && access("/proc/self/statm", F_OK) != 0;
  }
  static const int kNoNamespace = 125;

  // The work with `workers` (0: one per core) under a limit of `kb` KB
  // (0: none), into a folder of its own; without /proc when asked.
  static Outcome convert(int workers, long kb, bool without_proc = false)
  {
    static std::atomic<int> serial(0);
    const QString out = dir_->path() + "/out" + QString::number(serial++);
    Outcome r;
    if(!QDir().mkpath(out))
      return r;
    const std::string n = std::to_string(workers), in = file(), to = out.toStdString();
    r.run = run_timed(
        [&]() {
          const rlim_t bytes = static_cast<rlim_t>(kb) * 1024;
          const rlimit lim{bytes, bytes};
          if(without_proc && !hide_proc())
            _exit(kNoNamespace);
          if(kb == 0 || setrlimit(RLIMIT_AS, &lim) == 0)
            execl(kDriver, kDriver, n.c_str(), in.c_str(), to.c_str(), static_cast<char *>(nullptr));
        },
        120);
    const std::size_t at = r.run.out.rfind("peak ");
    if(at != std::string::npos)
      r.peak_kb = std::atol(r.run.out.c_str() + at + 5);
    QDir d(out);
    for(const QString &name : d.entryList(QDir::Files, QDir::Name))
    {
      QFile f(d.filePath(name));
      if(f.open(QIODevice::ReadOnly))
        r.slices.push_back(f.readAll());
    }
    d.removeRecursively();
    return r;
  }

  // Each of `limits` (KB) converted with `workers`, several at once.
  static std::vector<Outcome> convert_under(int workers, const std::vector<long> &limits, bool without_proc = false)
  {
    std::vector<Outcome> runs(limits.size());
    std::atomic<std::size_t> next(0);
    std::vector<std::thread> pool;
    const unsigned hw = std::max(2u, std::thread::hardware_concurrency());
    for(unsigned t = 0; t < hw; ++t)
      pool.emplace_back([&]() {
        for(std::size_t i; (i = next++) < limits.size();)
          runs[i] = convert(workers, limits[i], without_proc);
      });
    for(std::thread &t : pool)
      t.join();
    return runs;
  }

  // The lowest limit (KB) at which the file converts with `asked`
  // workers, in steps of 1 MB from 40 MB; 0 when none up to 400 MB does.
  static long lowest_limit(int asked)
  {
    std::vector<long> low;
    for(long mb = 40; mb <= 400; mb += 1)
      low.push_back(mb * 1024);
    for(std::size_t i = 0; i < low.size(); i += 16)
    {
      const std::vector<long> batch(low.begin() + static_cast<long>(i),
                                    low.begin() + static_cast<long>(std::min(low.size(), i + 16)));
      const std::vector<Outcome> runs = convert_under(asked, batch);
      for(std::size_t j = 0; j < runs.size(); ++j)
        if(runs[j].converted())
          return batch[j];
    }
    return 0;
  }

  // Each of `limits` (KB) whose run did not give the slices `want`, as a
  // failure (the first five in full); `how` says how the runs were made.
  static void expect_every_limit(const std::vector<long> &limits, const std::vector<Outcome> &runs,
                                 const std::vector<QByteArray> &want, const std::string &how)
  {
    int failed = 0;
    for(std::size_t i = 0; i < runs.size(); ++i)
    {
      const Outcome &r = runs[i];
      if(r.converted() && r.slices == want)
        continue;
      if(++failed <= 5)
        ADD_FAILURE() << "limit " << limits[i] << " KB " << how << ": status " << r.run.status << ", signal "
                      << r.run.signal << ", " << r.slices.size() << " slices" << (r.converted() ? " that differ" : "")
                      << "\n"
                      << r.run.out.substr(r.run.out.size() > 400 ? r.run.out.size() - 400 : 0);
    }
    EXPECT_EQ(failed, 0) << "of " << runs.size() << " limits from " << limits.front() << " KB to " << limits.back()
                         << " KB " << how;
  }

  static int workers_of(int asked)
  {
    return asked > 0 ? asked : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  }

  static QTemporaryDir *dir_;
};

QTemporaryDir *AddressSpace::dir_ = nullptr;

// Every worker asked for runs, without a limit and under a wide one, and
// the address space grows by what each uses (its stack and its slice), not
// by a heap reserved for each thread: at most 100 MB and 12 MB per worker.
TEST_F(AddressSpace, ThePeakGrowsByWhatEachWorkerUses)
{
  if(kAddressSanitized)
    GTEST_SKIP() << "the address sanitizer's shadow memory is no measure of the converter's";
  const Outcome one = convert(1, 0);
  ASSERT_TRUE(one.converted()) << one.run.out;
  ASSERT_EQ(one.slices.size(), 96u);
  for(long kb : {0L, 4L << 20})
    for(int asked : {0, 64})
    {
      const int workers = workers_of(asked);
      SCOPED_TRACE(std::to_string(workers) + " workers, " + (kb ? std::to_string(kb) + " KB limit" : "no limit"));
      const Outcome r = convert(asked, kb);
      ASSERT_TRUE(r.converted()) << r.run.out;
      EXPECT_EQ(r.slices, one.slices);
      ASSERT_GT(r.peak_kb, 0);
      const long long bound = 100000000LL + 12000000LL * workers;
      EXPECT_LE(r.peak_kb * 1024LL, bound) << "peak " << r.peak_kb << " KB";
    }
}

// From the lowest limit at which the file converts up to four times that,
// in steps of 2 MB, every run converts, with the same slices as one worker
// without a limit: the workers that a limit leaves no room for are not
// started, and the work goes on with those that fit.
TEST_F(AddressSpace, AFileThatConvertsAtOneLimitConvertsAtEveryHigherOne)
{
  if(kAddressSanitized)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than these limits leave";
  const Outcome one = convert(1, 0);
  ASSERT_TRUE(one.converted()) << one.run.out;
  for(int asked : {0, 64})
  {
    SCOPED_TRACE(std::to_string(workers_of(asked)) + " workers asked for");
    const long lowest = lowest_limit(asked);
    ASSERT_GT(lowest, 0) << "no limit up to 400 MB converted the file";
    std::vector<long> limits;
    for(long kb = lowest; kb <= 4 * lowest; kb += 2048)
      limits.push_back(kb);
    expect_every_limit(limits, convert_under(asked, limits), one.slices,
                       "(the lowest that converts: " + std::to_string(lowest) + " KB)");
  }
}

// Where /proc cannot be read (a sandbox or a chroot without it), the room
// that the limit leaves is found all the same: with 64 workers asked for,
// the file converts at every limit from 1 MB above the lowest at which it
// converts with /proc up to twice that, with the one-worker slices.
TEST_F(AddressSpace, WithoutProcTheFileConvertsWhereItConvertsWithIt)
{
  if(kAddressSanitized)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than these limits leave";
  const Outcome hidden = convert(1, 0, true);
  if(hidden.run.status == kNoNamespace)
    GTEST_SKIP() << "this system lets the test make no mount namespace in which to hide /proc";
  ASSERT_TRUE(hidden.converted()) << hidden.run.out;
  EXPECT_NE(hidden.run.out.find("peak -1"), std::string::npos) << "/proc was readable: " << hidden.run.out;
  const Outcome one = convert(1, 0);
  ASSERT_TRUE(one.converted()) << one.run.out;
  EXPECT_EQ(hidden.slices, one.slices);
  const long lowest = lowest_limit(64);
  ASSERT_GT(lowest, 0) << "no limit up to 400 MB converted the file";
  std::vector<long> limits;
  for(long kb = lowest + 1024; kb <= 2 * lowest; kb += 2048)
    limits.push_back(kb);
  expect_every_limit(limits, convert_under(64, limits, true), one.slices,
                     "without /proc (the lowest with it: " + std::to_string(lowest) + " KB)");
}

}  // namespace
