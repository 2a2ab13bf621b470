#pragma once

#include "ImportOutcome.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A large pairs file is read in several stretches at once, each on its own, and the stretches
// are joined in file order afterwards. How a stretch's records are read is the pairs reader's.
namespace quorvex::importtext {

// Counts the records whose electrode code names no unit 1..kMaxUnits, by code as written
// in the file, so the summary points the user at the texts to renumber.
class DropTally {
public:
    void Add(std::string_view code) {
        ++total_;
        auto [it, inserted] = index_.try_emplace(std::string(code), codes_.size());
        if (inserted) codes_.emplace_back(std::string(code), 0);
        ++codes_[it->second].second;
    }

    // Adds another stretch's tally, as if its records had come after these.
    void Merge(const DropTally& later);

    std::optional<std::string> Summary() const;

private:
    std::size_t total_ = 0;
    std::vector<std::pair<std::string, std::size_t>> codes_;
    std::unordered_map<std::string, std::size_t> index_;
};

// What one stretch of a pairs file holds, read on its own. Times and lines are the stretch's
// until JoinStretches makes the first stretch the whole file's.
struct PairsPart {
    std::vector<std::vector<double>> columns; // kMaxUnits + 1 of them once read
    std::vector<StimRecord> stim;
    DropTally drops;
    int unitCount = 0;
    std::int64_t lineFeeds = 0;
    double firstTime = 0.0; // the first non-zero time, 0 when there is none
    std::int64_t firstTimeLine = 0;
    double lastTime = 0.0;                    // the last non-zero time, 0 when there is none
    std::optional<TimeOrderBreak> orderBreak; // the first within the stretch, its own line numbers
    std::optional<ImportError> error;         // also when the stretch ends within a record
};

// Where the stretches of a text start (the first at 0): as many as requested, or for 0 as
// many as the size of the text and the cores make worth it, each right after a line feed.
// Fewer when the text has too few lines.
std::vector<std::size_t> StretchStarts(std::string_view text, unsigned requested);

// Calls read(k) for k in [0, count), each on a thread of its own and k = 0 on the calling
// one. Memory running out in any of them throws std::bad_alloc here once all are done.
void ReadStretchesAtOnce(std::size_t count, const std::function<void(std::size_t)>& read);

// Joins the stretches into the first, in file order: spikes read before a stretch's first time
// take the time the stretches before it ended on (before any time, beforeAnyTime), line numbers
// run on through the whole text and the first break in time order is the whole file's.
void JoinStretches(std::vector<PairsPart>& parts, double beforeAnyTime);

} // namespace quorvex::importtext
