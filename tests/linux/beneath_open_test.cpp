#include "platform/linux/beneath_open.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "tests/linux/in_child.h"
#include "tests/linux/refuse_openat2.h"
#include "tests/linux/temp_folder.h"

namespace {

// Inside: a/b/c; a link inside (a/in -> b) and links out (a/out -> the
// outside folder, absolute and relative). The outside folder lies where a
// broken containment would reach it.
struct Fixture {
    TempFolder temp;
    UniqueFd top;

    Fixture()
    {
        temp.addFolder("top/a/b/c");
        temp.addFile("outside/acad.lsp");
        symlink("b", (temp / "top/a/in").c_str());
        symlink((temp / "outside").c_str(), (temp / "top/a/out").c_str());
        symlink("../../outside", (temp / "top/a/up").c_str());
        top = UniqueFd(open((temp / "top").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
};

struct OpenCase {
    const char* below;
    int error;  // 0: opens
};

void checkContainment(const Fixture& fixture)
{
    const OpenCase cases[] = {
        {"", 0},
        {"a", 0},
        {"a/b/c", 0},
        // No link is followed, even one that stays inside: the kernel
        // refuses it as a link (ELOOP) or as no folder (ENOTDIR).
        {"a/in", ELOOP},
        {"a/out", ELOOP},
        {"a/up", ELOOP},
        {"a/in/c", ELOOP},
        {"a/out/x", ELOOP},
        {"missing", ENOENT},
        {"..", -1},
    };
    for (const OpenCase& row : cases) {
        SCOPED_TRACE(row.below);
        errno = 0;
        const UniqueFd opened = openFolderBeneath(fixture.top.get(), row.below, {});
        if (row.error == 0) {
            EXPECT_TRUE(opened.valid()) << std::strerror(errno);
        } else {
            EXPECT_FALSE(opened.valid());
            const int error = errno;
            if (row.error == ELOOP) {
                EXPECT_TRUE(error == ELOOP || error == ENOTDIR) << std::strerror(error);
            } else if (row.error > 0) {
                EXPECT_EQ(error, row.error) << std::strerror(error);
            }
        }
    }
}

TEST(BeneathOpen, NoLinkAndNoDotDotLeadsOutOfTheFolder)
{
    const Fixture fixture;
    ASSERT_TRUE(fixture.top.valid());
    checkContainment(fixture);
}

// Runs `check` in a child process where openat2 answers ENOSYS, as on a
// kernel older than 5.6; the child's exit code is the number of failures.
int failuresWithoutOpenat2(const std::function<void()>& check)
{
    const pid_t child = fork();
    if (child == 0) {
        if (!refuseOpenat2()) _exit(100);
        check();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(BeneathOpen, WithoutOpenat2EachNameIsOpenedOnItsOwnAndNoLinkIsFollowed)
{
    const Fixture fixture;
    ASSERT_TRUE(fixture.top.valid());
    EXPECT_EQ(failuresWithoutOpenat2([&] {
                  checkContainment(fixture);
                  EXPECT_TRUE(openingPartByPart());
              }),
              0);
    EXPECT_FALSE(openingPartByPart());
}

// A path far longer than the kernel takes in one call.
TEST(BeneathOpen, APathOfAnyLengthIsOpened)
{
    TempFolder temp;
    const UniqueFd top(open(temp.path().c_str(), O_RDONLY | O_DIRECTORY));
    // Made a folder at a time: no path of it is ever given whole.
    std::string below;
    UniqueFd deepest(fcntl(top.get(), F_DUPFD_CLOEXEC, 0));
    const std::string name(200, 'x');
    while (below.size() < 9000) {
        ASSERT_EQ(mkdirat(deepest.get(), name.c_str(), 0755), 0);
        deepest = UniqueFd(openat(deepest.get(), name.c_str(), O_RDONLY | O_DIRECTORY));
        below += (below.empty() ? "" : "/") + name;
    }
    UniqueFd(openat(deepest.get(), "acad.lsp", O_CREAT | O_WRONLY, 0644));
    const UniqueFd deep = openFolderBeneath(top.get(), below, {});
    ASSERT_TRUE(deep.valid()) << std::strerror(errno);
    struct stat status {};
    EXPECT_EQ(fstatat(deep.get(), "acad.lsp", &status, 0), 0);

    EXPECT_EQ(failuresWithoutOpenat2([&] { EXPECT_TRUE(openFolderBeneath(top.get(), below, {}).valid()); }), 0);
}

TEST(BeneathOpen, OneFileSystemStopsAtAMountBelowTheFolder)
{
    TempFolder temp;
    temp.addFolder("top/mounted");
    if (mount("cadclean-test", (temp / "top/mounted").c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root): " << std::strerror(errno);
    temp.addFolder("top/mounted/inner");
    const UniqueFd top(open((temp / "top").c_str(), O_RDONLY | O_DIRECTORY));

    EXPECT_TRUE(openFolderBeneath(top.get(), "mounted/inner", {}).valid());
    EXPECT_FALSE(openFolderBeneath(top.get(), "mounted/inner", {.oneFileSystem = true}).valid());
    EXPECT_EQ(errno, EXDEV);
    EXPECT_EQ(failuresWithoutOpenat2([&] {
                  EXPECT_FALSE(openFolderBeneath(top.get(), "mounted", {.oneFileSystem = true}).valid());
                  EXPECT_EQ(errno, EXDEV);
              }),
              0);
    umount2((temp / "top/mounted").c_str(), MNT_DETACH);
}

} // namespace

namespace {

// A refusal of the call itself, of any kind, is found on the top folder
// and sends every open part by part; a refusal by the folder is not one.
TEST(BeneathOpen, AnyRefusalOfOpenat2ItselfFallsBackOnce)
{
    const Fixture fixture;
    ASSERT_TRUE(fixture.top.valid());
    EXPECT_EQ(checkOpenat2(fixture.top.get(), {}), 0);
    EXPECT_FALSE(openingPartByPart());
    for (const int refusal : {ENOSYS, EPERM}) {
        SCOPED_TRACE(std::strerror(refusal));
        EXPECT_EQ(failuresInChild({.refuseOpenat2With = refusal}, [&] {
                      EXPECT_EQ(checkOpenat2(fixture.top.get(), {.oneFileSystem = true}), refusal);
                      EXPECT_TRUE(openingPartByPart());
                      EXPECT_EQ(checkOpenat2(fixture.top.get(), {}), 0);
                      checkContainment(fixture);
                  }),
                  0);
    }
}

// Staying on one file system leaves a bind mount of the same file system
// alone too, where the device number does not change.
TEST(BeneathOpen, OneFileSystemStopsAtABindMountOfTheSameFileSystem)
{
    TempFolder temp;
    temp.addFolder("top/source/inner");
    temp.addFolder("top/bound");
    for (const int refusal : {0, ENOSYS}) {
        SCOPED_TRACE(refusal);
        const int failures = failuresInChild({.refuseOpenat2With = refusal, .privateMounts = true}, [&] {
            if (mount((temp / "top/source").c_str(), (temp / "top/bound").c_str(), nullptr, MS_BIND, nullptr) != 0)
                _exit(childCannotMount);
            const UniqueFd top(open((temp / "top").c_str(), O_RDONLY | O_DIRECTORY));
            EXPECT_TRUE(openFolderBeneath(top.get(), "bound/inner", {}).valid());
            EXPECT_TRUE(openFolderBeneath(top.get(), "source/inner", {.oneFileSystem = true}).valid());
            errno = 0;
            EXPECT_FALSE(openFolderBeneath(top.get(), "bound/inner", {.oneFileSystem = true}).valid());
            EXPECT_EQ(errno, EXDEV);
        });
        if (failures == childCannotMount) GTEST_SKIP() << "no mount namespace of its own here (needs root)";
        EXPECT_EQ(failures, 0);
    }
}

} // namespace
