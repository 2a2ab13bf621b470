/*
 * Keeps the File menu's list of recently opened recordings and the open dialog's starting folder
 * in the workbench preferences. Each entry is stored as a path plus a layout name from kLayouts.
 * Loading parses the entries back and rebuilds the list through WithRecordingOpened, so stored
 * entries and newly opened ones go through the same path cleaning, de-duplication and length cap.
 * Paths are compared after being made absolute and cleaned, and case-insensitively on Windows
 * only.
 */
#include "RecentRecordings.h"

#include "WorkbenchPreferences.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorvex {

namespace {

// Settings keys: the list is a QSettings array whose items each hold a path key and a layout key,
// and the open-dialog folder is a separate key.
const QString kListKey = QStringLiteral("recentRecordings");
const QString kPathKey = QStringLiteral("path");
const QString kLayoutKey = QStringLiteral("layout");
const QString kOpenFolderKey = QStringLiteral("openDialog/folder");

struct LayoutEntry {
    RecordingLayout layout;
    const char* name;
};
// LayoutName and ParseLayout both read this table, so a name written by one is always understood
// by the other.
constexpr LayoutEntry kLayouts[] = {
    {RecordingLayout::PairsTimeFirst, "pairs"},
    {RecordingLayout::PairsElectrodeFirst, "pairs-electrode-first"},
    {RecordingLayout::Multicolumn, "multicolumn"},
    {RecordingLayout::Nwb, "nwb"},
    {RecordingLayout::SorterFolder, "sorter-folder"},
    {RecordingLayout::Csv, "csv"},
};

// An empty path stays empty, which WithRecordingOpened uses to ignore an opening without a path.
QString cleanPath(const QString& path) {
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool samePath(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

} // namespace

QString LayoutName(RecordingLayout layout) {
    for (const LayoutEntry& e : kLayouts)
        if (e.layout == layout) return QLatin1String(e.name);
    return {};
}

std::optional<RecordingLayout> ParseLayout(const QString& name) {
    for (const LayoutEntry& e : kLayouts)
        if (name == QLatin1String(e.name)) return e.layout;
    return std::nullopt;
}

QString RecentRecordingCaption(int position, const RecentRecording& recording) {
    // Indexed by the layout's enum value, so this order must follow the declaration order of
    // RecordingLayout.
    static const char* const layoutCaptions[] = {"Time,Electrode", "Electrode,Time",
                                                 "Multicolumn",    "NWB",
                                                 "Sorter Folder",  "CSV"}; // by RecordingLayout
    constexpr qsizetype kLongest = 72, kHead = 24;
    QString path = QDir::toNativeSeparators(recording.path);
    // A path longer than 72 characters keeps its first 24 and last 47, with an ellipsis between
    // them, for 72 in all. A 100-character path therefore loses 29 characters from its middle.
    if (path.size() > kLongest)
        path = path.left(kHead) + QChar(0x2026) + path.right(kLongest - kHead - 1);
    path.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The leading & makes the position's first digit the entry's mnemonic.
    return QStringLiteral("&%1 %2  (%3)")
        .arg(position)
        .arg(path, QLatin1String(layoutCaptions[static_cast<int>(recording.layout)]));
}

std::vector<RecentRecording> WithRecordingOpened(std::vector<RecentRecording> list,
                                                 const RecentRecording& opened) {
    const RecentRecording entry{cleanPath(opened.path), opened.layout};
    // An opening without a path leaves the list as it was.
    if (entry.path.isEmpty()) return list;
    // Removing first and then inserting at the front moves a reopened file to the top with its
    // latest layout, rather than listing it twice.
    list = WithoutRecording(std::move(list), entry.path);
    list.insert(list.begin(), entry);
    if (list.size() > static_cast<std::size_t>(kRecentRecordingsKept))
        list.resize(static_cast<std::size_t>(kRecentRecordingsKept));
    return list;
}

std::vector<RecentRecording> WithoutRecording(std::vector<RecentRecording> list,
                                              const QString& path) {
    const QString clean = cleanPath(path);
    // Stored entries are cleaned again on each comparison, so an entry kept with a relative or
    // uncleaned path still matches.
    std::erase_if(list, [&](const RecentRecording& r) { return samePath(cleanPath(r.path), clean); });
    return list;
}

std::vector<RecentRecording> LoadRecentRecordings() {
    QSettings prefs = WorkbenchPreferences();
    std::vector<RecentRecording> stored;
    const int size = prefs.beginReadArray(kListKey);
    for (int i = 0; i < size; ++i) {
        prefs.setArrayIndex(i);
        const QString path = prefs.value(kPathKey).toString();
        const auto layout = ParseLayout(prefs.value(kLayoutKey).toString());
        // Entries without a path, or with a layout name ParseLayout does not know, are skipped.
        if (!path.isEmpty() && layout) stored.push_back({path, *layout});
    }
    prefs.endArray();
    // Oldest first into the list, so the newest of any file twice is the one that stays.
    std::vector<RecentRecording> list;
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
        list = WithRecordingOpened(std::move(list), *it);
    return list;
}

void SaveRecentRecordings(const std::vector<RecentRecording>& list) {
    QSettings prefs = WorkbenchPreferences();
    // Removing the whole array first drops items left over from a longer earlier list, which
    // beginWriteArray alone would leave in the preferences.
    prefs.remove(kListKey);
    prefs.beginWriteArray(kListKey, static_cast<int>(list.size()));
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        prefs.setArrayIndex(i);
        prefs.setValue(kPathKey, list[static_cast<std::size_t>(i)].path);
        prefs.setValue(kLayoutKey, LayoutName(list[static_cast<std::size_t>(i)].layout));
    }
    prefs.endArray();
}

QString LoadOpenFolder() {
    const QString folder = WorkbenchPreferences().value(kOpenFolderKey).toString();
    // A stored folder that no longer exists, or that is now a file, reads as empty.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void SaveOpenFolder(const QString& folder) {
    QSettings prefs = WorkbenchPreferences();
    prefs.setValue(kOpenFolderKey, cleanPath(folder));
}

} // namespace quorvex
