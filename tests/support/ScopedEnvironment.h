#pragma once
// Environment variables set for as long as a test (or a fixture it owns) lives, each put back as
// it was before the first change made through this object: its old value, or no variable at all.
// A test that points the working folders somewhere of its own thus leaves the next test of the
// same process the environment it found. Set and restore only while no other thread reads the
// environment (no export running).
#include <map>
#include <optional>
#include <string>

namespace velora::fixtures {

class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const std::string& name, const std::string& value);

  private:
    std::map<std::string, std::optional<std::string>> original_;
};

}  // namespace velora::fixtures
