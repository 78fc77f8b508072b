// Gives the test binary the one QApplication that players and widgets need, for the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class QApplicationEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

  private:
    char programName_[16] = "player_tests";
    int argc_ = 1;
    char* argv_[2] = {programName_, nullptr};
    std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QApplicationEnvironment);

}  // namespace
