/*
 * Tests the recent-recordings list that feeds the File menu. WithRecordingOpened and
 * WithoutRecording take a list and return a new one, so each test rebuilds its list step by step;
 * RecentRecordingCaption turns one entry into a menu caption. LayoutName and ParseLayout map
 * layouts to the stored names. Load/Save functions round-trip the list and the open folder through
 * the preferences. The preferences tests run in a fixture holding a ScratchPreferences, and each
 * of them expects an empty store at its start.
 */
#include "RecentRecordings.h"
#include "ScratchPreferences.h"
#include "WorkbenchPreferences.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvex;
using Layout = RecordingLayout;

namespace {

// Absolute paths as the list keeps them; the files need not exist for the list itself.
QString file(const QString& name) {
    // Builds an absolute path under the temp directory's "recent" folder, cleaned the way the list
    // stores its paths.
    return QDir::cleanPath(QDir::temp().absoluteFilePath(QStringLiteral("recent/") + name));
}

// Maps each entry back to its path relative to the temp directory, such as "recent/c", so the
// expectations do not depend on where the temp directory is.
std::vector<QString> paths(const std::vector<RecentRecording>& list) {
    std::vector<QString> out;
    for (const RecentRecording& r : list)
        out.push_back(QDir(QDir::tempPath()).relativeFilePath(r.path));
    return out;
}

// Prefixes each name with "recent/" so the result compares equal to what paths() gives.
std::vector<QString> names(std::initializer_list<const char*> list) {
    std::vector<QString> out;
    for (const char* n : list)
        out.push_back(QStringLiteral("recent/") + QLatin1String(n));
    return out;
}

} // namespace

// Each call returns a new list, which is assigned back; after opening a, b and c in that order,
// the newest comes first.
TEST(RecentRecordings, NewestFirstEachFileOnceEightAtMost) {
    std::vector<RecentRecording> list;
    for (const char* name : {"a", "b", "c"})
        list = WithRecordingOpened(list, {file(name), Layout::PairsTimeFirst});
    EXPECT_EQ(paths(list), names({"c", "b", "a"}));

    // Opening one again moves it to the front with the layout it was read in this time.
    list = WithRecordingOpened(list, {file("a"), Layout::Multicolumn});
    EXPECT_EQ(paths(list), names({"a", "c", "b"}));
    EXPECT_EQ(list[0].layout, Layout::Multicolumn);
    // The same file named another way is still the same file.
    list = WithRecordingOpened(list, {file("x/../b"), Layout::PairsElectrodeFirst});
    EXPECT_EQ(paths(list), names({"b", "a", "c"}));
    EXPECT_EQ(list[0].layout, Layout::PairsElectrodeFirst);

    // Six more files give nine distinct entries (i..d before b, a, c); the list keeps eight, so
    // the oldest entry, c, is dropped.
    for (const char* name : {"d", "e", "f", "g", "h", "i"})
        list = WithRecordingOpened(list, {file(name), Layout::PairsTimeFirst});
    EXPECT_EQ(paths(list), names({"i", "h", "g", "f", "e", "d", "b", "a"}));

    // A file that is gone leaves; the rest keep their order.
    list = WithoutRecording(list, file("g"));
    EXPECT_EQ(paths(list), names({"i", "h", "f", "e", "d", "b", "a"}));
    // Removing a path that is not in the list returns an equal list.
    EXPECT_EQ(WithoutRecording(list, file("nothing")), list);
    // No path, no entry.
    EXPECT_EQ(WithRecordingOpened(list, {QString(), Layout::Multicolumn}), list);
}

// What the File menu shows: the number as mnemonic, the path as it is (an & doubled so it is
// no mnemonic), shortened in the middle when long, and the layout as File > Open names it.
TEST(RecentRecordings, MenuCaptions) {
    // Captions show paths with native separators, so the expected strings are built from the
    // platform's separator.
    const QString sep = QDir::separator();
    const QString shortPath = QDir::fromNativeSeparators("/data/plate 7/rec & more.txt");
    // The single & in the file name must come out doubled, while the leading "&1" stays a
    // mnemonic.
    EXPECT_EQ(RecentRecordingCaption(1, {shortPath, Layout::PairsTimeFirst}),
              "&1 " + QDir::toNativeSeparators("/data/plate 7/rec && more.txt") +
                  "  (Time,Electrode)");
    EXPECT_EQ(RecentRecordingCaption(2, {"/a.txt", Layout::PairsElectrodeFirst}),
              "&2 " + sep + "a.txt  (Electrode,Time)");
    EXPECT_EQ(RecentRecordingCaption(8, {"/a.txt", Layout::Multicolumn}),
              "&8 " + sep + "a.txt  (Multicolumn)");

    const QString folders = "/home/someone/recordings/2024/plate-07/week-3/day-2/session-b/";
    const QString longPath = folders + "culture_pairs_with_a_long_name.txt";
    const QString caption = RecentRecordingCaption(3, {longPath, Layout::Multicolumn});
    // Strips the three characters of "&3 " and the layout suffix, leaving only the path part of
    // the caption.
    const QString shown = caption.mid(3, caption.size() - 3 - QString("  (Multicolumn)").size());
    // The shown path is cut to 72 characters: the start of the folders and the whole file name,
    // joined by the U+2026 ellipsis.
    EXPECT_EQ(shown.size(), 72);
    EXPECT_TRUE(shown.startsWith(QDir::toNativeSeparators("/home/someone/recordings"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("culture_pairs_with_a_long_name.txt")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // A path of the longest length shown is shown whole.
    const QString fits = "/" + QString(71, 'x');
    EXPECT_EQ(RecentRecordingCaption(1, {fits, Layout::Multicolumn}),
              "&1 " + QDir::toNativeSeparators(fits) + "  (Multicolumn)");
}

TEST(RecentRecordings, ARelativePathIsKeptAbsolute) {
    // A relative path is resolved against the current directory before it is stored.
    const auto list = WithRecordingOpened({}, {QStringLiteral("rec.txt"), Layout::Multicolumn});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].path, QDir::cleanPath(QDir::current().absoluteFilePath("rec.txt")));
}

// Names must match exactly: case, leading dashes and the menu's wording are all refused by
// ParseLayout.
TEST(RecentRecordings, LayoutsAreStoredByTheBatchOptionNames) {
    const struct {
        Layout layout;
        const char* name;
    } cases[] = {{Layout::PairsTimeFirst, "pairs"},
                 {Layout::PairsElectrodeFirst, "pairs-electrode-first"},
                 {Layout::Multicolumn, "multicolumn"}};
    for (const auto& c : cases) {
        EXPECT_EQ(LayoutName(c.layout), QLatin1String(c.name));
        EXPECT_EQ(ParseLayout(QLatin1String(c.name)), c.layout);
    }
    for (const char* unknown : {"", "Pairs", "--pairs", "time,electrode"})
        EXPECT_EQ(ParseLayout(QLatin1String(unknown)), std::nullopt) << unknown;
}

// The ScratchPreferences member is built before SetUp runs; if it is not valid the test stops
// before any stored setting is read or written.
class StoredRecentRecordings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(preferences_.valid()); }
    quorvex::testing::ScratchPreferences preferences_;
};

