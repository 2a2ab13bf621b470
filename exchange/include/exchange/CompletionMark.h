#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvex {

// The completion mark: the last line of param.tvn. The workbench (and quorvex-batch) write
// it as "2" CR LF; a program that finished overwrites that line with "3.000000" (eight
// characters, no line end), in place, as the last thing it does. A run counts as finished
// only when line 12 no longer reads 2.
inline constexpr double kUnfinishedMark = 2.0;
inline constexpr char kCompletionMarkText[] = "3.000000";
inline constexpr int kCompletionMarkLine = 12;

// How many bytes before the end of paramFile the mark goes: 3 for the workbench's "2" CR LF,
// 2 for a "2" LF written by hand or by a tool on another system, so the line before is never
// touched. Anything else (cut short, already marked, written by another tool) gets no mark:
// nullopt with the reason, naming the file, in *error.
std::optional<long> CompletionMarkPlace(const std::filesystem::path& paramFile,
                                        std::string* error);

// Writes the mark in place; false with the reason, naming the file, in *error.
bool WriteCompletionMark(const std::filesystem::path& paramFile, std::string* error);

// Line 12 of paramFile as a number: blanks and line breaks before it skipped, a leading '+'
// allowed. nullopt with "<file>, line 12: the completion mark is not a number" or the reason
// the file cannot be read in *error.
std::optional<double> ReadCompletionMark(const std::filesystem::path& paramFile,
                                         std::string* error);

// Whether a mark read back says the program finished.
inline bool MarksFinished(double mark) {
    return mark != kUnfinishedMark;
}

} // namespace quorvex
