#pragma once
// The checks on a result's name (-o) that velora-cli makes before any work starts: a name that
// is a folder, or whose extension asks for a kind of file velora-cli does not write (it writes
// MPEG-4 and QuickTime movies), is refused with a line that says what is wrong. One thread.
#include <CLI/CLI.hpp>
#include <string>

namespace velora::cli {

// What is wrong with `path` as the name of a result; empty when nothing is.
std::string outputNameProblem(const std::string& path);

// outputNameProblem as a check of a command-line option.
CLI::Validator outputName();

}  // namespace velora::cli
