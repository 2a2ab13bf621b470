#include "PairsStretches.h"

#include "ReaderText.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <system_error>
#include <thread>

namespace quorvex::importtext {

namespace {

constexpr std::size_t kDroppedCodesListed = 10;

// Below this a stretch costs more to start and join than it saves.
constexpr std::size_t kMinPartBytes = std::size_t(4) << 20;
constexpr unsigned kMaxParts = 8;
// How much of the later stretches' columns is copied between two returns of freed memory.
constexpr std::size_t kReturnedBytes = std::size_t(512) << 10;

unsigned PartsFor(std::size_t bytes, unsigned requested) {
    if (requested > 0) return std::min<std::size_t>(requested, std::max<std::size_t>(bytes, 1));
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t bySize = bytes / kMinPartBytes;
    return static_cast<unsigned>(std::clamp<std::size_t>(bySize, 1, std::min(cores, kMaxParts)));
}

} // namespace

void DropTally::Merge(const DropTally& later) {
    total_ += later.total_;
    for (const auto& [code, count] : later.codes_) {
        auto [it, inserted] = index_.try_emplace(code, codes_.size());
        if (inserted) codes_.emplace_back(code, 0);
        codes_[it->second].second += count;
    }
}

std::optional<std::string> DropTally::Summary() const {
    if (total_ == 0) return std::nullopt;
    std::string s = "Dropped " + std::to_string(total_) +
                    (total_ == 1 ? " spike record" : " spike records") +
                    " whose unit index falls outside 1.." + std::to_string(kMaxUnits) +
                    (codes_.size() == 1 ? " (electrode code " : " (electrode codes ");
    const std::size_t listed = std::min(codes_.size(), kDroppedCodesListed);
    for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0) s += ", ";
        s += codes_[i].first + " x" + std::to_string(codes_[i].second);
    }
    if (codes_.size() > listed) s += ", and " + std::to_string(codes_.size() - listed) + " more";
    s += "): renumber the electrodes so that 5 x electrode + sub-unit lies in 1.." +
         std::to_string(kMaxUnits);
    return s;
}

// Each start lies right after a line feed near an equal share of the text, so that (in any
// file the reader accepts) a stretch starts with a record. Whether it really does is checked
// afterwards: a stretch that ends within a record sends the file to the reading from start to
// end.
std::vector<std::size_t> StretchStarts(std::string_view text, unsigned requested) {
    const unsigned parts = PartsFor(text.size(), requested);
    std::vector<std::size_t> starts{0};
    for (unsigned k = 1; k < parts; ++k) {
        const std::size_t from = std::max(starts.back(), text.size() / parts * k);
        const std::size_t feed = text.find('\n', from);
        if (feed == std::string_view::npos) break;
        if (feed + 1 >= text.size()) break;
        if (feed + 1 > starts.back()) starts.push_back(feed + 1);
    }
    return starts;
}

void ReadStretchesAtOnce(std::size_t count, const std::function<void(std::size_t)>& read) {
    std::vector<char> outOfMemory(count, 0);
    const auto stretch = [&](std::size_t k) { outOfMemory[k] = RanOutOfMemory([&] { read(k); }); };
    {
        std::vector<std::thread> threads;
        for (std::size_t k = 1; k < count; ++k) {
            try {
                threads.emplace_back(stretch, k);
            } catch (const std::system_error&) {
                stretch(k); // no thread to be had: read it here
            }
        }
        stretch(0);
        for (std::thread& t : threads)
            t.join();
    }
    if (std::find(outOfMemory.begin(), outOfMemory.end(), 1) != outOfMemory.end())
        throw std::bad_alloc();
}

void JoinStretches(std::vector<PairsPart>& parts, double beforeAnyTime) {
    PairsPart& whole = parts[0];
    for (std::size_t k = 1; k < parts.size(); ++k) {
        PairsPart& part = parts[k];
        const double endBefore = whole.lastTime != 0.0 ? whole.lastTime : beforeAnyTime;
        // A stretch read on its own marks the spikes before its first time with NaN.
        for (std::vector<double>& column : part.columns)
            for (std::size_t i = 0; i < column.size() && std::isnan(column[i]); ++i)
                column[i] = endBefore;
        if (!whole.orderBreak) {
            if (whole.lastTime != 0.0 && part.firstTime != 0.0 && part.firstTime < whole.lastTime)
                whole.orderBreak = TimeOrderBreak{part.firstTimeLine + whole.lineFeeds,
                                                  whole.lastTime, part.firstTime};
            else if (part.orderBreak)
                whole.orderBreak = TimeOrderBreak{part.orderBreak->line + whole.lineFeeds,
                                                  part.orderBreak->before, part.orderBreak->time};
        }
        if (part.lastTime != 0.0) whole.lastTime = part.lastTime;
        whole.lineFeeds += part.lineFeeds;
        whole.stim.insert(whole.stim.end(), part.stim.begin(), part.stim.end());
        whole.drops.Merge(part.drops);
        whole.unitCount = std::max(whole.unitCount, part.unitCount);
    }
    // Each stretch's column goes as soon as it is copied, and the memory freed goes back to
    // the system every half MB: the spikes are held twice only that much at a time, not the
    // later stretches' share of the file over again.
    std::size_t copied = 0;
    for (std::size_t u = 0; u < whole.columns.size(); ++u) {
        std::size_t total = whole.columns[u].size();
        for (std::size_t k = 1; k < parts.size(); ++k)
            total += parts[k].columns[u].size();
        whole.columns[u].reserve(total);
        for (std::size_t k = 1; k < parts.size(); ++k) {
            std::vector<double>& more = parts[k].columns[u];
            whole.columns[u].insert(whole.columns[u].end(), more.begin(), more.end());
            copied += more.size() * sizeof(double);
            std::vector<double>().swap(more);
        }
        if (copied >= kReturnedBytes) {
            ReturnFreedMemory();
            copied = 0;
        }
    }
    ReturnFreedMemory();
}

} // namespace quorvex::importtext