TEST_F(StoredRecentRecordings, TheListComesBackAsSaved) {
    EXPECT_TRUE(LoadRecentRecordings().empty());
    const std::vector<RecentRecording> list = {{file("b"), Layout::PairsElectrodeFirst},
                                               {file("with space & more"), Layout::Multicolumn},
                                               {file("a"), Layout::PairsTimeFirst}};
    // Saving and loading returns the same entries in the same order, including a path with a space
    // and an ampersand.
    SaveRecentRecordings(list);
    EXPECT_EQ(LoadRecentRecordings(), list);
    // A shorter list replaces the longer one whole.
    SaveRecentRecordings({list[2]});
    EXPECT_EQ(LoadRecentRecordings(), std::vector<RecentRecording>{list[2]});
    SaveRecentRecordings({});
    EXPECT_TRUE(LoadRecentRecordings().empty());
}

// A hand-edited file: broken entries are left out, a file twice keeps its newer entry,
// and no more than eight come back.
TEST_F(StoredRecentRecordings, BrokenEntriesAreLeftOut) {
    {
        // Writes the "recentRecordings" array directly with the "path" and "layout" keys, as a
        // hand-edited file would hold them, then reads it back through LoadRecentRecordings.
        QSettings prefs = WorkbenchPreferences();
        const char* entries[][2] = {
            {"/rec/1", "pairs"},       {"", "multicolumn"},      {"/rec/2", "sideways"},
            {"/rec/3", "multicolumn"}, {"/rec/1", "multicolumn"}, {"/rec/4", "pairs"},
            {"/rec/5", "pairs"},       {"/rec/6", "pairs"},       {"/rec/7", "pairs"},
            {"/rec/8", "pairs"},       {"/rec/9", "pairs"},       {"/rec/10", "pairs"}};
        prefs.beginWriteArray("recentRecordings");
        for (int i = 0; i < int(std::size(entries)); ++i) {
            prefs.setArrayIndex(i);
            prefs.setValue("path", entries[i][0]);
            prefs.setValue("layout", entries[i][1]);
        }
        prefs.endArray();
    }
    // Traced: the entry with an empty path and the one with layout "sideways" are dropped. The
    // second "/rec/1" loses to the first, which is the newer one. Of the remaining nine, "/rec/10"
    // falls past eight.
    const std::vector<RecentRecording> loaded = LoadRecentRecordings();
    std::vector<QString> loadedPaths;
    for (const RecentRecording& r : loaded)
        loadedPaths.push_back(r.path);
    std::vector<QString> expected;
    for (const char* p : {"/rec/1", "/rec/3", "/rec/4", "/rec/5", "/rec/6", "/rec/7", "/rec/8",
                          "/rec/9"})
        expected.push_back(QDir::cleanPath(QFileInfo(p).absoluteFilePath()));
    EXPECT_EQ(loadedPaths, expected);
    ASSERT_FALSE(loaded.empty());
    // The kept "/rec/1" carries "pairs", the layout of its first, newest entry, not the later
    // "multicolumn" one.
    EXPECT_EQ(loaded[0].layout, Layout::PairsTimeFirst);
}

TEST_F(StoredRecentRecordings, TheOpenFolderComesBackWhileItExists) {
    EXPECT_EQ(LoadOpenFolder(), QString());
    auto folder = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(folder->isValid());
    // The saved folder goes in with a "sub/.." detour and comes back cleaned to the folder itself.
    SaveOpenFolder(folder->path() + "/sub/..");
    EXPECT_EQ(LoadOpenFolder(), QDir::cleanPath(folder->path()));
    const QString gone = folder->path();
    // Destroying the QTemporaryDir removes the directory, so the stored folder no longer exists
    // and loading gives an empty string.
    folder.reset();
    ASSERT_FALSE(QDir(gone).exists());
    EXPECT_EQ(LoadOpenFolder(), QString());
}
