// Opening a file to read it whole: a file under a lease is waited for, and a read that meets the
// file's end early fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "LeaseHolder.h"
#include "TempFolder.h"
#include "fileio/RegularFile.h"

namespace typecove_test {
namespace {

TEST(RegularFile, FileUnderALeaseIsWaitedForUntilTheLeaseIsGivenUp) {
  TempFolder work;
  const std::string path = work.file("Leased");
  writeBytes(path, "the leased file's bytes");
  LeaseHolder holder;
  if (!holder.start(path)) GTEST_SKIP() << "no lease can be taken here";

  struct stat info;
  const int fd = fileio::openRegularFile(path, info);
  ASSERT_GE(fd, 0) << "refused at once: " << std::strerror(errno);
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  EXPECT_TRUE(fileio::readAll(fd, &bytes[0], bytes.size()));
  ::close(fd);
  EXPECT_EQ(bytes, "the leased file's bytes");
}

// Sized from the file, a read of one byte more meets the end first: that is no whole read.
TEST(RegularFile, ReadAllFailsWhenTheFileEndsBeforeTheSizeAsked) {
  TempFolder work;
  const std::string path = work.file("Short");
  writeBytes(path, "12345");
  struct stat info;
  const int fd = fileio::openRegularFile(path, info);
  ASSERT_GE(fd, 0);
  char bytes[6] = {};
  EXPECT_FALSE(fileio::readAll(fd, bytes, sizeof bytes));
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  EXPECT_TRUE(fileio::readAll(fd, bytes, 5));
  EXPECT_EQ(std::string(bytes, 5), "12345");
  EXPECT_TRUE(fileio::readAll(fd, bytes, 0));
  ::close(fd);
}

}  // namespace
}  // namespace typecove_test
