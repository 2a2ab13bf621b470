/*
 * Checks that the twelve general setting texts are stored and read back through the scratch
 * preferences each test gets. With nothing stored, loading gives the locale's defaults. Each saved
 * field comes back exactly as typed, while untouched fields keep following the defaults.
 * ForgetGeneralSettings returns every general setting, including k-means starts and curve
 * normalisation, to its default and leaves other keys in place.
 */
#include "CurveNormalisationSetting.h"
#include "KmeansStartsSetting.h"
#include "ScratchPreferences.h"
#include "StoredSettingsTexts.h"
#include "WorkbenchPreferences.h"

#include <gtest/gtest.h>

using namespace quorvex;

namespace {

// One comma-decimal locale and one point-decimal locale, so both number styles are checked.
const QLocale kComma(QLocale::German, QLocale::Germany);
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);

// Copies out all twelve fields so whole sets compare in one EXPECT_EQ.
std::vector<QString> fields(const SettingsTexts& t) {
    std::vector<QString> out;
    for (int i = 0; i < 12; ++i)
        out.push_back(*t.field(i));
    return out;
}

class StoredSettingsTexts : public ::testing::Test {
protected:
    // Every test stops here if the scratch preferences are not valid.
    void SetUp() override { ASSERT_TRUE(preferences_.valid()); }
    quorvex::testing::ScratchPreferences preferences_;
};

} // namespace

TEST_F(StoredSettingsTexts, NothingStoredGivesTheLocalesDefaults) {
    for (const QLocale& locale : {kComma, kPoint})
        EXPECT_EQ(fields(LoadSettingsTexts(locale)), fields(SettingsTexts::Defaults(locale)));
}

// Each field comes back as typed, even a text Save Changes would refuse, and a field never
// touched keeps following the defaults.
TEST_F(StoredSettingsTexts, EachFieldComesBackAsTyped) {
    const QString typed[12] = {"5", "8", "12", "", "4x", "20", "0,001",
                               "0,5", "2,5", "50", "1001", "2002"};
    // Fields are stored one at a time and kept, so after storing field n the first n+1 come back
    // as typed and the rest still match the defaults.
    for (int field = 0; field < 12; ++field) {
        SaveSettingsText(field, typed[field]);
        const SettingsTexts loaded = LoadSettingsTexts(kComma);
        const SettingsTexts defaults = SettingsTexts::Defaults(kComma);
        for (int other = 0; other < 12; ++other)
            EXPECT_EQ(*loaded.field(other), other <= field ? typed[other] : *defaults.field(other))
                << "after storing field " << field << ", field " << other;
    }
    // Stored under the names param.tvn and quorvex-batch use.
    EXPECT_EQ(WorkbenchPreferences().value("settings/toff").toString(), QString("2,5"));
    EXPECT_EQ(WorkbenchPreferences().value("settings/identifier2").toString(), QString("2002"));
    // Indices outside 0 to 11 must be ignored: all twelve fields read back unchanged.
    SaveSettingsText(-1, "x");
    SaveSettingsText(12, "x");
    EXPECT_EQ(fields(LoadSettingsTexts(kComma)), std::vector<QString>(typed, typed + 12));
}

TEST_F(StoredSettingsTexts, ForgettingGivesEveryDefaultBack) {
    SaveSettingsText(0, "3");
    SaveSettingsText(8, "1,5");
    SaveKmeansStarts(10);
    SaveCurveNormalisation(CurveNormalisation::ZScore);
    ASSERT_EQ(LoadKmeansStarts(), 10);
    ASSERT_EQ(LoadCurveNormalisation(), CurveNormalisation::ZScore);
    // What is not a General Setting stays.
    WorkbenchPreferences().setValue("recentRecordings/size", 0);

    ForgetGeneralSettings();
    EXPECT_EQ(fields(LoadSettingsTexts(kComma)), fields(SettingsTexts::Defaults(kComma)));
    EXPECT_EQ(LoadKmeansStarts(), kDefaultKmeansStarts);
    EXPECT_EQ(LoadCurveNormalisation(), kDefaultNormalisation);
    EXPECT_TRUE(WorkbenchPreferences().contains("recentRecordings/size"));
}
