#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace quorvex {

// Finds the analysis programs a run starts. The workbench starts them from the exchange
// directory (ProgramLocator::InDirectory). quorvex-batch, with a programs directory, only
// there; run from its build tree, the programs built with it, which the build lists next to
// the executable in kBuildListing; installed, the programs next to the executable.
class ProgramLocator {
public:
    static constexpr const char* kBuildListing = "quorvex-batch-programs.txt";

    ProgramLocator(const std::filesystem::path& executableDir,
                   const std::filesystem::path& programsDir);
    static ProgramLocator InDirectory(const std::filesystem::path& dir);

    // The program's path, or an empty path and the reason in *why. Only routine table names
    // are looked up by the callers: a path here could start anything anywhere.
    std::filesystem::path find(const std::string& name, std::string* why) const;

private:
    std::filesystem::path executableDir_;
    std::filesystem::path programsDir_;
    std::map<std::string, std::filesystem::path> built_; // name -> path, from the build listing
};

} // namespace quorvex
