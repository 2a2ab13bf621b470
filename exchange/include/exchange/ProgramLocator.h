#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace quorvex {

// Finds the analysis programs a run starts. The workbench starts them from the exchange
// directory (ProgramLocator::InDirectory). quorvex-batch, with a programs directory, only
// there; run from its build tree, the programs built with it, which the build lists next to
// the executable in kBuildListing; installed, those of the installed programs directory,
// found from the executable's own directory (InstalledProgramsDirectory), so that a moved
// installation finds its own programs and never another's.
class ProgramLocator {
public:
    static constexpr const char* kBuildListing = "quorvex-batch-programs.txt";

    ProgramLocator(const std::filesystem::path& executableDir,
                   const std::filesystem::path& programsDir);
    static ProgramLocator InDirectory(const std::filesystem::path& dir);
    // <executableDir>/../libexec/quorvex for the layout cmake --install makes.
    static std::filesystem::path InstalledProgramsDirectory(
        const std::filesystem::path& executableDir);
    // Whether the executable runs from its build tree (the build listing is beside it).
    bool runsFromBuildTree() const { return !built_.empty(); }

    // The program's path, or an empty path and the reason in *why. Only routine table names
    // are looked up by the callers: a path here could start anything anywhere.
    std::filesystem::path find(const std::string& name, std::string* why) const;

private:
    std::filesystem::path executableDir_;
    std::filesystem::path programsDir_;
    std::map<std::string, std::filesystem::path> built_; // name -> path, from the build listing
};

} // namespace quorvex
