#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace quorvex {

// How a recording was read: the entries of File > Open.
enum class RecordingLayout { PairsTimeFirst, PairsElectrodeFirst, Multicolumn, Nwb, SorterFolder, Csv };
inline constexpr int kRecordingLayouts = 6;

// The name a layout is stored by: quorvex-batch's option for it without the dashes
// ("pairs", "pairs-electrode-first", "multicolumn", "nwb", "sorter-folder", "csv"), so the
// preferences read like a command.
QString LayoutName(RecordingLayout layout);
std::optional<RecordingLayout> ParseLayout(const QString& name);

// A recording the user opened, with the layout it was read in at the end (after any
// question about the layout was answered), so opening it again asks nothing.
struct RecentRecording {
    QString path;
    RecordingLayout layout = RecordingLayout::PairsTimeFirst;
    friend bool operator==(const RecentRecording&, const RecentRecording&) = default;
};

inline constexpr int kRecentRecordingsKept = 8;

// The File menu's entry for the recording at position (1 = newest): "&1 <path>  (layout)",
// the layout as File > Open names it. The path is shown with the system's separators, an &
// in it doubled so it shows rather than making a mnemonic, and a long one shortened in the
// middle, where the folders are least telling.
QString RecentRecordingCaption(int position, const RecentRecording& recording);

// The list, newest first, after opening a recording: it goes to the front, any older entry
// of the same file leaves (whatever its layout), and only the newest eight stay. Paths are
// compared as absolute clean paths, which the list keeps.
std::vector<RecentRecording> WithRecordingOpened(std::vector<RecentRecording> list,
                                                 const RecentRecording& opened);
// The list without the entry of path (a file that is gone).
std::vector<RecentRecording> WithoutRecording(std::vector<RecentRecording> list,
                                              const QString& path);

// Kept in the workbench's preferences. Loading drops what a hand edit may have broken
// (no path, an unknown layout, a file twice) and keeps at most eight.
std::vector<RecentRecording> LoadRecentRecordings();
void SaveRecentRecordings(const std::vector<RecentRecording>& list);

// The folder the open dialog starts in: the one a recording was last opened from; empty
// before the first, or when that folder is gone.
QString LoadOpenFolder();
void SaveOpenFolder(const QString& folder);

} // namespace quorvex
