#pragma once
// What a merge ends with: the movie it wrote, or why it wrote none. Any thread.
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

struct TracksewFailure {
    std::error_code code;  // a TracksewError or a TracksewMergeError
    // code.message(), or the media layer's own account of what went wrong.
    std::string localizedDescription;

    std::string domain() const { return code.category().name(); }
};

class TracksewResult {
  public:
    explicit TracksewResult(std::filesystem::path url) : value_(std::move(url)) {}
    explicit TracksewResult(TracksewFailure failure) : value_(std::move(failure)) {}

    bool isSuccess() const { return value_.index() == 0; }
    explicit operator bool() const { return isSuccess(); }
    // The written movie; throws std::bad_variant_access for a failure.
    const std::filesystem::path& url() const { return std::get<std::filesystem::path>(value_); }
    // Why; throws std::bad_variant_access for a success.
    const TracksewFailure& failure() const { return std::get<TracksewFailure>(value_); }

  private:
    std::variant<std::filesystem::path, TracksewFailure> value_;
};
