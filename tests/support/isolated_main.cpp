// A main for tests that need a process each. ctest gives them that; this does the same for a program run by hand.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Runs the program again for each selected test, when there are several.
class OneProcessPerTest : public testing::EmptyTestEventListener {
 public:
  explicit OneProcessPerTest(std::string program) : program_(std::move(program)) {}

  // Called once the filter has been applied and before any test runs.
  void OnTestProgramStart(const testing::UnitTest& tests) override {
    if (tests.test_to_run_count() <= 1) return;
    int failed = 0;
    for (int s = 0; s < tests.total_test_suite_count(); ++s) {
      const testing::TestSuite& suite = *tests.GetTestSuite(s);
      for (int t = 0; t < suite.total_test_count(); ++t) {
        if (suite.GetTestInfo(t)->should_run()) failed += !Passes(*suite.GetTestInfo(t));
      }
    }
    std::printf("%d passed, %d failed\n", tests.test_to_run_count() - failed, failed);
    std::exit(failed == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
  }

 private:
  bool Passes(const testing::TestInfo& test) const {
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    const std::string filter = "--gtest_filter=" + name;
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) _exit(execlp(program_.c_str(), program_.c_str(), filter.c_str(), "--gtest_brief=1", nullptr));
    int status = 0;
    return waitpid(child, &status, 0) == child && status == 0;
  }

  std::string program_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new OneProcessPerTest(argv[0]));
  return RUN_ALL_TESTS();
}
